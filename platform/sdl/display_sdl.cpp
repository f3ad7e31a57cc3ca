// SDL display: the primary is the window's renderer, the back surface a
// memory buffer uploaded into a streaming texture of the same pixel depth
// at every blit, stretched into the rectangle the presentation gives, sharp
// or smoothed. Each shown picture waits for its time on the audio clock (or
// the next tick of the console's frame rate without sound), so the game runs at its own speed;
// frames that are not shown (frame skip) do not wait, and nothing waits
// while pacing is off (fast-forward).
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/internal.h"
#include <SDL.h>
#include <vector>

struct plat_display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool full_screen = false;
    int bits = 0;
    int bytes_per_pixel = 0;
    int back_width = 0;
    int back_height = 0;
    bool locked = false;
    bool smooth = false;
    bool vsync = true;
    std::vector<uint8_t> back;
};

namespace {
uint32_t frames_shown = 0;
uint64_t next_tick = 0;   // performance-counter time of the next frame's tick
double frame_hz = 60.0;
bool paced = true;
plat_display* current = nullptr;   // for the pacing switch, which has no display argument

void apply_vsync(plat_display* d) {
    if (d != nullptr && d->renderer != nullptr) SDL_RenderSetVSync(d->renderer, d->vsync && paced ? 1 : 0);
}

// Depth of the window's pixels as the layer stores them: a format with four
// bytes per pixel counts as 32 bits whatever its significant bits.
void window_depth(SDL_Window* window, int* bits, int* bytes) {
    Uint32 format = SDL_GetWindowPixelFormat(window);
    *bytes = SDL_BYTESPERPIXEL(format);
    *bits = *bytes == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
    if (*bits == 0) {
        *bits = 32;
        *bytes = 4;
    }
}

Uint32 texture_format(int bits) {
    switch (bits) {
    case 15: return SDL_PIXELFORMAT_RGB555;
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;   // bytes in memory: blue, green, red
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

void wait_for_tick() {
    if (stream_pace()) {   // while sound plays, the audio clock paces the frames
        next_tick = 0;
        return;
    }
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = static_cast<uint64_t>(static_cast<double>(freq) / frame_hz);
    uint64_t now = SDL_GetPerformanceCounter();
    if (next_tick == 0 || now > next_tick + period) next_tick = now;   // late by a frame: start afresh
    while (now < next_tick) {
        uint64_t left_ms = (next_tick - now) * 1000 / freq;
        SDL_Delay(left_ms > 1 ? static_cast<Uint32>(left_ms - 1) : 0);
        now = SDL_GetPerformanceCounter();
    }
    next_tick += period;
}
}  // namespace

void plat_display_headless_fail(const char*, uint32_t) {}

uint32_t plat_display_create(plat_display** out) {
    *out = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return DISPLAY_ERR_NOHARDWARE;
    *out = new plat_display;
    return DISPLAY_OK;
}

uint32_t plat_display_set_cooperative_level(plat_display* d, plat_window* window, bool full_screen) {
    if (d == nullptr || window == nullptr || window->native == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    d->window = static_cast<SDL_Window*>(window->native);
    d->full_screen = full_screen;
    return DISPLAY_OK;
}

uint32_t plat_display_create_primary(plat_display* d) {
    if (d == nullptr || d->window == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_ACCELERATED);
    if (d->renderer == nullptr) d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_SOFTWARE);
    if (d->renderer == nullptr) return DISPLAY_ERR_GENERIC;
    window_depth(d->window, &d->bits, &d->bytes_per_pixel);
    current = d;
    apply_vsync(d);
    return DISPLAY_OK;
}

uint32_t plat_display_create_back(plat_display* d, int width, int height) {
    if (d == nullptr || d->renderer == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    int bytes = d->bits == 24 ? 3 : d->bits == 32 ? 4 : 2;
    d->texture = SDL_CreateTexture(d->renderer, texture_format(d->bits), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (d->texture == nullptr) return DISPLAY_ERR_OUTOFMEMORY;
    SDL_SetTextureScaleMode(d->texture, d->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    d->back_width = width;
    d->back_height = height;
    d->bytes_per_pixel = bytes;
    d->back.assign(static_cast<size_t>(width) * height * bytes, 0);
    return DISPLAY_OK;
}

uint32_t plat_display_create_clipper(plat_display* d, plat_window*) {
    // The renderer draws only inside its window: nothing more to bind.
    return d == nullptr ? DISPLAY_ERR_INVALIDOBJECT : DISPLAY_OK;
}

uint32_t plat_display_primary_bits(plat_display* d, int* bits) {
    *bits = 0;
    if (d == nullptr || d->renderer == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    *bits = d->bits;
    return DISPLAY_OK;
}

uint32_t plat_display_green_mask(plat_display* d, uint32_t* mask) {
    *mask = 0;
    if (d == nullptr || d->renderer == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    Uint32 r, g, b, a;
    int bpp;
    if (!SDL_PixelFormatEnumToMasks(texture_format(d->bits), &bpp, &r, &g, &b, &a)) return DISPLAY_ERR_GENERIC;
    *mask = g;
    return DISPLAY_OK;
}

uint32_t plat_display_lock_back(plat_display* d, uint8_t** pixels, int* pitch) {
    *pixels = nullptr;
    if (d == nullptr || d->back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->locked) return DISPLAY_ERR_SURFACEBUSY;
    d->locked = true;
    *pixels = d->back.data();
    *pitch = d->back_width * d->bytes_per_pixel;
    return DISPLAY_OK;
}

uint32_t plat_display_unlock_back(plat_display* d) {
    if (d == nullptr || d->back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
    if (!d->locked) return DISPLAY_ERR_NOTLOCKED;
    d->locked = false;
    return DISPLAY_OK;
}

uint32_t plat_display_blit(plat_display* d, int src_w, int src_h, int dst_x, int dst_y, int dst_w, int dst_h) {
    if (d == nullptr || d->texture == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (src_w <= 0 || src_h <= 0 || src_w > d->back_width || src_h > d->back_height) return DISPLAY_ERR_INVALIDRECT;
    SDL_Rect src{0, 0, src_w, src_h};
    SDL_Rect dst{dst_x, dst_y, dst_w, dst_h};
    if (SDL_UpdateTexture(d->texture, &src, d->back.data(), d->back_width * d->bytes_per_pixel) != 0)
        return DISPLAY_ERR_SURFACELOST;
    SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
    SDL_RenderClear(d->renderer);
    if (SDL_RenderCopy(d->renderer, d->texture, &src, &dst) != 0) return DISPLAY_ERR_GENERIC;
    if (paced) wait_for_tick();
    SDL_RenderPresent(d->renderer);
    frames_shown += 1;
    return DISPLAY_OK;
}

void plat_display_restore_mode(plat_display*) {}

void plat_display_set_smoothing(plat_display* d, bool smooth) {
    if (d == nullptr) return;
    d->smooth = smooth;
    if (d->texture != nullptr)
        SDL_SetTextureScaleMode(d->texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void plat_display_set_vsync(plat_display* d, bool on) {
    if (d == nullptr) return;
    d->vsync = on;
    apply_vsync(d);
}

void plat_display_set_frame_rate(double hz) {
    if (hz < 1 || hz > 1000) return;
    frame_hz = hz;
    next_tick = 0;
}

void plat_display_set_paced(bool on) {
    paced = on;
    next_tick = 0;
    apply_vsync(current);
}

void plat_display_release(plat_display* d) {
    if (d == nullptr) return;
    if (current == d) current = nullptr;
    if (d->texture) SDL_DestroyTexture(d->texture);
    if (d->renderer) SDL_DestroyRenderer(d->renderer);
    delete d;
}

uint32_t plat_display_frames_shown() { return frames_shown; }

bool plat_display_last_frame(const uint32_t**, int*, int*) { return false; }
