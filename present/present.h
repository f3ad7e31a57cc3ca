// Presentation: the colour table built from CRAM, the copy of each shown
// frame into the display's back surface and its blit to the window, frame
// skip, and the display error report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct machine_frame;

extern int display_bits;              // 15, 16, 24 or 32; anything else draws nothing
extern uint32_t colour_table[256];    // 0-63 normal, 64-127 highlight, 128-191 shadow

// 1 on success, 0 on failure (after the error report).
int present_init();
void present_shutdown();
// After each frame: frame skip, then the picture.
void frame_end_present(const machine_frame& frame);
// The frame's picture in the colours of a 32-bit display (0x00RRGGBB), for
// screenshots; needs no display.
void present_frame_pixels(const machine_frame& frame, std::vector<uint32_t>* pixels);

void convert_palette(int force);
// The frame's first `height` rows (at most kFrameRows) into the back surface.
void copy_frame(const uint8_t* fb, int width, int height);
void RenderFrame(const machine_frame& frame);
uint8_t* lock_back_surface();
void unlock_back_surface();
// Shows the text for the last display result and posts the quit message.
void report_display_error(const char* label);
// The report's text for a result code (into out, at most size bytes).
void format_display_error(char* out, size_t size, const char* label, uint32_t result);
