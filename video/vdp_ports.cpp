// The VDP's state and everything the 68000 does to it through the port page
// at 0xC00000: the two-word command protocol, register writes, data-port
// reads and writes of VRAM/CRAM/VSRAM, and the three transfers (memory to
// VDP, fill, copy). Their data is written inside the port access that
// starts them; how long they take, and how long the 68000 waits for them,
// is the memory port's timing (vdp_fifo.cpp).
#include "video/vdp.h"
#include "cartridge/cartridge.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "sound/psg.h"
#include <cstring>

namespace {
vdp_state_t& V = vdp_state;

uint32_t pc() { return cpu68k_pc(); }

// The attribute table's y, size and link bytes go to the cache as well.
inline void cache_sprite_byte(uint32_t at, uint8_t b) {
    uint32_t offset = (at - vdp_sprite_table(V.vdp_regs[5], (V.vdp_regs[12] & 1) != 0)) & 0xFFFF;
    if (offset < 80 * 8 && (offset & 4) == 0) V.sat_cache[(offset >> 3) * 4 + (offset & 3)] = b;
}

}  // namespace

int vdp_init() {
    vdp_reset();
    return 0;
}

void vdp_reset() {
    std::memset(V.line_regs, 0, sizeof V.line_regs);
    std::memset(V.vdp_regs, 0, sizeof V.vdp_regs);
    std::memset(V.cram, 0, sizeof V.cram);
    std::memset(V.vsram, 0, sizeof V.vsram);
    std::memset(V.vram, 0, sizeof V.vram);
    std::memset(V.sat_cache, 0, sizeof V.sat_cache);
    V.sprite_dot_overflow = 0;
    V.collision = 0;
    V.sprite_overflow = 0;
    V.vint_pending = 0;
    V.hint_pending = 0;
    V.odd_frame = 0;
    V.ctrl_pending = 0;
    V.address_high = 0;
    std::memset(V.fifo_data, 0, sizeof V.fifo_data);
    V.fifo_next = 0;
    for (int32_t& done : V.fifo_done) done = -1;
    V.port_free = V.dma_end = -1;
    V.hv_latch = 0;
    cpu68k_set_ipl(0);
    std::memset(V.cram_dirty, 1, sizeof V.cram_dirty);
    for (int i = 0; i < 64; ++i) {
        uint16_t c = static_cast<uint16_t>(((i & 7) << 9) | ((i & 7) << 5) | ((i & 7) << 1));
        V.cram[2 * i] = static_cast<uint8_t>(c >> 8);
        V.cram[2 * i + 1] = static_cast<uint8_t>(c);
    }
    log_message(3, "VDP: totlines = %d (%s)", frame_timing.lines_per_frame, machine.model.pal ? "PAL" : "NTSC");
}

void vdp_vram_store(uint32_t address, uint8_t value) {
    address &= 0xFFFF;
    V.vram[address] = value;
    cache_sprite_byte(address, value);
}

void vdp_latch_line_regs() { std::memcpy(V.line_regs, V.vdp_regs, sizeof V.line_regs); }

// ---- control port -------------------------------------------------------
//
// A command is an access code (CD5-CD0) and a 17-bit address. Its first word
// sets CD1-CD0 and A13-A0 at once; the second sets CD5-CD2 and A16-A14 and
// starts a transfer when CD5 is set and register 1 enables DMA. A data-port
// access or a status read between the two drops the second half. A register
// write is a first word too: its code bits (10) leave no readable or writable
// target until the next command.

