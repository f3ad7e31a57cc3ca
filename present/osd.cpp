// On-screen messages (see osd.h). The font is Terminus 12x6, turned into a
// header at build time by tools/make_font.py.
#include "present/osd.h"
#include "present/osd_font.h"
#include "platform/platform.h"
#include <cstring>

namespace {
char message[64];
uint32_t shown_at = 0;
bool showing = false;

constexpr int kMargin = 4;

// Stores one pixel of the surface's depth.
void put(uint8_t* pixels, int pitch, int x, int y, int bits, bool white) {
    uint8_t* p = pixels + y * pitch;
    switch (bits) {
    case 15: case 16: {
        const uint16_t v = white ? (bits == 15 ? 0x7FFF : 0xFFFF) : 0;
        std::memcpy(p + 2 * x, &v, 2);
        break;
    }
    case 24:
        std::memset(p + 3 * x, white ? 0xFF : 0, 3);
        break;
    case 32: {
        const uint32_t v = white ? 0x00FFFFFFu : 0;
        std::memcpy(p + 4 * x, &v, 4);
        break;
    }
    default:
        break;
    }
}

bool ink(const char* text, int length, int x, int y) {
    if (y < 0 || y >= kOsdGlyphHeight || x < 0 || x >= length * kOsdGlyphWidth) return false;
    const unsigned char c = static_cast<unsigned char>(text[x / kOsdGlyphWidth]);
    const int index = (c >= 32 && c <= 126) ? c - 32 : '?' - 32;
    return (kOsdFont[index][y] >> (7 - x % kOsdGlyphWidth)) & 1;
}
}  // namespace

void osd_show(const char* text) {
    std::strncpy(message, text, sizeof message - 1);
    message[sizeof message - 1] = '\0';
    shown_at = plat_millis();
    showing = true;
}

void osd_hide() { showing = false; }

const char* osd_current(uint32_t now) {
    if (!showing) return nullptr;
    if (now - shown_at >= kOsdShowMillis) {
        showing = false;
        return nullptr;
    }
    return message;
}

void osd_draw(uint8_t* pixels, int pitch, int width, int height, int bits, uint32_t now) {
    const char* text = osd_current(now);
    if (text == nullptr || pixels == nullptr) return;
    int length = static_cast<int>(std::strlen(text));
    const int fits = (width - 2 * kMargin) / kOsdGlyphWidth;
    if (length > fits) length = fits > 0 ? fits : 0;
    const int left = kMargin, top = height - kMargin - kOsdGlyphHeight;
    if (top < 1 || length == 0) return;
    // The text and a one-pixel dark outline around each stroke.
    for (int y = -1; y <= kOsdGlyphHeight; ++y) {
        for (int x = -1; x <= length * kOsdGlyphWidth; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || px >= width || py < 0 || py >= height) continue;
            if (ink(text, length, x, y)) {
                put(pixels, pitch, px, py, bits, true);
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = ink(text, length, x + dx, y + dy);
            if (edge) put(pixels, pitch, px, py, bits, false);
        }
    }
}

void osd_draw_text(uint8_t* pixels, int pitch, int width, int height, int bits, int left, int top, const char* text) {
    if (text == nullptr || pixels == nullptr) return;
    int length = static_cast<int>(std::strlen(text));
    const int fits = (width - left - kMargin) / kOsdGlyphWidth;
    if (length > fits) length = fits > 0 ? fits : 0;
    if (top < 1 || top + kOsdGlyphHeight >= height || length == 0) return;
    for (int y = -1; y <= kOsdGlyphHeight; ++y) {
        for (int x = -1; x <= length * kOsdGlyphWidth; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || px >= width || py < 0 || py >= height) continue;
            if (ink(text, length, x, y)) {
                put(pixels, pitch, px, py, bits, true);
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = ink(text, length, x + dx, y + dy);
            if (edge) put(pixels, pitch, px, py, bits, false);
        }
    }
}
