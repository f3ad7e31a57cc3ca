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
    // The VDP's own copy of the first four bytes (y, size, link) of each of
    // the 80 sprite entries, refreshed by VRAM writes into the attribute table
    // at its current base; line selection reads it, not VRAM, so moving the
    // table does not reload it.
    uint8_t sat_cache[80 * 4];
    // The last drawn line had more sprite pixels than it could show: an x = 0
    // mask sprite then masks even as the first sprite of the next line.
    int32_t sprite_dot_overflow;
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

// The picture: rows of 320 bytes. Bits 0-5 colour index, 6 highlight,
// 7 shadow. A frame has 224 lines, or 240 in V30 at 50 Hz; in double
// resolution (interlace mode 2) both fields are kept, field line F in row F,
// so the buffer holds twice that.
constexpr int kFrameWidth = 320;
constexpr int kFrameLines = 240;
constexpr int kFrameRows = 2 * kFrameLines;
extern uint8_t frame_buffer[kFrameRows * kFrameWidth];

// Lines the display shows in a frame begun now: 240 when V30 (register 1
// bit 3) is set on a 50 Hz console, else 224 (V30 at 60 Hz has no room).
int vdp_active_lines();
// Whether register 12 selects double resolution (interlace mode 2).
bool vdp_double_resolution();
// The sprite attribute table's base for the given register 5 and width (its
// lowest bit is ignored in 40-cell mode).
inline uint32_t vdp_sprite_table(uint8_t reg5, bool h40) { return (reg5 & (h40 ? 0x7Eu : 0x7Fu)) * 512u; }
// Stores a byte into VRAM, keeping the sprite attribute cache in step.
void vdp_vram_store(uint32_t address, uint8_t value);

// Line renderer: draws `line` (0 to the frame's visible lines - 1) unless
// whole_frame_render is set; in double resolution it draws field line
// 2 * line + odd_frame into that row.
void vdp_render_line(int line);
// Whole-frame renderer: the frame at once into fb with the given row stride.
void vdp_render_frame(uint8_t* fb, int stride);