void vdp_write_ctrl(uint16_t w) {
    log_message(6, "%08X [VDP] vdp ctrl write of %04X", pc(), w);
    if (!V.ctrl_pending && (w & 0xE000) == 0x8000) {
        int index = (w >> 8) & 0x1F;
        V.type = (V.type & 0x3C) | 2;
        if (index > 24) {
            log_message(1, "%08X [VDP] Invalid register (%d)", pc(), index);
            return;
        }
        const uint8_t old = V.vdp_regs[index];
        V.vdp_regs[index] = static_cast<uint8_t>(w);
        if (index == 0 && (w & 2) && !(old & 2)) V.hv_latch = vdp_hv_now();
        if (index <= 1) vdp_update_interrupts();   // the enables act at once
        return;
    }
    if (!V.ctrl_pending) {
        V.ctrl_pending = 1;
        V.type = (V.type & 0x3C) | (w >> 14);
        V.address = static_cast<uint16_t>((V.address & 0xC000) | (w & 0x3FFF));
        return;
    }
    V.ctrl_pending = 0;
    V.type = ((w >> 2) & 0x3C) | (V.type & 3);
    if ((V.vdp_regs[1] & 0x10) == 0) V.type &= ~0x20u;   // DMA disabled: an ordinary access
    V.address = static_cast<uint16_t>((V.address & 0x3FFF) | ((w & 3) << 14));
    V.address_high = (w >> 2) & 1;
    switch (V.type) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8:
        break;
    case VDP_VRAM_DMA:
        if ((V.vdp_regs[23] & 0xC0) != 0x80) vdp_dma_memory(VDP_DEST_VRAM);
        break;   // a fill runs on the next data-port write
    case VDP_CRAM_DMA: if ((V.vdp_regs[23] & 0xC0) != 0x80) vdp_dma_memory(VDP_DEST_CRAM); break;
    case VDP_VSRAM_DMA: if ((V.vdp_regs[23] & 0xC0) != 0x80) vdp_dma_memory(VDP_DEST_VSRAM); break;
    case VDP_VRAM_COPY: if ((V.vdp_regs[23] & 0xC0) == 0xC0) vdp_dma_copy(); break;
    default:
        log_message(1, "%08X [VDP] type %d to address %X", pc(), static_cast<int>(V.type), V.address);
        break;
    }
}

// ---- stores -------------------------------------------------------------

namespace {
// 128 KB mode: each access writes one byte, the data's low half, at the
// address's place in the wider memory the console's VRAM was wired for.
inline uint32_t wide_vram_address(uint32_t a) {
    return (((a & 2) >> 1) ^ 1) | ((a & 0x400) >> 9) | (a & 0x3FC) | ((a & 0x1F800) >> 1);
}

inline void store_cram(uint32_t a, uint16_t v) {
    const uint32_t at = a & 0x7E;
    V.cram[at] = static_cast<uint8_t>(v >> 8);
    V.cram[at + 1] = static_cast<uint8_t>(v);
    V.cram_dirty[at >> 1] = 1;
}
// VSRAM holds 40 words; an address past them writes nothing.
inline void store_vsram(uint32_t a, uint16_t v) {
    const uint32_t at = a & 0x7E;
    if (at >= 0x50) return;
    V.vsram[at] = static_cast<uint8_t>(v >> 8);
    V.vsram[at + 1] = static_cast<uint8_t>(v);
}

// One word into the memory the access code names, at the current address,
// which then advances by the increment. False when the code writes nothing.
bool store_word(uint16_t v) {
    const uint32_t a = V.address;
    switch (V.type & 0x0F) {
    case VDP_VRAM_WRITE:
        if (V.vdp_regs[1] & 0x80) {
            vdp_vram_store(wide_vram_address(a | V.address_high << 16), static_cast<uint8_t>(v));
        } else {
            if (a & 1) v = static_cast<uint16_t>((v >> 8) | (v << 8));
            vdp_vram_store(a & 0xFFFE, static_cast<uint8_t>(v >> 8));
            vdp_vram_store((a & 0xFFFE) + 1, static_cast<uint8_t>(v));
        }
        break;
    case VDP_CRAM_WRITE: store_cram(a, v); break;
    case VDP_VSRAM_WRITE: store_vsram(a, v); break;
    default: return false;
    }
    V.address = static_cast<uint16_t>(a + V.vdp_regs[15]);
    return true;
}

uint32_t dma_length() {
    const uint32_t len = (uint32_t{V.vdp_regs[20]} << 8) | V.vdp_regs[19];
    return len ? len : 0x10000;
}
// After a transfer: the length counted down to 0, the source's low 16 bits
// (of the word address) moved on by `words`; bits 16-22 never change, so a
// source wraps within its 128 KB.
void dma_done(uint32_t words) {
    const uint32_t src = ((uint32_t{V.vdp_regs[22]} << 8) | V.vdp_regs[21]) + words;
    V.vdp_regs[21] = static_cast<uint8_t>(src);
    V.vdp_regs[22] = static_cast<uint8_t>(src >> 8);
    V.vdp_regs[19] = V.vdp_regs[20] = 0;
    V.type &= ~0x20u;
}
}  // namespace

// ---- transfers ----------------------------------------------------------

