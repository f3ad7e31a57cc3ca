// Host services for the front end: windows and their message queue, the
// asynchronous key state, message boxes, the millisecond clock and sleep.
// Three backends implement this header: platform/sdl (a real window on
// Linux), platform/win32 (a real window on Windows) and platform/headless (no
// display at all, virtual clock, keys set by tools). A program links one.
// Display, audio and the tone devices have headers of their own here.
#pragma once
#include <cstdint>

// Keys the emulator reads, by meaning rather than by host key code.
enum plat_key : int {
    PK_NONE = 0,
    PK_ESCAPE, PK_RETURN,
    PK_UP, PK_DOWN, PK_LEFT, PK_RIGHT,
    PK_KP8, PK_KP2, PK_KP4, PK_KP6,
    PK_A, PK_S, PK_D,
    PK_F1, PK_F2,
    PK_PLUS, PK_MINUS, PK_KP_PLUS, PK_KP_MINUS,
    // The rest of the keyboard, for keys the user assigns in the settings.
    PK_B, PK_C, PK_E, PK_F, PK_G, PK_H, PK_I, PK_J, PK_K, PK_L, PK_M,
    PK_N, PK_O, PK_P, PK_Q, PK_R, PK_T, PK_U, PK_V, PK_W, PK_X, PK_Y, PK_Z,
    PK_0, PK_1, PK_2, PK_3, PK_4, PK_5, PK_6, PK_7, PK_8, PK_9,
    PK_F3, PK_F4, PK_F5, PK_F6, PK_F7, PK_F8, PK_F9, PK_F10, PK_F11, PK_F12,
    PK_KP0, PK_KP1, PK_KP3, PK_KP5, PK_KP7, PK_KP9, PK_KP_MULTIPLY, PK_KP_DIVIDE, PK_KP_PERIOD,
    PK_TAB, PK_SPACE, PK_BACKSPACE, PK_INSERT, PK_DELETE, PK_HOME, PK_END, PK_PAGE_UP, PK_PAGE_DOWN,
    PK_LSHIFT, PK_RSHIFT, PK_LCTRL, PK_RCTRL, PK_LALT, PK_RALT,
    PK_COMMA, PK_PERIOD, PK_SLASH, PK_SEMICOLON, PK_APOSTROPHE, PK_LBRACKET, PK_RBRACKET, PK_BACKSLASH, PK_GRAVE,
    PK_COUNT
};

// Message kinds a window procedure receives.
enum plat_msg_type : int {
    PM_NONE = 0,
    PM_QUIT,        // wparam: exit code; never dispatched
    PM_KEYDOWN,     // wparam: plat_key; lparam bit 30 set when the key was already down (auto-repeat)
    PM_KEYUP,       // wparam: plat_key
    PM_SYSKEYDOWN,  // key with Alt held; wparam: plat_key
    PM_SYSKEYUP,
    PM_CLOSE,       // the user asked to close the window
    PM_PAINT,
    PM_SIZE,        // the window's inside size changed: wparam width, lparam height
    PM_GAMEPAD,     // a controller was plugged in (wparam 1) or out (0); lparam: its slot (gamepad.h)
    PM_DROPFILE,    // a file was dropped on the window: plat_dropped_file names it
    PM_FOCUS,       // the window got (wparam 1) or lost (0) the keyboard
    PM_OTHER,
};

struct plat_window;
using plat_window_proc = long (*)(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);

struct plat_msg {
    plat_window* window;
    int type;
    uintptr_t wparam;
    intptr_t lparam;
};

// Backend start and end. plat_init returns 0 on success.
int plat_init();
void plat_shutdown();
// Which backend this program was linked with: "sdl" or "headless".
const char* plat_backend_name();

// The calling thread's message queue (the main thread's also receives the
// window system's events). plat_peek_message removes one message without
// waiting; false when there is none.
bool plat_peek_message(plat_msg* out);
void plat_translate_message(const plat_msg* msg);
long plat_dispatch_message(const plat_msg* msg);
void plat_post_message(plat_window* window, int type, uintptr_t wparam, intptr_t lparam);
void plat_post_quit(int exit_code);

// The file last dropped on a window (PM_DROPFILE), as a UTF-8 path.
const char* plat_dropped_file();
// Headless backend only: posts PM_DROPFILE for path to the window.
void plat_headless_drop_file(plat_window* window, const char* path);

// Asynchronous key state: true while the key is down at the moment of the call.
bool plat_key_down(int key);

// A modal box with an OK button; returns when dismissed. Also writes
// "CAPTION: TEXT" to standard error, since there may be no display at all.
void plat_message_box(const char* caption, const char* text);

// Windows. Sizes are the inside (client area) sizes; a window may be
// resized by the user (PM_SIZE tells the new size). A full-screen window
// covers the screen at the desktop's mode and hides the pointer.
plat_window* plat_window_create(const char* caption, int width, int height, bool full_screen,
                                plat_window_proc proc);
// Gives a window (not a full-screen one) a new inside size.
void plat_window_set_size(plat_window* window, int width, int height);
void plat_window_destroy(plat_window* window);
void plat_window_set_title(plat_window* window, const char* title);
const char* plat_window_title(const plat_window* window);
void plat_window_size(const plat_window* window, int* width, int* height);
bool plat_window_is_full_screen(const plat_window* window);
long plat_default_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);
// Screen size for the full-screen form.
void plat_screen_size(int* width, int* height);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t plat_millis();
void plat_sleep(uint32_t ms);

// Headless backend only: tools and tests drive it through these.
void plat_headless_set_key(int key, bool down);
void plat_headless_advance_clock(uint32_t ms);
// The desktop's size plat_screen_size answers (640 x 480 at start).
void plat_headless_set_screen_size(int width, int height);
