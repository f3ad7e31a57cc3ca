// Presentation through the display layer of platform/display.h: palette
// conversion of changed CRAM entries into host pixels at the console's output
// levels, the copy of the frame's rows (224, 240, or 448/480 in double
// resolution) into the back surface, the blit into the rectangle the layout
// gives for the window's size (a window or the full screen alike), and frame
// skip.
#include "present/present.h"
#include "frontend/frontend.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/colours.h"
#include "present/menu.h"
#include "present/osd.h"
#include "present/scanlines.h"
#include "video/vdp.h"
#include <cstdio>
#include <algorithm>
#include <cstring>

int display_bits = 0;
uint32_t colour_table[256];

namespace {
plat_display* display = nullptr;
bool surfaces = false;
bool display_full_screen = false;
uint32_t last_result = DISPLAY_OK;
int back_pitch = 0;
int back_rows = 0;

constexpr int kBackWidth = 320;
constexpr int kBackHeight = kFrameRows;   // room for both fields of double resolution
// Attempts at locking a back surface that answers busy or lost before the
// frame is given up with the lock's error report.
constexpr int kLockAttempts = 1000;
}  // namespace

void format_display_error(char* out, size_t size, const char* label, uint32_t result) {
    const char* text = nullptr;
    switch (result) {
    case DISPLAY_ERR_GENERIC: text = "%s - DirectDraw Generic Error!\r\n"; break;
    case DISPLAY_ERR_OUTOFMEMORY: text = "%s - Out Of Memory!\r\n"; break;
    case DISPLAY_ERR_INVALIDPARAMS: text = "%s - Invalid Parameters!\r\n"; break;
    case DISPLAY_ERR_INVALIDCAPS: text = "%s - Invalid Caps Struct!\r\n"; break;
    case DISPLAY_ERR_INVALIDOBJECT: text = "%s - Invalid Object!\r\n"; break;
    case DISPLAY_ERR_INVALIDRECT: text = "%s - Invalid Rect!\r\n"; break;
    case DISPLAY_ERR_SURFACEBUSY: text = "%s - Surface is busy!\r\n"; break;
    case DISPLAY_ERR_SURFACELOST: text = "%s - Surface Lost!\r\n"; break;
    case DISPLAY_ERR_INVALIDGUID: text = "%s - Invalid DirectDraw GUID!\r\n"; break;
    case DISPLAY_ERR_ALREADYCREATED: text = "%s - DirectDraw Already Created!\r\n"; break;
    case DISPLAY_ERR_NOHARDWARE: text = "%s - No DirectDraw Hardware!\r\n"; break;
    case DISPLAY_ERR_NOTLOCKED: text = "%s - Surface not locked!\r\n"; break;
    default:
        std::snprintf(out, size, "%s - DirectDraw Error Code Unknown [%u]\r\n", label, result & 0xFFFF);
        return;
    }
    std::snprintf(out, size, text, label);
}

void report_display_error(const char* label) {
    if (display) plat_display_restore_mode(display);
    char text[500];
    format_display_error(text, sizeof text, label, last_result);
    if (display) plat_display_restore_mode(display);
    plat_message_box("Velmora", text);
    plat_post_quit(0);
}

int present_init() {
    display_full_screen = full_screen != 0;
    last_result = plat_display_create(&display);
    if (last_result != DISPLAY_OK) {
        report_display_error("DIRECTX()->DirectDrawCreate()");
        display = nullptr;
        return 0;
    }
    last_result = plat_display_set_cooperative_level(display, main_window, display_full_screen);
    if (last_result != DISPLAY_OK) {
        report_display_error("DIRECTX()->SetCooperativeLevel()");
        plat_display_release(display);
        display = nullptr;
        return 0;
    }
    // Full screen keeps the desktop's mode: the layout centres the picture in it.
    last_result = plat_display_create_primary(display);
    back_rows = settings.scanlines ? kScanlineRows : kBackHeight;
    if (last_result == DISPLAY_OK) last_result = plat_display_create_back(display, kBackWidth, back_rows);
    if (last_result != DISPLAY_OK) {
        report_display_error("CreateSurface1.1");
        return 0;
    }
    surfaces = true;
    plat_display_set_smoothing(display, settings.smoothing);
    plat_display_set_vsync(display, settings.vsync);
    if (!display_full_screen) {
        last_result = plat_display_create_clipper(display, main_window);
        if (last_result != DISPLAY_OK) {
            report_display_error("DIRECTX()->CreateClipper()");
            return 0;
        }
    }
    int bits = 0;
    do {
        last_result = plat_display_primary_bits(display, &bits);
    } while (last_result == DISPLAY_ERR_WASSTILLDRAWING);
    display_bits = last_result == DISPLAY_OK ? bits : 0;
    uint32_t green = 0;
    if (plat_display_green_mask(display, &green) == DISPLAY_OK && display_bits == 16 && green == 0x3E0)
        display_bits = 15;
    return 1;
}

