// SDL pictures: the paletted picture becomes an 8-bit surface with its
// palette, blitted onto the window's surface (the splash) or set as the
// window's icon.
#include "platform/internal.h"
#include <SDL.h>

namespace {
// An 8-bit surface over the picture's pixels with its palette; null on failure.
SDL_Surface* surface_of(const plat_picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(picture.pixels.data()), picture.width, picture.height, 8, picture.width,
        SDL_PIXELFORMAT_INDEX8);
    if (s == nullptr) return nullptr;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t c = picture.palette[i];
        colours[i] = SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
    }
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    return s;
}
}  // namespace

void plat_window_draw_picture(plat_window* window, const plat_picture& picture) {
    if (window == nullptr || window->native == nullptr) return;
    auto* sw = static_cast<SDL_Window*>(window->native);
    SDL_Surface* target = SDL_GetWindowSurface(sw);
    SDL_Surface* s = surface_of(picture);
    if (target != nullptr && s != nullptr) {
        SDL_Rect at{0, 0, picture.width, picture.height};
        SDL_BlitSurface(s, nullptr, target, &at);
        SDL_UpdateWindowSurface(sw);
    }
    if (s != nullptr) SDL_FreeSurface(s);
}

void plat_window_set_icon(plat_window* window, const plat_picture& picture) {
    if (window == nullptr || window->native == nullptr) return;
    if (SDL_Surface* s = surface_of(picture)) {
        SDL_SetWindowIcon(static_cast<SDL_Window*>(window->native), s);
        SDL_FreeSurface(s);
    }
}

const plat_picture* plat_headless_window_picture(const plat_window*) { return nullptr; }
const plat_picture* plat_headless_window_icon(const plat_window*) { return nullptr; }
