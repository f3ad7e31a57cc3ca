// Win32 display on DirectDraw: the display object, the primary surface, a
// back surface in the display's own pixel format, the window's clipper, and
// the blit. DirectDraw is loaded at run time; when it cannot start (no
// ddraw.dll, or creating the object, binding it to the window or making the
// primary fails) the display runs on GDI instead: the back surface is a
// 32-bit memory picture stretched into the window. Each shown picture waits
// for its time as on the other backends: on the audio stream's play cursor
// while sound plays, else on a timer at the console's frame rate; then, with
// vsync on DirectDraw, for the display's next vertical blank, so that the
// blit does not tear.
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/win32/win32.h"
#include <ddraw.h>
#include <vector>

struct plat_display {
    bool gdi = false;
    HWND hwnd = nullptr;
    bool full_screen = false;
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* back = nullptr;
    bool gdi_primary = false;
    std::vector<uint32_t> gdi_back;   // 0x00RRGGBB, back_width per row
    int back_width = 0;
    int back_height = 0;
    bool locked = false;
    bool vsync = true;
    bool vblank_unsupported = false;   // the driver refused the wait once: not asked again
};

namespace {
using direct_draw_create = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);

HMODULE ddraw_dll = nullptr;
bool force_gdi = false;
bool last_directdraw = false;
uint32_t frames_shown = 0;
uint32_t vblank_waits = 0;
LONGLONG next_tick = 0;

uint32_t code(HRESULT hr) { return static_cast<uint32_t>(hr); }

// Leaves DirectDraw for GDI: the display is not started yet.
void fall_back_to_gdi(plat_display* d) {
    if (d->primary) d->primary->Release();
    if (d->dd) d->dd->Release();
    d->primary = nullptr;
    d->dd = nullptr;
    d->gdi = true;
    last_directdraw = false;
}

bool paced = true;
bool smoothing = false;
double frame_hz = 60.0;   // the console's frame rate: the tick without sound

void wait_for_tick() {
    if (!paced) return;
    if (stream_pace()) {   // while sound plays, its play cursor paces the frames
        next_tick = 0;
        return;
    }
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    const LONGLONG period = static_cast<LONGLONG>(static_cast<double>(freq.QuadPart) / frame_hz);
    if (next_tick == 0 || now.QuadPart > next_tick + period) next_tick = now.QuadPart;   // late: start afresh
    while (now.QuadPart < next_tick) {
        LONGLONG left_ms = (next_tick - now.QuadPart) * 1000 / freq.QuadPart;
        Sleep(left_ms > 1 ? static_cast<DWORD>(left_ms - 1) : 0);
        QueryPerformanceCounter(&now);
    }
    next_tick += period;
}

// Paints the window's inside black around the picture's rectangle.
void black_around(HWND hwnd, int x, int y, int w, int h) {
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    RECT inside;
    GetClientRect(hwnd, &inside);
    ExcludeClipRect(dc, x, y, x + w, y + h);
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hwnd, dc);
}

uint32_t gdi_blit(plat_display* d, int src_w, int src_h, int dst_x, int dst_y, int dst_w, int dst_h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = d->back_width;
    bmi.bmiHeader.biHeight = -src_h;   // top-down: the source rows start at the top
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(d->hwnd);
    if (dc == nullptr) return DISPLAY_ERR_GENERIC;
    SetStretchBltMode(dc, smoothing ? HALFTONE : COLORONCOLOR);
    if (smoothing) SetBrushOrgEx(dc, 0, 0, nullptr);
    int lines = StretchDIBits(dc, dst_x, dst_y, dst_w, dst_h, 0, 0, src_w, src_h, d->gdi_back.data(), &bmi,
                              DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(d->hwnd, dc);
    return lines == 0 ? DISPLAY_ERR_GENERIC : DISPLAY_OK;
}
}  // namespace

void win32_display_force_gdi(bool on) { force_gdi = on; }
uint32_t win32_display_vblank_waits() { return vblank_waits; }
bool win32_display_is_directdraw() { return last_directdraw; }
void plat_display_headless_fail(const char*, uint32_t) {}

