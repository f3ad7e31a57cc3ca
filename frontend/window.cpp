// The main window: a resizable window sized as a whole multiple of the
// picture, or a full-screen window, switched with Alt+Enter; its procedure,
// which turns key messages into the pads' buttons (frontend/input.cpp) and
// the player's keys; and the window icon (resources/icon.bmp).
#include "frontend/window.h"
#include "frontend/pictures.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/player_extras.h"
#include "frontend/saves.h"
#include "frontend/settings.h"
#include "base/report.h"
#include "platform/gamepad.h"
#include "platform/platform.h"
#include "present/osd.h"
#include "present/present.h"
#include "video/vdp.h"
#include <cstdio>

bool paused = false;
bool fast_forward = false;
bool quit_key = false;
bool reset_request = false;
bool screenshot_request = false;
bool main_window_fitted = false;

namespace {
// Enter went down with Alt held: its release switches the form, whether or
// not Alt is still down by then.
bool alt_enter_down = false;

int key_code(uintptr_t wparam) { return static_cast<int>(wparam & 0xFFFF); }
bool is_repeat(intptr_t lparam) { return (lparam & (intptr_t{1} << 30)) != 0; }

void set_icon(plat_window* window) { plat_window_set_icon(window, builtin_picture_copy(builtin_icon)); }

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

// 0 and 1 both show every frame: the steps go 0, 2, 3, ... so that every
// press changes what is seen.
constexpr int kMostFrameSkip = 60;

void show_frame_skip() {
    char text[64];
    if (frame_skip <= 1) std::snprintf(text, sizeof text, "Frame skip off: every frame shown");
    else std::snprintf(text, sizeof text, "Frame skip %d: 1 frame in %d shown", frame_skip, frame_skip);
    osd_show(text);
}

void set_renderer(int whole_frame) {
    whole_frame_render = whole_frame;
    osd_show(whole_frame ? "Whole-frame renderer: mid-frame effects are not drawn"
                         : "Line renderer: mid-frame effects are drawn");
}

// The player's keys, once per press (auto-repeat does nothing).
bool player_key_down(int key) {
    switch (key) {
    case PK_ESCAPE: quit_key = true; return true;
    case PK_F1: set_renderer(1); return true;
    case PK_F2: set_renderer(0); return true;
    case PK_PLUS:
    case PK_KP_PLUS:
        frame_skip = frame_skip <= 1 ? 2 : frame_skip < kMostFrameSkip ? frame_skip + 1 : frame_skip;
        show_frame_skip();
        return true;
    case PK_MINUS:
    case PK_KP_MINUS:
        frame_skip = frame_skip <= 2 ? 0 : frame_skip - 1;
        show_frame_skip();
        return true;
    case PK_P: paused = !paused; return true;
    case PK_F12: reset_request = true; return true;
    case PK_F9: screenshot_request = true; return true;
    case PK_TAB: fast_forward = true; return true;
    default: return extras_key_down(key);
    }
}

// The settings' scale, reduced to the largest whose window the desktop has
// room for (with the same room left for panels and the frame as the
// automatic choice); a reduction is told once for each result, when asked
// (the first window is made before the cartridge sets the picture's shape).
int fitting_scale(int screen_w, int screen_h, bool tell) {
    static int told = -1;
    const int wanted = settings.scale;
    if (wanted <= 0) return wanted;
    int area_w = 0, area_h = 0;
    present_area_size(present_current_shape(), &area_w, &area_h);
    int scale = wanted;
    while (scale > 1 && (area_w * scale > screen_w * 9 / 10 || area_h * scale > screen_h * 85 / 100)) --scale;
    if (tell && scale != wanted && scale != told) {
        char text[96];
        std::snprintf(text, sizeof text, "Scale %d does not fit the %dx%d desktop; using %d", wanted, screen_w,
                      screen_h, scale);
        std::fprintf(stderr, "velmora: %s\n", text);
        osd_queue(text);
        told = scale;
    }
    return scale;
}

void gamepad_message(bool added, int slot) {
    char text[64];
    if (added) std::snprintf(text, sizeof text, "Controller %d: %s", slot + 1, plat_gamepad_name(slot));
    else std::snprintf(text, sizeof text, "Controller %d unplugged", slot + 1);
    osd_show(text);
}
}  // namespace

int main_window_create() {
    int width = 0, height = 0, screen_w = 0, screen_h = 0;
    plat_screen_size(&screen_w, &screen_h);
    if (full_screen) {
        width = screen_w;
        height = screen_h;
    } else {
        present_window_size(present_current_shape(), fitting_scale(screen_w, screen_h, main_window_fitted), screen_w,
                            screen_h, &width, &height);
    }
    main_window = plat_window_create("Velmora", width, height, full_screen != 0, main_window_proc);
    if (main_window == nullptr) return 0;
    set_icon(main_window);
    return 1;
}

void main_window_fit() {
    main_window_fitted = true;
    if (main_window == nullptr || full_screen) return;
    int width = 0, height = 0, screen_w = 0, screen_h = 0;
    plat_screen_size(&screen_w, &screen_h);
    present_window_size(present_current_shape(), fitting_scale(screen_w, screen_h, true), screen_w, screen_h, &width,
                        &height);
    plat_window_set_size(main_window, width, height);
}

long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam) {
    const int key = key_code(wparam);
    switch (msg) {
    case PM_KEYDOWN:
    {
        if (extras_list_key(key, is_repeat(lparam))) return 0;
        // A key bound to a pad plays; the others may be a player's key or a
        // save key.
        const bool pad = input_key(key, true);
        const bool player = !is_repeat(lparam) && player_key_down(key);
        if (!pad && !player) saves_key(key, true);
        return 0;
    }
    case PM_KEYUP:
        input_key(key, false);
        saves_key(key, false);
        if (key == PK_TAB) fast_forward = false;
        if (key == PK_RETURN && alt_enter_down) {
            alt_enter_down = false;
            switch_full_screen(window);
        }
        return 0;
    case PM_SYSKEYDOWN:
        if (key == PK_RETURN) alt_enter_down = true;
        return 0;
    case PM_SYSKEYUP:
        input_key(key, false);   // a key pressed before Alt is released with it
        if (key == PK_TAB) fast_forward = false;
        if (key != PK_RETURN) break;
        alt_enter_down = false;
        switch_full_screen(window);
        return 0;
    case PM_GAMEPAD:
        gamepad_message(wparam != 0, static_cast<int>(lparam));
        return 0;
    case PM_DROPFILE:
        extras_drop(plat_dropped_file());
        return 0;
    case PM_FOCUS:
        extras_focus(wparam != 0);
        break;   // the host's own handling of focus goes on
    case PM_CLOSE:
        plat_post_quit(0);
        return 0;
    case PM_PAINT:   // the presentation draws; paint is not answered by painting
    case PM_SIZE:    // the next picture is laid out for the new size
        return 0;
    default:
        break;
    }
    return plat_default_window_proc(window, msg, wparam, lparam);
}
