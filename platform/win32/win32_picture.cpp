// Win32 pictures: the splash popup is the program's dialog 104; until the
// front end gives it a picture it shows bitmap 103 from the resources, drawn
// with the bitmap's own palette.
// Paletted pictures are drawn with GDI, and window icons are made from them.
#include "platform/win32/win32.h"
#include "platform/win32/resource.h"
#include <algorithm>
#include <vector>

namespace {
// Pairs a window with the icon made for it, so the handle can be destroyed when the window's icon
// is replaced.
struct window_icon {
    plat_window* window;
    HICON icon;
};
std::vector<window_icon> icons;

// A top-down 8-bit DIB header with the picture's palette.
struct dib8 {
    // The header followed directly by 256 colour entries has the layout of a BITMAPINFO with a
    // full colour table, which is why draw_picture can cast it.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// The width given is the padded stride, not the picture's width, and the negative height makes row
// 0 the top row. Each palette word is read as 0x00RRGGBB: the low byte goes to blue, the next to
// green and the third to red.
void describe(const plat_picture& p, dib8* bmi, int stride) {
    *bmi = dib8{};
    bmi->header.biSize = sizeof(BITMAPINFOHEADER);
    bmi->header.biWidth = stride;
    bmi->header.biHeight = -p.height;
    bmi->header.biPlanes = 1;
    bmi->header.biBitCount = 8;
    bmi->header.biCompression = BI_RGB;
    bmi->header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
        uint32_t c = p.palette[i];
        bmi->colours[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
}

// Pixels are one byte each, row after row with no padding, so at least width * height bytes are
// needed; a zero or negative size is rejected.
bool valid(const plat_picture& p) {
    return p.width > 0 && p.height > 0 && p.pixels.size() >= static_cast<size_t>(p.width) * p.height;
}

// Rows padded to whole words, as DIBs need them.
std::vector<uint8_t> padded_rows(const plat_picture& p, int stride) {
    // Zero-filled, so the padding bytes at each row's end are defined.
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * p.height, 0);
    for (int y = 0; y < p.height; ++y)
        std::copy_n(p.pixels.begin() + static_cast<size_t>(y) * p.width, p.width, rows.begin() + static_cast<size_t>(y) * stride);
    return rows;
}

void draw_picture(HDC dc, const plat_picture& p) {
    if (!valid(p)) return;
    // Rounds the width up to a multiple of 4; for example, 319 gives (319 + 3) & ~3 = 320.
    const int stride = (p.width + 3) & ~3;
    dib8 bmi;
    describe(p, &bmi, stride);
    std::vector<uint8_t> rows = padded_rows(p, stride);
    // Only p.width columns of each stride-wide row reach the window, starting at its top-left
    // corner.
    SetDIBitsToDevice(dc, 0, 0, p.width, p.height, 0, 0, 0, p.height, rows.data(),
                      reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS);
}

// Bitmap 103 at the window's top-left corner at its own size.
void draw_splash_resource(HDC dc) {
    // With sizes 0 the bitmap keeps its own size, and as a DIB section GetObjectA can fill a
    // DIBSECTION and its colour table can be read.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(win32_instance(), MAKEINTRESOURCEA(IDB_SPLASH), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) return;
    DIBSECTION section{};
    GetObjectA(bitmap, sizeof section, &section);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    HPALETTE palette;
    // Depths above 8 bits have no colour table, so a halftone palette stands in.
    if (section.dsBmih.biPlanes * section.dsBmih.biBitCount > 8) {
        palette = CreateHalftonePalette(dc);
    } else {
        RGBQUAD table[256] = {};
        // Entries beyond the bitmap's own table stay zero, which is black.
        GetDIBColorTable(memory, 0, 256, table);
        struct {
            WORD version;
            WORD count;
            PALETTEENTRY entries[256];
        } logical{0x300, 256, {}};
        for (int i = 0; i < 256; ++i)
            logical.entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    }
    // The palette is realised in the window's DC before the blit so that paletted displays map the
    // bitmap's colours.
    HPALETTE old_palette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    BitBlt(dc, 0, 0, section.dsBm.bmWidth, section.dsBm.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap is deselected before it is deleted, and the palette is put back before it is
    // deleted.
    SelectObject(memory, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    SelectPalette(dc, old_palette, FALSE);
    DeleteObject(palette);
}

INT_PTR CALLBACK splash_dialog_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        // The lparam is the plat_window that plat_popup_create passed to CreateDialogParamA.
        auto* w = reinterpret_cast<plat_window*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        if (w != nullptr) w->native = hwnd;
        return TRUE;
    }
    plat_window* w = win32_window_of(hwnd);
    // Other messages go to the window's proc, then FALSE leaves their default handling to the
    // dialog manager.
    if (msg != WM_PAINT) {
        if (w != nullptr && w->proc != nullptr) {
            bool handled = false;
            win32_call_proc(w, hwnd, msg, wparam, lparam, &handled);
        }
        return FALSE;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (w != nullptr && w->proc != nullptr) {
        bool handled = false;
        win32_call_proc(w, hwnd, msg, wparam, lparam, &handled);
    }
    // Read again after the proc has run, before choosing between the stored picture and bitmap
    // 103.
    w = win32_window_of(hwnd);
    if (w != nullptr && w->picture != nullptr) draw_picture(dc, *w->picture);
    else draw_splash_resource(dc);
    EndPaint(hwnd, &ps);
    return 0;
}
}  // namespace

plat_window* plat_popup_create(int width, int height, plat_window_proc proc) {
    auto* w = new plat_window;
    w->title = "Velmora";
    w->proc = proc;
    HWND hwnd = CreateDialogParamA(win32_instance(), MAKEINTRESOURCEA(IDD_SPLASH), nullptr, splash_dialog_proc,
                                   reinterpret_cast<LPARAM>(w));
    // If the dialog cannot be made, the window object is freed and nothing is returned.
    if (hwnd == nullptr) {
        delete w;
        return nullptr;
    }
    // The picture's own size, centred: dialog units depend on the system font.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(hwnd, HWND_TOP, (sw - width) / 2, (sh - height) / 2, width, height, SWP_SHOWWINDOW);
    w->width = width;
    w->height = height;
    // Sends WM_PAINT straight to the dialog.
    UpdateWindow(hwnd);   // start-up runs no message loop while the splash is up
    return w;
}

void plat_window_draw_picture(plat_window* window, const plat_picture& picture) {
    HWND hwnd = win32_hwnd(window);
    if (hwnd == nullptr || !valid(picture)) return;
    // The stored copy is what later WM_PAINTs draw instead of bitmap 103.
    window->picture = std::make_unique<plat_picture>(picture);   // for later paints
    HDC dc = GetDC(hwnd);
    draw_picture(dc, picture);
    ReleaseDC(hwnd, dc);
}

void plat_window_set_icon(plat_window* window, const plat_picture& picture) {
    HWND hwnd = win32_hwnd(window);
    if (hwnd == nullptr || !valid(picture)) return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = picture.width;
    bmi.bmiHeader.biHeight = -picture.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    // The DIB's pixels are written directly through bits.
    HBITMAP colour = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return;
    auto* out = static_cast<uint32_t*>(bits);
    // Each pixel becomes its palette colour with the top byte forced to 0xFF.
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i)
        out[i] = picture.palette[picture.pixels[i]] | 0xFF000000u;
    HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, nullptr);   // all opaque
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // Deleted once the icon exists; the icon does not need them afterwards.
    DeleteObject(colour);
    DeleteObject(mask);
    if (icon == nullptr) return;
    // The window's previous icon is destroyed first, so icons keeps at most one entry per window.
    win32_forget_icon(window);
    icons.push_back(window_icon{window, icon});
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// Destroys and removes the first entry for this window, and does nothing when it has none;
// returning at once avoids using the iterator after erase.
void win32_forget_icon(plat_window* window) {
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        if (it->window != window) continue;
        DestroyIcon(it->icon);
        icons.erase(it);
        return;
    }
}

// Both headless queries give nothing on this backend.
const plat_picture* plat_headless_window_picture(const plat_window*) { return nullptr; }
const plat_picture* plat_headless_window_icon(const plat_window*) { return nullptr; }
