// The VDP's state as the machine record holds it: registers, VRAM, CRAM,
// VSRAM, the command latch, status flags and the memory port's timing.
// Plain data; the VDP itself is in video/.
#pragma once
#include <cstdint>

struct vdp_state_t {
    uint8_t vdp_regs[25];      // live registers as last written (24 is stored, unused)
    uint8_t line_regs[25];     // copy taken once per line; renderers and enables read it
    uint8_t vram[65536];
    uint8_t cram[128];         // 64 entries 0000 BBB0 GGG0 RRR0, big-endian
    uint8_t vsram[160];        // the VDP's 40 entries in the first 80 bytes, big-endian; the rest stays 0
    uint8_t cram_dirty[64];    // set by writes, cleared by palette conversion
    int32_t ctrl_pending;      // first word of a command received (already applied)
    uint32_t type;             // access code of the last command
    uint16_t address;          // bits 0-15 of the access address; wraps modulo 65536 on every advance
    // Status flags and interrupt latches (0 or 1) and the horizontal
    // interrupt counter. The blanking bits come from the beam's position.
    int32_t vint_pending;      // F: set at the vertical interrupt, cleared by its acknowledge
    int32_t hint_pending;      // set when the counter passes 0, cleared by its acknowledge
    int32_t collision;         // cleared by a status read
    int32_t sprite_overflow;   // a line had more sprites than it shows; cleared by a status read
    int32_t odd_frame;         // the field: toggled every frame, shown in interlace modes
    int32_t hint_counter;
    // The VDP's own copy of the first four bytes (y, size, link) of each of
    // the 80 sprite entries, refreshed by VRAM writes into the attribute table
    // at its current base; line selection reads it, not VRAM, so moving the
    // table does not reload it.
    uint8_t sat_cache[80 * 4];
    // The last drawn line had more sprite pixels than it could show: an x = 0
    // mask sprite then masks even as the first sprite of the next line.
    int32_t sprite_dot_overflow;
    // The memory port's timing, in master clocks counted like cpu68k_clocks
    // × 7 (moved back with it at every frame end). Writes wait in a
    // four-entry FIFO for the access slots of the line; DMA takes the slots
    // after them.
    int32_t fifo_done[4];      // when each queued write is made, oldest first (past ones are gone)
    int32_t port_free;         // when the port has made every write and DMA byte it was given
    int32_t dma_end;           // when the DMA in progress writes its last byte
    uint16_t hv_latch;         // the HV counter held while register 0 bit 1 is set
    uint16_t address_high;     // bit 16 of the access address (0 or 1), used by 128 KB mode
    // The data words the FIFO last took, written in turn at fifo_next: a CRAM
    // or VSRAM fill repeats the entry the next write would replace.
    uint16_t fifo_data[4];
    uint32_t fifo_next;
};

// Access codes of `type`.
enum : uint32_t {
    VDP_VRAM_READ = 0, VDP_VRAM_WRITE = 1, VDP_CRAM_WRITE = 3, VDP_VSRAM_READ = 4,
    VDP_VSRAM_WRITE = 5, VDP_CRAM_READ = 8, VDP_VRAM_DMA = 33, VDP_CRAM_DMA = 35,
    VDP_VSRAM_DMA = 37, VDP_VRAM_COPY = 48,
};
