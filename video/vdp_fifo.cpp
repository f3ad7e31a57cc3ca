// The VDP's memory port in time: the external access slots of each line, the
// four-entry write FIFO in front of them, and how long DMA takes. The data
// itself is written when the port access or transfer happens; what is timed
// here is what a program can see: the 68000 held while the FIFO is full or a
// 68000 transfer runs, the FIFO and DMA status bits, and when they clear.
//
// Slots: in active display 16 a line (32 cells) or 18 (40 cells); in blanking
// or with the display off 167 or 205 (Sega's per-line DMA figures), spread
// evenly over the line. A VRAM word takes two slots (the VRAM is written a
// byte at a time), a CRAM or VSRAM word one; a fill writes a byte a slot, a
// copy reads and writes one in two.
#include "video/vdp.h"
#include "base/machine_state.h"
#include "m68000/cpu68k.h"

namespace {
vdp_state_t& V = vdp_state;

int32_t master_now() { return static_cast<int32_t>(cpu68k_now() * kMasterPer68k); }

int slots_in_line(int32_t line) {
    const int32_t lines = frame_timing.lines_per_frame;
    int32_t l = line % lines;
    if (l < 0) l += lines;
    const bool h40 = (V.vdp_regs[12] & 1) != 0;
    const bool active = (V.vdp_regs[1] & 0x40) && l < frame_timing.visible_lines;
    if (active) return h40 ? 18 : 16;
    return h40 ? 205 : 167;
}

// Slot k of a line with `slots` of them, in master clocks from its start.
int32_t slot_offset(int32_t k, int32_t slots) {
    return (2 * k + 1) * frame_timing.master_per_line / (2 * slots);
}

// The first slot of a line with `slots` of them that lies after master clock
// pos of the line (-1: the line's first): slot k lies after pos when
// (2k + 1) * per >= 2 * slots * (pos + 1).
int32_t first_slot_after(int32_t pos, int32_t slots) {
    if (pos < 0) return 0;
    const int32_t per = frame_timing.master_per_line;
    const int32_t m = (2 * slots * (pos + 1) + per - 1) / per;
    return m / 2 < slots ? m / 2 : slots;
}

// The 68000 is held from master clock `from` to `until`.
void hold_68000(int32_t from, int32_t until) {
    if (until > from) cpu68k_clocks += static_cast<uint32_t>(until - from + kMasterPer68k - 1) / kMasterPer68k;
}

// The writes still queued at master clock t, oldest first.
int queued(int32_t t, int32_t* out) {
    int n = 0;
    for (int32_t done : V.fifo_done)
        if (done > t) out[n++] = done;
    return n;
}
}  // namespace

int32_t vdp_slot_after(int32_t after, uint32_t n) {
    const int32_t per = frame_timing.master_per_line;
    const int32_t rel = after - static_cast<int32_t>(frame_timing.origin);
    int32_t line = rel >= 0 ? rel / per : -((-rel + per - 1) / per);
    int32_t pos = rel - line * per;
    for (;;) {
        const int32_t s = slots_in_line(line);
        const int32_t k = first_slot_after(pos, s);
        const uint32_t left = static_cast<uint32_t>(s - k);
        if (n <= left)
            return static_cast<int32_t>(frame_timing.origin) + line * per +
                   slot_offset(k + static_cast<int32_t>(n) - 1, s);
        n -= left;
        ++line;
        pos = -1;
    }
}

void vdp_fifo_write(bool vram) {
    int32_t t = master_now();
    int32_t q[4];
    int n = queued(t, q);
    if (n == 4) {   // full: the 68000 waits for the oldest entry to be made
        hold_68000(t, q[0]);
        t = q[0];
        for (int i = 0; i < 3; ++i) q[i] = q[i + 1];
        n = 3;
    }
    const int32_t start = t > V.port_free ? t : V.port_free;
    const int32_t done = vdp_slot_after(start, vram ? 2 : 1);
    q[n++] = done;
    for (int i = 0; i < 4; ++i) V.fifo_done[i] = i < n ? q[i] : -1;
    V.port_free = done;
}

void vdp_fifo_read() {
    const int32_t t = master_now();
    const int32_t start = t > V.port_free ? t : V.port_free;
    const int32_t done = vdp_slot_after(start, 1);
    V.port_free = done;
    hold_68000(t, done);
}

void vdp_dma_memory_time(uint32_t slots) {
    const int32_t t = master_now();
    const int32_t start = t > V.port_free ? t : V.port_free;
    const int32_t end = slots ? vdp_slot_after(start, slots) : start;
    V.dma_end = V.port_free = end;
    hold_68000(t, end);
}

void vdp_dma_fill_time(uint32_t bytes) {
    // Starts once the data write that triggered it has been made.
    V.dma_end = V.port_free = vdp_slot_after(V.port_free, bytes);
}

void vdp_dma_copy_time(uint32_t bytes) {
    const int32_t t = master_now();
    const int32_t start = t > V.port_free ? t : V.port_free;
    V.dma_end = V.port_free = bytes ? vdp_slot_after(start, 2 * bytes) : start;
}

uint16_t vdp_port_status(int32_t t) {
    int32_t q[4];
    const int n = queued(t, q);
    return static_cast<uint16_t>((n == 0 ? 0x200 : 0) | (n == 4 ? 0x100 : 0) | (V.dma_end > t ? 2 : 0));
}

void vdp_rebase(int32_t shift) {
    auto move = [shift](int32_t& t) { t = t - shift < -1 ? -1 : t - shift; };
    for (int32_t& done : V.fifo_done) move(done);
    move(V.port_free);
    move(V.dma_end);
}
