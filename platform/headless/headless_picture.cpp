// Headless pictures: the popup is a window record, and the picture and icon
// are kept in it so that tests can look at them.
#include "platform/internal.h"

plat_window* plat_popup_create(int width, int height, plat_window_proc proc) {
    auto* w = new plat_window;
    w->width = width;
    w->height = height;
    w->proc = proc;
    return w;
}

void plat_window_draw_picture(plat_window* window, const plat_picture& picture) {
    if (window != nullptr) window->picture = std::make_unique<plat_picture>(picture);
}

void plat_window_set_icon(plat_window* window, const plat_picture& picture) {
    if (window != nullptr) window->icon = std::make_unique<plat_picture>(picture);
}

const plat_picture* plat_headless_window_picture(const plat_window* window) {
    return window != nullptr ? window->picture.get() : nullptr;
}

const plat_picture* plat_headless_window_icon(const plat_window* window) {
    return window != nullptr ? window->icon.get() : nullptr;
}
