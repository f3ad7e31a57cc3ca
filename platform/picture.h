// Pictures in windows: an 8-bit paletted picture copied to a window's
// top-left corner (the splash), the window icon, and the borderless popup
// that the splash lives in. The headless backend keeps a copy of what each
// window was given, for tests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct plat_window;
using plat_window_proc = long (*)(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);

struct plat_picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;          // width x height colour indices, top row first
    std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
};

// A visible popup without border or title, centred on the screen.
plat_window* plat_popup_create(int width, int height, plat_window_proc proc);
// Copies the picture to the window's top-left corner at its own size and shows it.
void plat_window_draw_picture(plat_window* window, const plat_picture& picture);
void plat_window_set_icon(plat_window* window, const plat_picture& picture);

// Headless backend only: what the window was last given (null when nothing).
const plat_picture* plat_headless_window_picture(const plat_window* window);
const plat_picture* plat_headless_window_icon(const plat_window* window);
