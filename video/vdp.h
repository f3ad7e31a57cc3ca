// The video display processor: its state (registers, VRAM, CRAM, VSRAM, the
// command latch, status flags), the port page at 0xC00000 with its transfers,
// the status/HV reads and frame start, and the two renderers that draw into
// frame_buffer (line by line, or the whole frame at once).
#pragma once
#include <cstdint>
#include "base/machine_state.h"
#include "base/vdp_state.h"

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
// The next frame begins (the machine's end of frame): the field flips.
void vdp_frame_start();
// The frame's clocks count again from master clock `shift` of the frame.
void vdp_rebase(int32_t shift);
// The counters as read at a line (0 to lines_per_frame - 1) and at a master
// clock of the line (0 to 3419), in the current modes.
uint8_t vdp_v_counter(int line);
uint8_t vdp_h_counter(int32_t pos);
// The live HV counter at the 68000's clock (the latch not consulted).
uint16_t vdp_hv_now();
// The external interrupt input (TH of port 2, a light gun's): latches the HV
// counter while register 0 bit 1 is set.
void vdp_external_trigger();

// The beam against the frame timing (base/frame_timing.h): the 68000 clock
// at which line (0 to lines_per_frame) starts in this frame, and the line (0
// to lines_per_frame - 1; a clock before line 0 lies in the last line of the
// frame before, one past the frame's end in the next frame's first lines)
// and the master clocks since that line started (0 to 3419) at a 68000
// clock, or at a time in master clocks counted like cpu68k_clocks × 7.
inline uint32_t vdp_line_start(int line) {
    const frame_timing_t& t = frame_timing;
    return (t.origin + static_cast<uint32_t>(line * t.master_per_line)) / kMasterPer68k;
}
struct vdp_beam_pos {
    int line;
    int32_t pos;
};
vdp_beam_pos vdp_beam(uint32_t clock);
vdp_beam_pos vdp_beam_master(int64_t master);

// The VDP's share of the machine's line events: the vertical interrupt on
// the first line after the active display (event 3), and the H-int counter
// at the end of the line's active display (event 4), counted down on the
// active lines and the first line after them (an interrupt when it passes
// 0, and a reload), reloaded on the blank lines after that but for the
// frame's last one, which keeps what the line before loaded.
void vdp_line_vertical_interrupt(int line);
void vdp_line_counter(int line);

// Interrupts: the level the latches and enables request goes to the 68000's
// lines. The 68000's acknowledge clears the latch of the interrupt the VDP
// drives at that moment, whatever level the processor took (it latched its
// level an instruction earlier): none when the enables withdrew it.
void vdp_update_interrupts();
void vdp_acknowledge_interrupt(int level);

// The memory port's timing (video/vdp_fifo.cpp), at the 68000's cpu68k_now:
// a data-port write queued in the FIFO (the 68000 waits while it is full),
// a data-port read (waits for the FIFO and a slot), and the DMA lengths in
// bytes written (a 68000 transfer holds the 68000 to its end; fill and copy
// run beside it). Returns the status bits 9 (FIFO empty), 8 (full) and 1 (DMA).
void vdp_fifo_write(bool vram);
void vdp_fifo_read();
void vdp_dma_memory_time(uint32_t slots);
void vdp_dma_fill_time(uint32_t bytes);
void vdp_dma_copy_time(uint32_t bytes);
uint16_t vdp_port_status(int32_t master);
// The master clock of the n-th (n >= 1) external access slot after `after`
// in the current modes: 16 or 18 a line in active display, 167 or 205 in
// blanking or with the display off.
int32_t vdp_slot_after(int32_t after, uint32_t n);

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

// The front end's choice of renderer: 1 draws the picture once at the end
// of each frame instead of line by line.
extern int whole_frame_render;

// Line renderer: draws `line` (0 to the frame's visible lines - 1) unless
// whole_frame_render is set; in double resolution it draws field line
// 2 * line + odd_frame into that row.
void vdp_render_line(int line);
// Whole-frame renderer: the frame at once into fb with the given row stride.
void vdp_render_frame(uint8_t* fb, int stride);