uint32_t plat_display_create(plat_display** out) {
    *out = new plat_display;
    last_directdraw = false;
    if (!force_gdi) {
        if (ddraw_dll == nullptr) ddraw_dll = LoadLibraryA("ddraw.dll");
        auto create = ddraw_dll ? reinterpret_cast<direct_draw_create>(
                                      reinterpret_cast<void*>(GetProcAddress(ddraw_dll, "DirectDrawCreate")))
                                : nullptr;
        if (create != nullptr && SUCCEEDED(create(nullptr, &(*out)->dd, nullptr))) {
            last_directdraw = true;
            return DISPLAY_OK;
        }
    }
    (*out)->gdi = true;
    return DISPLAY_OK;
}

uint32_t plat_display_set_cooperative_level(plat_display* d, plat_window* window, bool full_screen) {
    HWND hwnd = win32_hwnd(window);
    if (d == nullptr || hwnd == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    d->hwnd = hwnd;
    d->full_screen = full_screen;
    if (d->gdi) return DISPLAY_OK;
    DWORD flags = full_screen ? DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX : DDSCL_NORMAL;
    if (FAILED(d->dd->SetCooperativeLevel(hwnd, flags))) fall_back_to_gdi(d);
    return DISPLAY_OK;
}

uint32_t plat_display_create_primary(plat_display* d) {
    if (d == nullptr || d->hwnd == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (!d->gdi) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (SUCCEEDED(d->dd->CreateSurface(&desc, &d->primary, nullptr))) return DISPLAY_OK;
        fall_back_to_gdi(d);
    }
    d->gdi_primary = true;
    return DISPLAY_OK;
}

uint32_t plat_display_create_back(plat_display* d, int width, int height) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (width <= 0 || height <= 0) return DISPLAY_ERR_INVALIDPARAMS;
    if (d->gdi) {
        if (!d->gdi_primary) return DISPLAY_ERR_INVALIDOBJECT;
        d->gdi_back.assign(static_cast<size_t>(width) * height, 0);
    } else {
        if (d->primary == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = static_cast<DWORD>(width);
        desc.dwHeight = static_cast<DWORD>(height);
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        HRESULT hr = d->dd->CreateSurface(&desc, &d->back, nullptr);
        if (FAILED(hr)) return code(hr);
    }
    d->back_width = width;
    d->back_height = height;
    return DISPLAY_OK;
}

uint32_t plat_display_create_clipper(plat_display* d, plat_window* window) {
    HWND hwnd = win32_hwnd(window);
    if (d == nullptr || hwnd == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->gdi) return DISPLAY_OK;   // a window's device context clips to the window
    if (d->primary == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    IDirectDrawClipper* clipper = nullptr;
    HRESULT hr = d->dd->CreateClipper(0, &clipper, nullptr);
    if (FAILED(hr)) return code(hr);
    hr = clipper->SetHWnd(0, hwnd);
    if (SUCCEEDED(hr)) hr = d->primary->SetClipper(clipper);
    clipper->Release();   // the primary holds it now
    return code(hr);
}

uint32_t plat_display_primary_bits(plat_display* d, int* bits) {
    *bits = 0;
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->gdi) {
        if (!d->gdi_primary) return DISPLAY_ERR_INVALIDOBJECT;
        *bits = 32;
        return DISPLAY_OK;
    }
    if (d->primary == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = d->primary->Lock(nullptr, &desc, 0, nullptr);
    if (FAILED(hr)) return code(hr);
    d->primary->Unlock(nullptr);
    *bits = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
    return DISPLAY_OK;
}

uint32_t plat_display_green_mask(plat_display* d, uint32_t* mask) {
    *mask = 0;
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->gdi) {
        *mask = 0x0000FF00;
        return d->gdi_primary ? DISPLAY_OK : DISPLAY_ERR_INVALIDOBJECT;
    }
    if (d->primary == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    HRESULT hr = d->primary->GetPixelFormat(&format);
    if (FAILED(hr)) return code(hr);
    *mask = format.dwGBitMask;
    return DISPLAY_OK;
}

uint32_t plat_display_lock_back(plat_display* d, uint8_t** pixels, int* pitch) {
    *pixels = nullptr;
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->gdi) {
        if (d->gdi_back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
        if (d->locked) return DISPLAY_ERR_SURFACEBUSY;
        d->locked = true;
        *pixels = reinterpret_cast<uint8_t*>(d->gdi_back.data());
        *pitch = d->back_width * 4;
        return DISPLAY_OK;
    }
    if (d->back == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = d->back->Lock(nullptr, &desc, 0, nullptr);
    // A lost surface (a mode change elsewhere) is restored, so that the
    // caller's next attempt can succeed rather than fail without end.
    if (hr == DDERR_SURFACELOST) d->back->Restore();
    if (FAILED(hr)) return code(hr);
    *pixels = static_cast<uint8_t*>(desc.lpSurface);
    *pitch = static_cast<int>(desc.lPitch);
    return DISPLAY_OK;
}

uint32_t plat_display_unlock_back(plat_display* d) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (d->gdi) {
        if (d->gdi_back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
        if (!d->locked) return DISPLAY_ERR_NOTLOCKED;
        d->locked = false;
        return DISPLAY_OK;
    }
    if (d->back == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    return code(d->back->Unlock(nullptr));
}

uint32_t plat_display_blit(plat_display* d, int src_w, int src_h, int dst_x, int dst_y, int dst_w, int dst_h) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (src_w <= 0 || src_h <= 0 || src_w > d->back_width || src_h > d->back_height || dst_w <= 0 || dst_h <= 0)
        return DISPLAY_ERR_INVALIDRECT;
    uint32_t result;
    if (d->gdi) {
        if (d->gdi_back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
        wait_for_tick();
        black_around(d->hwnd, dst_x, dst_y, dst_w, dst_h);
        result = gdi_blit(d, src_w, src_h, dst_x, dst_y, dst_w, dst_h);
    } else {
        if (d->back == nullptr || d->primary == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
        RECT src{0, 0, src_w, src_h};
        wait_for_tick();
        if (d->vsync && paced && !d->vblank_unsupported) {
            if (SUCCEEDED(d->dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr))) vblank_waits += 1;
            else d->vblank_unsupported = true;
        }
        black_around(d->hwnd, dst_x, dst_y, dst_w, dst_h);
        // The primary is the screen: the inside's corner in screen coordinates.
        POINT corner{0, 0};
        ClientToScreen(d->hwnd, &corner);
        RECT dst{corner.x + dst_x, corner.y + dst_y, corner.x + dst_x + dst_w, corner.y + dst_y + dst_h};
        HRESULT hr;
        for (int attempt = 0;; ++attempt) {
            hr = d->primary->Blt(&dst, d->back, &src, DDBLT_WAIT, nullptr);
            if (hr != DDERR_SURFACELOST || attempt > 0) break;
            d->primary->Restore();
            d->back->Restore();
        }
        result = code(hr);
    }
    if (result == DISPLAY_OK) frames_shown += 1;
    return result;
}

// DirectDraw's blits have no filter choice: smoothing applies on GDI only.
void plat_display_set_smoothing(plat_display*, bool smooth) { smoothing = smooth; }
// DirectDraw waits for the vertical blank before each blit; GDI has no such
// wait, and its pictures follow the frame timer (or the sound) alone.
void plat_display_set_vsync(plat_display* d, bool on) {
    if (d != nullptr) d->vsync = on;
}
void plat_display_set_frame_rate(double hz) {
    if (hz < 1 || hz > 1000) return;
    frame_hz = hz;
    next_tick = 0;
}

void plat_display_set_paced(bool on) {
    paced = on;
    next_tick = 0;
}

void plat_display_restore_mode(plat_display* d) {
    if (d != nullptr && d->dd != nullptr) d->dd->RestoreDisplayMode();
}

void plat_display_release(plat_display* d) {
    if (d == nullptr) return;
    if (d->back) d->back->Release();
    if (d->primary) d->primary->Release();
    if (d->dd) {
        if (d->full_screen && d->hwnd) d->dd->SetCooperativeLevel(d->hwnd, DDSCL_NORMAL);
        d->dd->Release();
    }
    delete d;
}

uint32_t plat_display_frames_shown() { return frames_shown; }

bool plat_display_last_frame(const uint32_t**, int*, int*) { return false; }
