// Where the beam is and what has happened: the beam against the frame
// timing, the status word (with its read-to-clear flags), the H and V
// counters with their jumps and the HV latch, the interrupt latches (set by
// the line events) and the level they put on the 68000's lines, and the
// frame start. Everything that depends on time is read at the
// 68000's clock of the access (cpu68k_now).
#include "video/vdp.h"
#include "base/report.h"
#include "base/machine_state.h"
#include "m68000/cpu68k.h"

namespace {
vdp_state_t& V = vdp_state;

// Horizontal blanking as the status shows it: from H 0xB3 (40 cells) or
// 0x93 (32 cells) to H 0x05, in master clocks from the line's start.
constexpr int32_t kHblankStart40 = 224, kHblankEnd40 = 876;
constexpr int32_t kHblankStart32 = 280, kHblankEnd32 = 880;

// Whether the frame's vertical interrupt is due by `now` but its line event
// has not fired yet: events fire between the 68000's blocks, and a read
// inside the block that crossed its time already sees F.
bool vint_due(uint32_t now) {
    const frame_timing_t& t = frame_timing;
    return t.line == t.visible_lines && t.next_event <= 3 && now >= t.event_clock[3];
}

}  // namespace

vdp_beam_pos vdp_beam_master(int64_t master) {
    const frame_timing_t& t = frame_timing;
    const int64_t rel = master - t.origin;
    const int per_line = t.master_per_line;
    if (rel < 0) {   // the frame before's last line
        const int64_t pos = rel + per_line;
        return {t.lines_per_frame - 1, static_cast<int32_t>(pos < 0 ? 0 : pos)};
    }
    int line = static_cast<int>(rel / per_line);
    const int32_t pos = static_cast<int32_t>(rel - static_cast<int64_t>(line) * per_line);
    if (line >= t.lines_per_frame) line = (line - t.lines_per_frame) % t.lines_per_frame;
    return {line, pos};
}

vdp_beam_pos vdp_beam(uint32_t clock) { return vdp_beam_master(static_cast<int64_t>(clock) * kMasterPer68k); }

uint16_t vdp_hv_now() {
    const vdp_beam_pos b = vdp_beam(cpu68k_now());
    return static_cast<uint16_t>((vdp_v_counter(b.line) << 8) | vdp_h_counter(b.pos));
}

// The internal 9-bit line counter runs from 0 and, past the last line that
// fits the mode, jumps so that the frame's last line is 0x1FF: NTSC after
// 0xEA, PAL after 0x102 (0x10A with 240 lines); NTSC with 240 lines has no
// jump. Interlace mode 1 shows bit 8 in bit 0; mode 3 counts half lines
// (the doubled count's bits 7-1, bit 8 again in bit 0).
uint8_t vdp_v_counter(int line) {
    const bool pal = frame_timing.lines_per_frame >= 312;
    const bool v30 = (V.vdp_regs[1] & 8) != 0;
    const int last_before_jump = pal ? (v30 ? 0x10A : 0x102) : (v30 ? 0x1FF : 0xEA);
    const int v9 = line > last_before_jump ? line - frame_timing.lines_per_frame + 0x200 : line & 0x1FF;
    switch ((V.vdp_regs[12] >> 1) & 3) {
    case 1: return static_cast<uint8_t>((v9 & 0xFE) | ((v9 >> 8) & 1));
    case 3: return static_cast<uint8_t>(((v9 << 1) & 0xFE) | ((v9 >> 7) & 1));
    default: return static_cast<uint8_t>(v9);
    }
}