void present_shutdown() {
    if (display == nullptr) return;
    if (surfaces && display_full_screen) plat_display_restore_mode(display);
    plat_display_release(display);
    display = nullptr;
    surfaces = false;
}

namespace {
// colour_table holds colours of another record than the machine's (a frame
// run ahead): the next conversion from the machine's CRAM does them all.
bool colours_foreign = false;

void convert_foreign_palette(const uint8_t* cram) {
    for (int i = 0; i < 64; ++i) {
        uint32_t normal, highlight, shadow;
        if (!colour_forms(display_bits, cram[2 * i], cram[2 * i + 1], &normal, &highlight, &shadow)) continue;
        colour_table[i] = normal;
        colour_table[64 + i] = highlight;
        colour_table[128 + i] = shadow;
    }
    colours_foreign = true;
}
}  // namespace

void convert_palette(int force) {
    vdp_state_t& v = vdp_state;
    if (colours_foreign) force = 1;
    colours_foreign = false;
    for (int i = 0; i < 64; ++i) {
        if (!force && !v.cram_dirty[i]) continue;
        v.cram_dirty[i] = 0;
        uint32_t normal, highlight, shadow;
        if (!colour_forms(display_bits, v.cram[2 * i], v.cram[2 * i + 1], &normal, &highlight, &shadow)) continue;
        colour_table[i] = normal;
        colour_table[64 + i] = highlight;
        colour_table[128 + i] = shadow;
    }
}

uint8_t* lock_back_surface() {
    uint8_t* pixels = nullptr;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        last_result = plat_display_lock_back(display, &pixels, &back_pitch);
        if (last_result == DISPLAY_OK) return pixels;
        if (attempt > 0 && (last_result == DISPLAY_ERR_OUTOFMEMORY || last_result == DISPLAY_ERR_INVALIDOBJECT ||
                            last_result == DISPLAY_ERR_INVALIDPARAMS))
            break;
    }
    report_display_error("DIRECTX::Lock()");
    return nullptr;
}

void unlock_back_surface() {
    last_result = plat_display_unlock_back(display);
    if (last_result != DISPLAY_OK) report_display_error("DIRECTX::UnLock()");
}

namespace {
// The rows each picture row takes in the back surface (scanlines; else 1).
int scanline_factor = 1;

template <typename Store>
void copy_rows(const uint8_t* fb, uint8_t* dst, int width, int height, Store store) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = fb + y * kFrameWidth;
        uint8_t* out = dst + y * back_pitch;
        for (int x = 0; x < width; ++x) store(out, x, colour_table[src[x]]);
    }
}
}  // namespace