void vdp_dma_memory(vdp_dest dest) {
    const uint32_t len = dma_length();
    const uint32_t high = (V.vdp_regs[23] & 0x7Fu) << 17;
    const uint32_t low = (uint32_t{V.vdp_regs[22]} << 8) | V.vdp_regs[21];
    // The 68000 is held while the words go through the port's slots.
    vdp_dma_memory_time(dest == VDP_DEST_VRAM ? 2 * len : len);
    for (uint32_t k = 0; k < len; ++k) {
        const uint32_t from = high | ((low + k) & 0xFFFF) << 1;
        store_word(static_cast<uint16_t>(mem68k_fetch_word(from)));
    }
    dma_done(len);
}

// The word is written as an ordinary data-port write, then each of the
// length's steps stores a byte at the address with bit 0 flipped: the
// word's high half into VRAM; into CRAM or VSRAM the whole word the FIFO
// holds in its next entry (the fourth write back). A length of 0 counts as
// 65,536.
void vdp_dma_fill(uint16_t v) {
    const uint32_t inc = V.vdp_regs[15];
    const uint32_t len = dma_length();
    const uint32_t target = V.type & 0x0F;
    store_word(v);
    uint32_t a = V.address;
    const uint16_t stale = V.fifo_data[V.fifo_next];
    for (uint32_t k = 0; k < len; ++k) {
        switch (target) {
        case VDP_VRAM_WRITE: vdp_vram_store((a ^ 1) & 0xFFFF, static_cast<uint8_t>(v >> 8)); break;
        case VDP_CRAM_WRITE: store_cram(a, stale); break;
        case VDP_VSRAM_WRITE: store_vsram(a, stale); break;
        }
        a += inc;
    }
    V.address = static_cast<uint16_t>(a);
    dma_done(len);
    vdp_dma_fill_time(len);
}

void vdp_dma_copy() {
    uint32_t len = (uint32_t{V.vdp_regs[20]} << 8) | V.vdp_regs[19];
    uint32_t src = (uint32_t{V.vdp_regs[22]} << 8) | V.vdp_regs[21];
    uint32_t dst = V.address;
    uint32_t inc = V.vdp_regs[15];
    log_message(1, "VRAM copy is untested");
    for (uint32_t k = 0; k < len; ++k) {
        uint32_t s = src + k * inc;
        if (dst + k < 0x10000 && s < 0x10000) vdp_vram_store(dst + k, V.vram[s]);
    }
    vdp_dma_copy_time(len);
}

// ---- data port -----------------------------------------------------------

uint16_t vdp_read_data() {
    V.ctrl_pending = 0;
    vdp_fifo_read();
    const uint32_t a = V.address;
    uint16_t value = 0;
    switch (V.type & 0x0F) {
    case VDP_VRAM_READ: value = static_cast<uint16_t>((V.vram[a & 0xFFFE] << 8) | V.vram[(a & 0xFFFE) + 1]); break;
    case VDP_CRAM_READ: value = static_cast<uint16_t>((V.cram[a & 0x7E] << 8) | V.cram[(a & 0x7E) + 1]); break;
    case VDP_VSRAM_READ:
        if ((a & 0x7E) < 0x50) value = static_cast<uint16_t>((V.vsram[a & 0x7E] << 8) | V.vsram[(a & 0x7E) + 1]);
        break;
    default:
        log_message(1, "%08X [VDP] Fetch in invalid mode %d", pc(), static_cast<int>(V.type));
        return 0;
    }
    V.address = static_cast<uint16_t>(a + V.vdp_regs[15]);
    return value;
}

void vdp_write_data_word(uint16_t v) {
    log_message(6, "%08X [VDP] Store data word of %04X", pc(), v);
    V.ctrl_pending = 0;
    vdp_fifo_write((V.type & 0x0F) == VDP_VRAM_WRITE);
    V.fifo_data[V.fifo_next] = v;
    V.fifo_next = (V.fifo_next + 1) & 3;
    if ((V.type & 0x20) && (V.vdp_regs[23] & 0xC0) == 0x80) vdp_dma_fill(v);
    else if (!store_word(v))
        log_message(1, "%08X [VDP] Word store to %08X of type %d", pc(), V.address, static_cast<int>(V.type));
}

// The 68000 puts a byte on both halves of the bus: the port takes the word.
void vdp_write_data_byte(uint8_t b) {
    log_message(6, "%08X [VDP] Store data byte of %02X", pc(), b);
    vdp_write_data_word(static_cast<uint16_t>(b * 0x0101u));
}

// ---- the port page ------------------------------------------------------