// The 9-bit pixel counter from the line's start (where the V counter
// steps): 40 cells: 0x14A-0x16C, 0x1C9-0x1FF (the horizontal sync, its 55
// pixels stretched to 500 master clocks), 0x000-0x149, 8 master clocks a
// pixel elsewhere; 32 cells: 0x10A-0x127, 0x1D2-0x1FF, 0x000-0x109, 10 a
// pixel. The counter read is its upper eight bits.
uint8_t vdp_h_counter(int32_t pos) {
    int px;
    if (V.vdp_regs[12] & 1) {
        if (pos < 280) px = 0x14A + pos / 8;
        else if (pos < 780) px = 0x1C9 + (pos - 280) * 55 / 500;
        else px = (pos - 780) / 8;
    } else {
        if (pos < 300) px = 0x10A + pos / 10;
        else if (pos < 760) px = 0x1D2 + (pos - 300) / 10;
        else px = (pos - 760) / 10;
    }
    return static_cast<uint8_t>(px >> 1);
}

uint16_t vdp_read_status() {
    const uint32_t now = cpu68k_now();
    const int32_t master = static_cast<int32_t>(now * kMasterPer68k);
    const vdp_beam_pos b = vdp_beam(now);
    const bool h40 = (V.vdp_regs[12] & 1) != 0;
    const bool hblank = h40 ? (b.pos >= kHblankStart40 && b.pos < kHblankEnd40)
                            : (b.pos >= kHblankStart32 && b.pos < kHblankEnd32);
    // Blanking ends as the V counter reaches 0xFF, on the frame's last line.
    const bool vblank = (b.line >= frame_timing.visible_lines && b.line != frame_timing.lines_per_frame - 1) ||
                        !(V.vdp_regs[1] & 0x40);
    V.ctrl_pending = 0;   // a status read drops a command's first half
    const bool interlaced = (V.vdp_regs[12] & 2) != 0;
    int32_t f = V.vint_pending;
    if (!f && vint_due(now)) {
        // The 68000 sees F rise before it takes the interrupt: the block
        // ends after this instruction, and the event raises the interrupt.
        f = 1;
        if (cpu68k_in_instruction()) cpu68k_request_cut();
    }
    uint16_t status = vdp_port_status(master);
    status |= static_cast<uint16_t>((f << 7) | (V.sprite_overflow << 6) | (V.collision << 5) |
                                    ((interlaced ? V.odd_frame & 1 : 0) << 4) | (vblank << 3) | (hblank << 2) |
                                    (machine.model.pal ? 1 : 0));
    V.sprite_overflow = 0;
    V.collision = 0;
    if (log_wanted(5)) log_message(5, "%08X STATUS READ %02X", cpu68k_pc(), status & 0xFF);
    return status;
}

uint16_t vdp_read_hv() {
    if (V.vdp_regs[0] & 2) return V.hv_latch;
    return vdp_hv_now();
}

void vdp_external_trigger() {
    if (V.vdp_regs[0] & 2) V.hv_latch = vdp_hv_now();
}

void vdp_update_interrupts() {
    uint32_t level = 0;
    if (V.vint_pending && (V.vdp_regs[1] & 0x20)) level = 6;
    else if (V.hint_pending && (V.vdp_regs[0] & 0x10)) level = 4;
    cpu68k_set_ipl(level);
}

void vdp_acknowledge_interrupt(int) {
    if (V.vint_pending && (V.vdp_regs[1] & 0x20)) V.vint_pending = 0;
    else if (V.hint_pending && (V.vdp_regs[0] & 0x10)) V.hint_pending = 0;
    vdp_update_interrupts();
}

void vdp_frame_start() { vdp_state.odd_frame ^= 1; }

void vdp_line_vertical_interrupt(int line) {
    if (line != frame_timing.visible_lines) return;
    V.vint_pending = 1;
    vdp_update_interrupts();
}

void vdp_line_counter(int line) {
    if (line > frame_timing.visible_lines) {
        // The last line (V 0xFF, blanking already over) leaves the counter
        // as the line before loaded it: a value written there is first
        // taken at the next reload.
        if (line != frame_timing.lines_per_frame - 1) V.hint_counter = V.vdp_regs[10];
        return;
    }
    if (V.hint_counter > 0) {
        V.hint_counter -= 1;
        return;
    }
    V.hint_counter = V.vdp_regs[10];
    V.hint_pending = 1;
    vdp_update_interrupts();
}
