// The main window: a 328 x 267 window or a full-screen popup, and the window
// procedure that turns its messages into actions.
#include "frontend/window.h"
#include "frontend/frontend.h"
#include "platform/platform.h"

int main_window_create() {
    main_window = plat_window_create("Velmora", 328, 267, full_screen != 0, main_window_proc);
    return main_window != nullptr ? 1 : 0;
}

long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
    case PM_CLOSE:
        plat_post_quit(0);
        return 0;
    case PM_KEYDOWN:
    case PM_KEYUP:
    case PM_SYSKEYUP:
    case PM_PAINT:
    case PM_SIZE:
        return 0;
    default:
        return plat_default_window_proc(window, msg, wparam, lparam);
    }
}
