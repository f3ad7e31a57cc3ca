// The video display processor: its state (registers, VRAM, CRAM, VSRAM, the
// command latch, status flags), the port page at 0xC00000 with its transfers,
// the status/HV reads and frame start, and the two renderers that draw into
// frame_buffer (line by line, or the whole frame at once).
#pragma once
#include <cstdint>

struct vdp_state_t {
    uint8_t vdp_regs[25];      // live registers as last written (24 is stored, unused)
    uint8_t line_regs[25];     // copy taken once per line; renderers and enables read it
    uint8_t vram[65536];
    uint8_t cram[128];         // 64 entries 0000 BBB0 GGG0 RRR0, big-endian
    uint8_t vsram[160];        // 80 entries, big-endian
    uint8_t cram_dirty[64];    // set by writes, cleared by palette conversion
    int32_t ctrl_pending;      // first word of a command received
    uint16_t ctrl_first;
    uint32_t type;             // access code of the last command
    uint16_t address;          // wraps modulo 65536 on every advance
    // Status flags (0 or 1) and the horizontal interrupt counter.
    int32_t vint_pending;
    int32_t collision;
    int32_t odd_frame;
    int32_t vblank;
    int32_t hblank;
    int32_t hint_counter;
};

// Access codes of `type`.
enum : uint32_t {
    VDP_VRAM_READ = 0, VDP_VRAM_WRITE = 1, VDP_CRAM_WRITE = 3, VDP_VSRAM_READ = 4,
    VDP_VSRAM_WRITE = 5, VDP_CRAM_READ = 8, VDP_VRAM_DMA = 33, VDP_CRAM_DMA = 35,
    VDP_VSRAM_DMA = 37, VDP_VRAM_COPY = 48,
};

int vdp_init();
void vdp_reset();
void vdp_latch_line_regs();

// The VDP row of the 68000 map (page 0xC00).
uint32_t vdp_fetch_byte(uint32_t address);
uint32_t vdp_fetch_word(uint32_t address);
uint32_t vdp_fetch_long(uint32_t address);
void vdp_store_byte(uint32_t address, uint32_t value);
void vdp_store_word(uint32_t address, uint32_t value);
void vdp_store_long(uint32_t address, uint32_t value);

// Port operations (the handlers above decode the offset into these).
void vdp_write_ctrl(uint16_t w);
uint16_t vdp_read_data();
void vdp_write_data_word(uint16_t v);
void vdp_write_data_byte(uint8_t b);

enum vdp_dest { VDP_DEST_VRAM, VDP_DEST_CRAM, VDP_DEST_VSRAM };
void vdp_dma_memory(vdp_dest dest);
void vdp_dma_fill(uint16_t v);
void vdp_dma_copy();

// Status, counters, frame start.
uint16_t vdp_read_status();
uint16_t vdp_read_hv();
void vdp_frame_start();

// The picture: 240 rows of 320 bytes. Bits 0-5 colour index, 6 highlight,
// 7 shadow.
constexpr int kFrameWidth = 320;
constexpr int kFrameRows = 240;
extern uint8_t frame_buffer[kFrameRows * kFrameWidth];

// Line renderer: draws `line` (0-223) unless whole_frame_render is set.
void vdp_render_line(int line);
// Whole-frame renderer: the frame at once into fb with the given row stride.
void vdp_render_frame(uint8_t* fb, int stride);
