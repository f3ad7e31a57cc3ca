// Presentation: the colour table built from CRAM, the copy of each shown
// frame into the display's back surface and its blit to the window (placed
// by the layout below), frame skip, and the display error report.
#pragma once
#include "video/vdp.h"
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

// Where pictures go. The picture's area at scale 1 is 320 x 224 with the
// console's square pixels (320 x 240 on a 50 Hz console), or 320 x 240 at a
// television's 4:3. Every picture fills the area's width (256-pixel ones are
// widened); double-resolution pictures take the height of one field.
struct present_rect {
    int x, y, w, h;
};
struct present_shape {
    bool tv_aspect;         // 4:3 instead of square pixels
    bool integer_scaling;   // whole multiples of the area only (when one fits)
    bool pal;               // a 50 Hz console: 240 lines in the area
};
void present_area_size(const present_shape& shape, int* width, int* height);
// The rectangle of an output of out_w x out_h that a picture of pic_w x pic_h
// is shown in: the area as large as fits (a whole multiple of it when
// integer scaling asks and one fits), centred, and the picture in it.
present_rect present_layout(const present_shape& shape, int out_w, int out_h, int pic_w, int pic_h);
// The window's inside size for a scale (1-8; 0: the largest up to 3 that a
// desktop of screen_w x screen_h has room for).
void present_window_size(const present_shape& shape, int scale, int screen_w, int screen_h, int* width,
                         int* height);
// The shape the settings and the console model ask for now.
present_shape present_current_shape();

// Shows the last frame again (while paused, so a message can be seen on it).
void present_repeat_last();

void convert_palette(int force);
// The frame's first `height` rows (at most kFrameRows) into the back surface,
// in the colours of cram (null: the machine's own CRAM).
void copy_frame(const uint8_t* fb, int width, int height, const uint8_t* cram = nullptr);
void RenderFrame(const machine_frame& frame);
uint8_t* lock_back_surface();
void unlock_back_surface();
// Shows the text for the last display result and posts the quit message.
void report_display_error(const char* label);
// The report's text for a result code (into out, at most size bytes).
void format_display_error(char* out, size_t size, const char* label, uint32_t result);
