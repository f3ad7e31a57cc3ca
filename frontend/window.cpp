// The main window: a 328 x 267 window or a full-screen popup, switched with
// Alt+Enter; its procedure, which turns key messages into pad 1's
// directions and Start; the polled letter keys for buttons A, B and C; and
// the window icon (resources/icon.bmp).
#include "frontend/window.h"
#include "frontend/bitmap.h"
#include "frontend/frontend.h"
#include "frontend/saves.h"
#include "machine/report.h"
#include "memory/io.h"
#include "platform/platform.h"
#include "present/present.h"

namespace {
constexpr int kWindowWidth = 328;
constexpr int kWindowHeight = 267;

// Pad 1's message-driven keys. Two keys may drive one field; the field
// follows whichever message came last.
struct key_field {
    int key;
    int32_t pad_record::*field;
};
constexpr key_field kMessageKeys[] = {
    {PK_UP, &pad_record::up},       {PK_KP8, &pad_record::up},
    {PK_DOWN, &pad_record::down},   {PK_KP2, &pad_record::down},
    {PK_LEFT, &pad_record::left},   {PK_KP4, &pad_record::left},
    {PK_RIGHT, &pad_record::right}, {PK_KP6, &pad_record::right},
    {PK_RETURN, &pad_record::start},
};

// Polled once per main-loop pass.
constexpr key_field kPolledKeys[] = {
    {PK_A, &pad_record::a}, {PK_S, &pad_record::b}, {PK_D, &pad_record::c},
};

int key_code(uintptr_t wparam) { return static_cast<int>(wparam & 0xFFFF); }

void set_message_key(uintptr_t wparam, int32_t value) {
    int key = key_code(wparam);
    for (const key_field& k : kMessageKeys)
        if (k.key == key) pad_state[0].*k.field = value;
}

void set_icon(plat_window* window) {
    plat_picture icon;
    int bits = 0;
    if (bitmap_load(resource_path("icon.bmp"), &icon, &bits)) plat_window_set_icon(window, icon);
}

// The presentation is released before the window goes and recreated after
// the new one exists.
void switch_full_screen(plat_window* window) {
    present_shutdown();
    plat_window_destroy(window);
    main_window = nullptr;
    full_screen = full_screen ? 0 : 1;
    if (main_window_create() == 0) {
        fatal_error("Unable to create the main window.");
        return;
    }
    if (!present_frames) return;
    present_init();
    convert_palette(1);   // the new display may have another pixel format
}
}  // namespace

int main_window_create() {
    int width = kWindowWidth, height = kWindowHeight;
    if (full_screen) plat_screen_size(&width, &height);
    main_window = plat_window_create("Velmora", width, height, full_screen != 0, main_window_proc);
    if (main_window == nullptr) return 0;
    set_icon(main_window);
    return 1;
}

long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
    case PM_KEYDOWN:
        if (saves_key(key_code(wparam), true)) return 0;
        set_message_key(wparam, 1);
        return 0;
    case PM_KEYUP:
        if (saves_key(key_code(wparam), false)) return 0;
        set_message_key(wparam, 0);
        return 0;
    case PM_SYSKEYUP:
        if (key_code(wparam) != PK_RETURN) break;
        switch_full_screen(window);
        return 0;
    case PM_CLOSE:
        plat_post_quit(0);
        return 0;
    case PM_PAINT:   // the presentation draws; paint is not answered by painting
    case PM_SIZE:
        return 0;
    default:
        break;
    }
    return plat_default_window_proc(window, msg, wparam, lparam);
}

void pad_buttons_sample() {
    for (const key_field& k : kPolledKeys) pad_state[0].*k.field = plat_key_down(k.key) ? 1 : 0;
}
