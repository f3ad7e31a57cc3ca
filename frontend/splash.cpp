// The splash window: a borderless popup centred on the screen showing the
// program's picture (builtin_splash, 640 x 439, 8 bits per pixel with its
// own colour table) while start-up runs.
#include "frontend/pictures.h"
#include "frontend/frontend.h"
#include "frontend/window.h"
#include "platform/platform.h"

namespace {
// Copies the picture afresh at every paint, as the window needs it only briefly.
void splash_paint(plat_window* window) { plat_window_draw_picture(window, builtin_picture_copy(builtin_splash)); }
}  // namespace

long splash_proc(plat_window* window, int msg, uintptr_t, intptr_t) {
    if (msg == PM_PAINT) splash_paint(window);
    return 0;
}

void splash_create() {
    splash_window = plat_popup_create(builtin_splash.width, builtin_splash.height, splash_proc);
    // Painted at once: start-up runs no message loop while the splash is up.
    if (splash_window != nullptr) splash_proc(splash_window, PM_PAINT, 0, 0);
}

void splash_destroy() {
    if (splash_window == nullptr) return;
    plat_window_destroy(splash_window);
    splash_window = nullptr;
}
