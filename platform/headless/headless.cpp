// Headless backend: no display and no devices. Windows are records only, the
// key state is set by the caller, message boxes go to standard error, and the
// clock is virtual: sleeping advances it at once, so runs are fast and repeat
// exactly.
#include "platform/gamepad.h"
#include "platform/internal.h"
#include <array>
#include <cstdio>

namespace {
// Indexed by plat_key. Index 0 (PK_NONE) and keys outside the range are refused by both the setter
// and plat_key_down, so entry 0 is never read or written.
std::array<bool, PK_COUNT> keys{};
// Starts at 0 and moves only through plat_sleep and plat_headless_advance_clock, wrapping at 2^32.
uint32_t virtual_ms = 0;
}

int plat_init() {
    plat_catch_end_requests();
    return 0;
}
// Pending messages are dropped, including a quit that has not been taken.
void plat_shutdown() { platq_clear(); }
const char* plat_backend_name() { return "headless"; }

bool plat_peek_message(plat_msg* out) { return platq_pop(out); }

bool plat_key_down(int key) { return key > 0 && key < PK_COUNT && keys[key]; }

void plat_headless_set_key(int key, bool down) {
    if (key > 0 && key < PK_COUNT) keys[key] = down;
}

void plat_headless_drop_file(plat_window* window, const char* path) {
    // The path is stored before posting, so plat_dropped_file names it by the time PM_DROPFILE is
    // popped.
    platq_set_dropped(path);
    plat_post_message(window, PM_DROPFILE, 0, 0);
}

void plat_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

plat_window* plat_window_create(const char* caption, int width, int height, bool full_screen,
                                plat_window_proc proc) {
    auto* w = new plat_window;
    w->title = caption;
    w->full_screen = full_screen;
    // A full-screen window ignores width and height and takes the size from
    // plat_headless_set_screen_size, which is 640 × 480 unless changed.
    if (full_screen) plat_screen_size(&w->width, &w->height);
    else { w->width = width; w->height = height; }
    w->proc = proc;
    return w;
}

void plat_window_destroy(plat_window* window) {
    // Queued messages for the window are dropped before the record is freed, so no message popped
    // later points at freed memory.
    platq_forget_window(window);
    delete window;
}

void plat_window_set_title(plat_window* window, const char* title) { window->title = title; }

void plat_window_set_size(plat_window* window, int width, int height) {
    // Null and full-screen windows keep their size.
    if (window == nullptr || window->full_screen) return;
    window->width = width;
    window->height = height;
}

namespace {
struct headless_gamepad {
    bool present = false;
    uint32_t buttons = 0;
};
headless_gamepad gamepads[kGamepadSlots];
}  // namespace

bool plat_gamepad_present(int slot) { return slot >= 0 && slot < kGamepadSlots && gamepads[slot].present; }
uint32_t plat_gamepad_buttons(int slot) { return plat_gamepad_present(slot) ? gamepads[slot].buttons : 0; }
const char* plat_gamepad_name(int slot) { return plat_gamepad_present(slot) ? "Headless controller" : ""; }

void plat_headless_set_gamepad(int slot, bool present, uint32_t buttons) {
    if (slot < 0 || slot >= kGamepadSlots) return;
    // An absent pad is stored with no buttons.
    gamepads[slot] = headless_gamepad{present, present ? buttons : 0};
}

namespace {
int screen_width = 640, screen_height = 480;
}

void plat_screen_size(int* width, int* height) {
    *width = screen_width;
    *height = screen_height;
}

void plat_headless_set_screen_size(int width, int height) {
    screen_width = width;
    screen_height = height;
}

uint32_t plat_millis() { return virtual_ms; }
// Returns at once. Example: with plat_millis at 100, plat_sleep(16) makes it 116.
void plat_sleep(uint32_t ms) { virtual_ms += ms; }
void plat_headless_advance_clock(uint32_t ms) { virtual_ms += ms; }
