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
#include "sound/psg.h"
#include <cstring>

namespace {
vdp_state_t& V = vdp_state;

uint32_t pc() { return cpu68k_pc(); }

uint32_t dma_length() { return (uint32_t{V.vdp_regs[20]} << 8) | V.vdp_regs[19]; }

// The attribute table's y, size and link bytes go to the cache as well.
inline void cache_sprite_byte(uint32_t at, uint8_t b) {
    uint32_t offset = (at - vdp_sprite_table(V.vdp_regs[5], (V.vdp_regs[12] & 1) != 0)) & 0xFFFF;
    if (offset < 80 * 8 && (offset & 4) == 0) V.sat_cache[(offset >> 3) * 4 + (offset & 3)] = b;
}

// Stores a byte into CRAM/VSRAM only when it lies inside; a transfer's last
// pair can reach one byte past the end (the odd half is then dropped).
inline void put_bounded(uint8_t* mem, uint32_t size, uint32_t at, uint8_t b) {
    if (at < size) mem[at] = b;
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

void vdp_write_ctrl(uint16_t w) {
    log_message(6, "%08X [VDP] vdp ctrl write of %04X", pc(), w);
    if (!V.ctrl_pending && (w & 0xE000) == 0x8000) {
        int index = (w >> 8) & 0x1F;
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
        V.ctrl_first = w;
        V.ctrl_pending = 1;
        return;
    }
    V.ctrl_pending = 0;
    V.type = ((w >> 2) & 0x3C) | (V.ctrl_first >> 14);
    V.address = static_cast<uint16_t>((V.ctrl_first & 0x3FFF) | ((w & 3) << 14));
    switch (V.type) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8:
        break;
    case VDP_VRAM_DMA:
        if ((V.vdp_regs[23] & 0x80) == 0) vdp_dma_memory(VDP_DEST_VRAM);
        break;   // with bit 7 set the fill runs on the next data-port write
    case VDP_CRAM_DMA: vdp_dma_memory(VDP_DEST_CRAM); break;
    case VDP_VSRAM_DMA: vdp_dma_memory(VDP_DEST_VSRAM); break;
    case VDP_VRAM_COPY: vdp_dma_copy(); break;
    default:
        log_message(1, "%08X [VDP] type %d to address %X", pc(), static_cast<int>(V.type), V.address);
        break;
    }
}

// ---- transfers ----------------------------------------------------------

// A transfer into CRAM or VSRAM: word by word at the running address, bytes
// past the memory's end dropped; CRAM words are marked for conversion.
static void transfer_words(uint8_t* mem, uint32_t size, const uint8_t* source, uint32_t len, uint32_t inc,
                           bool colours) {
    for (uint32_t k = 0; k < len; ++k) {
        uint32_t at = V.address;
        if (colours && (at >> 1) < 64) V.cram_dirty[at >> 1] = 1;
        put_bounded(mem, size, at, source[2 * k]);
        put_bounded(mem, size, at + 1, source[2 * k + 1]);
        V.address = static_cast<uint16_t>(V.address + inc);
    }
}

void vdp_dma_memory(vdp_dest dest) {
    uint32_t len = dma_length();
    uint32_t src = 2 * ((uint32_t{V.vdp_regs[23]} << 16) | (uint32_t{V.vdp_regs[22]} << 8) | V.vdp_regs[21]);
    uint32_t inc = V.vdp_regs[15];
    const uint8_t* source;
    if (src >= 0xE00000) {
        uint32_t off = src & 0xFFFE;
        if (off + 2 * len > 0x10000) {
            log_message(1, "%08X [VDP] (%d) Block not within bounds (srcaddr=%08X, len=%d)", pc(), 1,
                        src & 0xFFFF, static_cast<int>(len));
            return;
        }
        source = cpu68k_ram + off;
    } else {
        source = cartridge_dma_source(src, 2 * len);
        if (source == nullptr) {
            log_message(1, "%08X [VDP] (%d) Block not within bounds (srcaddr=%08X, len=%d)", pc(), 0, src,
                        static_cast<int>(len));
            return;
        }
        if (len == 0) return;
    }
    uint32_t d = V.address;
    // The 68000 is held while the words go through the port's slots.
    vdp_dma_memory_time(dest == VDP_DEST_VRAM ? 2 * len : len);
    switch (dest) {
    case VDP_DEST_VRAM:
        if (d + inc * len > 0x10000)
            log_message(3, "%08X [VDP] VRAM dst goes out of bounds so will be truncated (dstaddr=%08X, len=%d, inc=%d)",
                        pc(), d, static_cast<int>(len), static_cast<int>(inc));
        for (uint32_t k = 0; k < len; ++k) {
            uint32_t at = d + k * inc;   // counted without wrapping
            if (at < 0x10000) {
                vdp_vram_store(at, source[2 * k]);
                // The odd half of a word at 0xFFFF would land past the end: dropped.
                if (at + 1 < 0x10000) vdp_vram_store(at + 1, source[2 * k + 1]);
            }
            V.address = static_cast<uint16_t>(V.address + inc);
        }
        return;
    case VDP_DEST_CRAM:
        if (d + inc * len > 0x80) {
            log_message(1, "%08X [VDP] CRAM dst goes out of bounds (dstaddr=%08X, len=%d, inc=%d)", pc(), d,
                        static_cast<int>(len), static_cast<int>(inc));
            return;
        }
        transfer_words(V.cram, sizeof V.cram, source, len, inc, true);
        return;
    case VDP_DEST_VSRAM:
        if (d + inc * len > 0xA0) {
            log_message(1, "%08X [VDP] VSRAM dst goes out of bounds (dstaddr=%08X, len=%d, inc=%d)", pc(), d,
                        static_cast<int>(len), static_cast<int>(inc));
            return;
        }
        transfer_words(V.vsram, sizeof V.vsram, source, len, inc, false);
        return;
    }
}

// The word is written as an ordinary data-port write (bytes swapped at an
// odd address), then each remaining step of the length stores its high byte
// at the address with bit 0 flipped: so with increment 1 from an even
// address the second byte keeps the low half. A length of 0 counts as 65,536.
void vdp_dma_fill(uint16_t v) {
    const uint8_t hi = static_cast<uint8_t>(v >> 8);
    const uint32_t inc = V.vdp_regs[15];
    uint32_t len = dma_length();
    if (len == 0) len = 0x10000;
    uint32_t a = V.address;
    const uint16_t first = (a & 1) ? static_cast<uint16_t>((v >> 8) | (v << 8)) : v;
    vdp_vram_store(a & 0xFFFE, static_cast<uint8_t>(first >> 8));
    vdp_vram_store((a & 0xFFFE) + 1, static_cast<uint8_t>(first));
    a += inc;
    for (uint32_t k = 1; k < len; ++k) {
        vdp_vram_store(a ^ 1, hi);
        a += inc;
    }
    V.address = static_cast<uint16_t>(a);
    vdp_dma_fill_time(len);
}

void vdp_dma_copy() {
    uint32_t len = dma_length();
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
    vdp_fifo_read();
    uint32_t bound;
    const uint8_t* mem;
    switch (V.type) {
    case VDP_VRAM_READ: bound = 0x10000; mem = V.vram; break;
    case VDP_VSRAM_READ: bound = 0xA0; mem = V.vsram; break;
    case VDP_CRAM_READ: bound = 0x80; mem = V.cram; break;
    default:
        log_message(1, "%08X [VDP] Fetch in invalid mode %d", pc(), static_cast<int>(V.type));
        return 0;
    }
    uint16_t value = 0;
    if (V.address >= bound) {
        log_message(1, "%08X [VDP] Address (%08X) out of bounds (%08X)", pc(), V.address, bound);
    } else {
        uint32_t at = V.address & 0xFFFE;
        value = static_cast<uint16_t>((mem[at] << 8) | mem[at + 1]);
    }
    V.address = static_cast<uint16_t>(V.address + V.vdp_regs[15]);
    return value;
}

namespace {
void complete_pending_command() {
    if (V.ctrl_pending) {
        log_message(1, "%08X [VDP] Unterminated ctrl setting", pc());
        vdp_write_ctrl(0);
    }
}
}  // namespace

void vdp_write_data_word(uint16_t v) {
    log_message(6, "%08X [VDP] Store data word of %04X", pc(), v);
    complete_pending_command();
    vdp_fifo_write(V.type == VDP_VRAM_WRITE || V.type == VDP_VRAM_DMA);
    uint32_t at = V.address & 0xFFFE;
    switch (V.type) {
    case VDP_VRAM_WRITE:
        if (V.address & 1) v = static_cast<uint16_t>((v >> 8) | (v << 8));
        vdp_vram_store(at, static_cast<uint8_t>(v >> 8));
        vdp_vram_store(at + 1, static_cast<uint8_t>(v));
        break;
    case VDP_CRAM_WRITE:
        if (V.address >= 0x80) {
            log_message(1, "%08X [VDP] CRAM address (%08X) out of bounds", pc(), V.address);
            return;
        }
        V.cram[at] = static_cast<uint8_t>(v >> 8);
        V.cram[at + 1] = static_cast<uint8_t>(v);
        V.cram_dirty[V.address >> 1] = 1;
        break;
    case VDP_VSRAM_WRITE:
        if (V.address >= 0xA0) {
            log_message(1, "%08X [VDP] VSRAM address (%08X) out of bounds", pc(), V.address);
            return;
        }
        V.vsram[at] = static_cast<uint8_t>(v >> 8);
        V.vsram[at + 1] = static_cast<uint8_t>(v);
        break;
    case VDP_VRAM_DMA:
        vdp_dma_fill(v);
        return;
    default:
        log_message(1, "%08X [VDP] Word store to %08X of type %d", pc(), V.address, static_cast<int>(V.type));
        return;
    }
    V.address = static_cast<uint16_t>(V.address + V.vdp_regs[15]);
}

void vdp_write_data_byte(uint8_t b) {
    log_message(6, "%08X [VDP] Store data byte of %02X", pc(), b);
    complete_pending_command();
    vdp_fifo_write(V.type == VDP_VRAM_WRITE || V.type == VDP_VRAM_DMA);
    switch (V.type) {
    case VDP_VRAM_WRITE:
        log_message(2, "%08X [VDP] *** CHECK STOREDATA_BYTE OPERATION", pc());
        vdp_vram_store(V.address, b);
        break;
    case VDP_CRAM_WRITE:
        if (V.address >= 0x80) {
            log_message(1, "%08X [VDP] CRAM address (%08X) out of bounds", pc(), V.address);
            return;
        }
        log_message(2, "%08X [VDP] *** CHECK STOREDATA_BYTE OPERATION", pc());
        V.cram[V.address] = b;
        V.cram_dirty[V.address >> 1] = 1;
        break;
    case VDP_VSRAM_WRITE:
        if (V.address >= 0xA0) {
            log_message(1, "%08X [VDP] VSRAM address (%08X) out of bounds", pc(), V.address);
            return;
        }
        log_message(2, "%08X [VDP] *** CHECK STOREDATA_BYTE OPERATION", pc());
        V.vsram[V.address] = b;
        break;
    case VDP_VRAM_DMA:
        log_message(2, "%08X [VDP] *** CHECK STOREDATA_BYTE OPERATION -FILL-", pc());
        vdp_dma_fill(static_cast<uint16_t>((b << 8) | b));
        return;
    default:
        log_message(1, "%08X [VDP] Byte store to %08X of type %d", pc(), V.address, static_cast<int>(V.type));
        return;
    }
    V.address = static_cast<uint16_t>(V.address + V.vdp_regs[15]);
}

// ---- the port page ------------------------------------------------------

uint32_t vdp_fetch_byte(uint32_t address) {
    uint32_t off = address - 0xC00000;
    switch (off) {
    case 0x00: case 0x01: case 0x02: case 0x03:
        log_message(1, "%08X [VDP] Byte fetch from data port 0x%X", pc(), off);
        return 0;
    case 0x04: return vdp_read_status() >> 8;
    case 0x05: return vdp_read_status() & 0xFF;
    case 0x06: case 0x07:
        log_message(1, "%08X [VDP] Byte fetch from control port 0x%X", pc(), off);
        return 0;
    case 0x08: return vdp_read_hv() >> 8;
    case 0x09: return vdp_read_hv() & 0xFF;
    case 0x11:
        log_message(1, "%08X [VDP] PSG byte fetch.", pc());
        return 0;
    default:
        log_message(1, "%08X [VDP] Invalid memory fetch (byte) 0x%X", pc(), off);
        return 0;
    }
}

uint32_t vdp_fetch_word(uint32_t address) {
    uint32_t off = address - 0xC00000;
    if (off <= 0x03) return vdp_read_data();
    if (off <= 0x07) return vdp_read_status();
    if (off <= 0x09) return vdp_read_hv();
    if (off == 0x10 || off == 0x11) {
        log_message(1, "%08X [VDP] PSG/prohibited word fetch.", pc());
        return 0;
    }
    log_message(1, "%08X [VDP] Invalid memory fetch (word) 0x%X", pc(), off);
    return 0;
}

uint32_t vdp_fetch_long(uint32_t address) {
    uint32_t off = address - 0xC00000;
    switch (off) {
    case 0x00: case 0x01: {
        uint32_t high = vdp_read_data();
        return (high << 16) | vdp_read_data();
    }
    case 0x04: case 0x05:
        return 0;   // the status is not read by a long fetch
    case 0x08: case 0x09:
        log_message(1, "%08X [VDP] Long fetch from hv/prohibited 0x%X", pc(), off);
        return 0;
    default:
        log_message(1, "%08X [VDP] Invalid memory fetch (word) 0x%X", pc(), off);
        return 0;
    }
}

void vdp_store_byte(uint32_t address, uint32_t value) {
    uint32_t off = address - 0xC00000;
    if (off <= 0x03) {
        vdp_write_data_byte(static_cast<uint8_t>(value));
    } else if (off <= 0x07) {
        log_message(1, "%08X [VDP] Byte store to control port 0x%X", pc(), off);
    } else if (off <= 0x09) {
        log_message(1, "%08X [VDP] Byte store to hv counter 0x%X", pc(), off);
    } else if (off == 0x11) {
        psg_write(static_cast<uint8_t>(value & 0xFF));
    } else {
        log_message(1, "%08X [VDP] Invalid memory store (byte) 0x%X", pc(), off);
    }
}

void vdp_store_word(uint32_t address, uint32_t value) {
    uint32_t off = address - 0xC00000;
    if (off <= 0x03) {
        vdp_write_data_word(static_cast<uint16_t>(value));
    } else if (off <= 0x07) {
        vdp_write_ctrl(static_cast<uint16_t>(value));
    } else if (off <= 0x09) {
        log_message(1, "%08X [VDP] Word store to hv counter 0x%X", pc(), off);
    } else if (off == 0x10 || off == 0x11) {
        log_message(1, "%08X [VDP] PSG/prohibited word store.", pc());
    } else {
        log_message(1, "%08X [VDP] Invalid memory store (word) 0x%X", pc(), off);
    }
}

void vdp_store_long(uint32_t address, uint32_t value) {
    uint32_t off = address - 0xC00000;
    switch (off) {
    case 0x00: case 0x01:
        vdp_write_data_word(static_cast<uint16_t>(value >> 16));
        vdp_write_data_word(static_cast<uint16_t>(value));
        return;
    case 0x04: case 0x05:
        vdp_write_ctrl(static_cast<uint16_t>(value >> 16));
        vdp_write_ctrl(static_cast<uint16_t>(value));
        return;
    case 0x08: case 0x09:
        log_message(1, "%08X [VDP] Long store to hv/prohibited 0x%X", pc(), off);
        return;
    default:
        log_message(1, "%08X [VDP] Invalid memory store (long) 0x%X", pc(), off);
        return;
    }
}