// The port block is 32 bytes, answered wherever address bits 5-7 and 16-18
// are clear in 0xC00000-0xDFFFFF; elsewhere in that range nothing answers.
// Inside it: data at 0x00-0x03, control/status at 0x04-0x07, the HV counter
// at 0x08-0x0F, the PSG at the odd bytes of 0x10-0x17. A byte read returns
// its half of the port's word; a long is two words, the second at the next
// address.
namespace {
enum port_kind { PORT_DATA, PORT_CONTROL, PORT_HV, PORT_PSG, PORT_NONE };
port_kind port_at(uint32_t address) {
    if ((address & 0x0700E0) != 0) return PORT_NONE;
    uint32_t o = address & 0x1F;
    if (o < 0x04) return PORT_DATA;
    if (o < 0x08) return PORT_CONTROL;
    if (o < 0x10) return PORT_HV;
    if (o < 0x18) return PORT_PSG;
    return PORT_NONE;
}
uint32_t offset_of(uint32_t address) { return address - 0xC00000; }
}  // namespace

uint32_t vdp_fetch_byte(uint32_t address) {
    uint16_t w;
    switch (port_at(address)) {
    case PORT_DATA: w = vdp_read_data(); break;
    case PORT_CONTROL: w = vdp_read_status(); break;
    case PORT_HV: w = vdp_read_hv(); break;
    case PORT_PSG:
        log_message(1, "%08X [VDP] PSG byte fetch.", pc());
        return 0;
    default:
        log_message(1, "%08X [VDP] Invalid memory fetch (byte) 0x%X", pc(), offset_of(address));
        return 0;
    }
    return (address & 1) ? (w & 0xFF) : (w >> 8);
}

uint32_t vdp_fetch_word(uint32_t address) {
    switch (port_at(address)) {
    case PORT_DATA: return vdp_read_data();
    case PORT_CONTROL: return vdp_read_status();
    case PORT_HV: return vdp_read_hv();
    case PORT_PSG:
        log_message(1, "%08X [VDP] PSG/prohibited word fetch.", pc());
        return 0;
    default:
        log_message(1, "%08X [VDP] Invalid memory fetch (word) 0x%X", pc(), offset_of(address));
        return 0;
    }
}

// The second word is the next region's at 0xDFFFFE (work RAM). The first
// is read 4 clocks before the second: a status or counter read sees that.
uint32_t vdp_fetch_long(uint32_t address) {
    cpu68k_first_word_lead = 4;
    uint32_t high = vdp_fetch_word(address);
    cpu68k_first_word_lead = 0;
    const uint32_t next = (address + 2) & 0xFFFFFF;
    return (high << 16) | (next < 0xE00000 ? vdp_fetch_word(next) : mem68k_fetch_word(next));
}

void vdp_store_byte(uint32_t address, uint32_t value) {
    uint8_t b = static_cast<uint8_t>(value);
    switch (port_at(address)) {
    case PORT_DATA: vdp_write_data_byte(b); return;
    case PORT_CONTROL: log_message(1, "%08X [VDP] Byte store to control port 0x%X", pc(), offset_of(address)); return;
    case PORT_HV: log_message(1, "%08X [VDP] Byte store to hv counter 0x%X", pc(), offset_of(address)); return;
    case PORT_PSG:
        if (address & 1) {
            psg_write(b);
            return;
        }
        [[fallthrough]];
    default: log_message(1, "%08X [VDP] Invalid memory store (byte) 0x%X", pc(), offset_of(address)); return;
    }
}

void vdp_store_word(uint32_t address, uint32_t value) {
    switch (port_at(address)) {
    case PORT_DATA: vdp_write_data_word(static_cast<uint16_t>(value)); return;
    case PORT_CONTROL: vdp_write_ctrl(static_cast<uint16_t>(value)); return;
    case PORT_HV: log_message(1, "%08X [VDP] Word store to hv counter 0x%X", pc(), offset_of(address)); return;
    case PORT_PSG: log_message(1, "%08X [VDP] PSG/prohibited word store.", pc()); return;
    default: log_message(1, "%08X [VDP] Invalid memory store (word) 0x%X", pc(), offset_of(address)); return;
    }
}

void vdp_store_long(uint32_t address, uint32_t value) {
    vdp_store_word(address, value >> 16);
    const uint32_t next = (address + 2) & 0xFFFFFF;
    if (next < 0xE00000) vdp_store_word(next, value & 0xFFFF);
    else mem68k_store_word(next, value & 0xFFFF);
}