void copy_frame(const uint8_t* fb, int width, int height, const uint8_t* cram) {
    if (height > kBackHeight) height = kBackHeight;
    if (cram != nullptr && cram != vdp_state.cram) convert_foreign_palette(cram);
    else convert_palette(0);
    uint8_t* dst = lock_back_surface();
    if (dst == nullptr) return;
    switch (display_bits) {
    case 15: case 16:
        copy_rows(fb, dst, width, height, [](uint8_t* out, int x, uint32_t c) {
            uint16_t p = static_cast<uint16_t>(c);
            std::memcpy(out + 2 * x, &p, 2);
        });
        break;
    case 24:
        copy_rows(fb, dst, width, height, [](uint8_t* out, int x, uint32_t c) {
            out[3 * x] = static_cast<uint8_t>(c);
            out[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        });
        break;
    case 32:
        // The common case, once a frame: a plain loop the compiler keeps
        // to a load, a look-up and a store a pixel.
        for (int y = 0; y < height; ++y) {
            const uint8_t* __restrict src = fb + y * kFrameWidth;
            uint32_t* __restrict out = reinterpret_cast<uint32_t*>(dst + y * back_pitch);
            const uint32_t* __restrict table = colour_table;
            int x = 0;
            for (; x + 8 <= width; x += 8)
                for (int k = 0; k < 8; ++k) out[x + k] = table[src[x + k]];
            for (; x < width; ++x) out[x] = table[src[x]];
        }
        break;
    default:
        break;
    }
    osd_draw(dst, back_pitch, width, height, display_bits, plat_millis());
    menu_draw(dst, back_pitch, width, height, display_bits);
    scanlines_expand(dst, back_pitch, width, height, display_bits, scanline_factor);
    unlock_back_surface();
}

void present_area_size(const present_shape& shape, int* width, int* height) {
    *width = 320;
    *height = shape.tv_aspect || shape.pal ? 240 : 224;
}

present_rect present_layout(const present_shape& shape, int out_w, int out_h, int pic_w, int pic_h) {
    (void)pic_w;   // every width fills the area's
    int area_w, area_h;
    present_area_size(shape, &area_w, &area_h);
    if (out_w < 1) out_w = 1;
    if (out_h < 1) out_h = 1;
    int aw, ah;
    const int whole = std::min(out_w / area_w, out_h / area_h);
    if (shape.integer_scaling && whole >= 1) {
        aw = area_w * whole;
        ah = area_h * whole;
    } else if (static_cast<int64_t>(out_w) * area_h <= static_cast<int64_t>(out_h) * area_w) {
        aw = out_w;
        ah = static_cast<int>(static_cast<int64_t>(out_w) * area_h / area_w);
    } else {
        ah = out_h;
        aw = static_cast<int>(static_cast<int64_t>(out_h) * area_w / area_h);
    }
    // Lines of one field; at 4:3 they fill the area, with square pixels they
    // keep their size (224 lines in a 50 Hz area leave bands above and below).
    const int lines = pic_h > 240 ? pic_h / 2 : pic_h;
    int ph = ah;
    if (!shape.tv_aspect && lines > 0 && lines < area_h) ph = ah * lines / area_h;
    return present_rect{(out_w - aw) / 2, (out_h - ah) / 2 + (ah - ph) / 2, aw, ph};
}

void present_window_size(const present_shape& shape, int scale, int screen_w, int screen_h, int* width,
                         int* height) {
    int area_w, area_h;
    present_area_size(shape, &area_w, &area_h);
    if (scale <= 0) {
        // Room left for the desktop's panels and the window's frame.
        scale = 3;
        while (scale > 1 && (area_w * scale > screen_w * 9 / 10 || area_h * scale > screen_h * 85 / 100)) --scale;
    }
    *width = area_w * scale;
    *height = area_h * scale;
}

present_shape present_current_shape() {
    return present_shape{settings.tv_aspect, settings.integer_scaling, machine.model.pal != 0};
}

namespace {
machine_frame last_shown{};
}

void RenderFrame(const machine_frame& frame) {
    // Without surfaces (the display could not be set up) there is nothing to show.
    if (display == nullptr || !surfaces) return;
    const int width = frame.width;
    const int height = frame.height < kBackHeight ? frame.height : kBackHeight;
    int out_w = 0, out_h = 0;
    if (main_window != nullptr) plat_window_size(main_window, &out_w, &out_h);
    const present_rect r = present_layout(present_current_shape(), out_w, out_h, width, height);
    // The surface is tall enough for scanlines only when they were on at its creation.
    const int rows = settings.scanlines && back_rows == kScanlineRows ? scanlines_factor(r.h, height) : 1;
    scanline_factor = rows;
    copy_frame(frame.picture, width, height, frame.cram);
    scanline_factor = 1;
    last_result = plat_display_blit(display, width, height * rows, r.x, r.y, r.w, r.h);
    if (last_result != DISPLAY_OK) report_display_error("RenderFrame");
    last_shown = frame;
}

void present_repeat_last() {
    if (last_shown.picture != nullptr) RenderFrame(last_shown);
}

void frame_end_present(const machine_frame& frame) {
    // frame_timing.frame already counts the frame just run.
    const uint32_t index = frame_timing.frame - 1;
    if (frame_skip <= 0 || index % static_cast<uint32_t>(frame_skip) == 0) RenderFrame(frame);
}

void present_frame_pixels(const machine_frame& frame, std::vector<uint32_t>* pixels) {
    uint32_t table[256] = {};
    const uint8_t* cram = frame.cram != nullptr ? frame.cram : vdp_state.cram;
    for (int i = 0; i < 64; ++i)
        colour_forms(32, cram[2 * i], cram[2 * i + 1], &table[i], &table[64 + i], &table[128 + i]);
    const int height = frame.height < kFrameRows ? frame.height : kFrameRows;
    pixels->resize(static_cast<size_t>(frame.width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < frame.width; ++x)
            (*pixels)[static_cast<size_t>(y) * frame.width + x] = table[frame.picture[y * kFrameWidth + x]];
}
