// The display layer that presentation draws through: a display object bound
// to the main window, a primary (visible) surface, a 320 x 240 back surface
// that is locked, written and blitted once per presented frame. Every call
// answers with a result code: 0 for success, else one of the codes below,
// which the presentation's error report turns into text. Three backends: SDL
// (a streaming texture in the window, paced to the console's frame rate), Win32
// (DirectDraw with a GDI fallback, paced the same) and headless (in-memory
// surfaces, never waits).
#pragma once
#include <cstdint>

struct plat_window;
struct plat_display;

enum : uint32_t {
    DISPLAY_OK = 0,
    DISPLAY_ERR_GENERIC = 0x80004005,
    DISPLAY_ERR_OUTOFMEMORY = 0x8007000E,
    DISPLAY_ERR_INVALIDPARAMS = 0x80070057,
    DISPLAY_ERR_INVALIDCAPS = 0x88760064,
    DISPLAY_ERR_INVALIDOBJECT = 0x88760082,
    DISPLAY_ERR_INVALIDRECT = 0x88760096,
    DISPLAY_ERR_SURFACEBUSY = 0x887601AE,
    DISPLAY_ERR_SURFACELOST = 0x887601C2,
    DISPLAY_ERR_WASSTILLDRAWING = 0x8876021C,
    DISPLAY_ERR_INVALIDGUID = 0x88760231,
    DISPLAY_ERR_ALREADYCREATED = 0x88760232,
    DISPLAY_ERR_NOHARDWARE = 0x88760233,
    DISPLAY_ERR_NOTLOCKED = 0x88760248,
};

// The display object (on the default device).
uint32_t plat_display_create(plat_display** out);
// Binds the display to the window: full screen (exclusive) or windowed.
uint32_t plat_display_set_cooperative_level(plat_display* d, plat_window* window, bool full_screen);
uint32_t plat_display_create_primary(plat_display* d);
uint32_t plat_display_create_back(plat_display* d, int width, int height);
// Windowed only: clip the primary to the window.
uint32_t plat_display_create_clipper(plat_display* d, plat_window* window);
// Locks and unlocks the primary to read its bits per pixel; the green mask
// tells 15-bit from 16-bit.
uint32_t plat_display_primary_bits(plat_display* d, int* bits_per_pixel);
uint32_t plat_display_green_mask(plat_display* d, uint32_t* mask);
// The back surface's pixels and row pitch in bytes.
uint32_t plat_display_lock_back(plat_display* d, uint8_t** pixels, int* pitch);
uint32_t plat_display_unlock_back(plat_display* d);
// Copies the back surface's rectangle (0, 0, src_w, src_h) to the primary at
// (dst_x, dst_y) of the window's inside, stretched to dst_w x dst_h, with the
// rest of the window black, and shows it. A blit waits for the next frame's
// time (the audio clock or the frame rate's tick) unless pacing is off.
uint32_t plat_display_blit(plat_display* d, int src_w, int src_h, int dst_x, int dst_y, int dst_w, int dst_h);
// How a stretched picture is filtered: sharp (nearest pixel, the default) or
// smooth (linear).
void plat_display_set_smoothing(plat_display* d, bool smooth);
// Presents in step with the display's refresh (on by default).
void plat_display_set_vsync(plat_display* d, bool on);
// The tick a blit waits for while no sound paces the frames: the console's
// frame rate (59.92 Hz or 49.70 Hz); 60 until set. Rates outside 1-1000 are
// ignored.
void plat_display_set_frame_rate(double hz);
// Off: blits neither wait for the frame's time nor for the refresh (running
// as fast as possible); on again: both as before. On at start.
void plat_display_set_paced(bool paced);
void plat_display_restore_mode(plat_display* d);
// Releases the surfaces and the object.
void plat_display_release(plat_display* d);

// Pictures shown so far, and the last one as 0x00RRGGBB (headless backend;
// the SDL backend keeps no copy and answers false).
uint32_t plat_display_frames_shown();
bool plat_display_last_frame(const uint32_t** pixels, int* width, int* height);

// Headless backend only: makes the next call of the named operation
// ("create", "lock_back", "blit", ...) answer the code (tests of the error path).
void plat_display_headless_fail(const char* operation, uint32_t code);
