// The splash window: a borderless popup centred on the screen showing the
// program's picture (resources/splash.bmp, 640 x 439, 8 bits per pixel with
// its own colour table) while start-up runs.
#include "frontend/bitmap.h"
#include "frontend/frontend.h"
#include "frontend/window.h"
#include "platform/platform.h"

namespace {
constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 439;

// Loads the picture afresh at every paint, as the window needs it only briefly.
void splash_paint(plat_window* window) {
    plat_picture picture;
    int bits = 0;
    if (!resource_load("splash.bmp", &picture, &bits)) return;
    // Deeper pictures arrive already mapped onto the halftone palette.
    plat_window_draw_picture(window, picture);
}
}  // namespace

long splash_proc(plat_window* window, int msg, uintptr_t, intptr_t) {
    if (msg == PM_PAINT) splash_paint(window);
    return 0;
}

void splash_create() {
    splash_window = plat_popup_create(kSplashWidth, kSplashHeight, splash_proc);
    // Painted at once: start-up runs no message loop while the splash is up.
    if (splash_window != nullptr) splash_proc(splash_window, PM_PAINT, 0, 0);
}

void splash_destroy() {
    if (splash_window == nullptr) return;
    plat_window_destroy(splash_window);
    splash_window = nullptr;
}
