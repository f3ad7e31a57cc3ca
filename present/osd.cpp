// On-screen messages (see osd.h). The font is Terminus 12x6, turned into a
// header at build time by tools/make_font.py.
#include "present/osd.h"
#include "present/osd_font.h"
#include "platform/platform.h"
#include <cstring>

namespace {
constexpr size_t kLongest = 192;
constexpr int kMostLines = 4;

char message[kLongest];
uint32_t shown_at = 0;
uint32_t show_for = kOsdShowMillis;
bool showing = false;

char waiting[kOsdQueueLength][kLongest];
int waiting_count = 0;

constexpr int kMargin = 4;

void copy_text(char* to, const char* text) {
    std::strncpy(to, text, kLongest - 1);
    to[kLongest - 1] = '\0';
}

// Where each line of text starts and how long it is, at most `fits`
// characters a line, broken after the last space that fits (anywhere in a
// word longer than a line). Returns the number of lines, up to kMostLines.
int wrap(const char* text, int fits, int* starts, int* lengths) {
    const int total = static_cast<int>(std::strlen(text));
    int lines = 0, at = 0;
    // Text beyond kMostLines lines is dropped.
    while (at < total && lines < kMostLines) {
        while (at < total && text[at] == ' ') ++at;
        if (at >= total) break;
        int length = total - at;
        // text[at + fits] is in range because more than fits characters remain. For example,
        // "State 3 saved" at 8 a line breaks at the space at index 7, giving "State 3", then skips
        // the space and gives "saved".
        if (length > fits) {
            length = fits;
            for (int k = fits; k > 0; --k)
                if (text[at + k] == ' ') {
                    length = k;
                    break;
                }
        }
        starts[lines] = at;
        lengths[lines] = length;
        ++lines;
        at += length;
    }
    return lines;
}

// Stores one pixel of the surface's depth.
void put(uint8_t* pixels, int pitch, int x, int y, int bits, bool white) {
    // pitch is bytes per row; an unsupported depth writes nothing.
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
    if (length <= 0) return false;
    // Coordinates outside the line answer false, so the outline probes at -1 and one past the end
    // need no checks of their own.
    if (y < 0 || y >= kOsdGlyphHeight || x < 0 || x >= length * kOsdGlyphWidth) return false;
    const unsigned char c = static_cast<unsigned char>(text[x / kOsdGlyphWidth]);
    // Characters outside printable ASCII are drawn as '?'.
    const int index = (c >= 32 && c <= 126) ? c - 32 : '?' - 32;
    // Each glyph row is stored with its leftmost column in bit 7.
    return (kOsdFont[index][y] >> (7 - x % kOsdGlyphWidth)) & 1;
}
}  // namespace

void osd_show(const char* text) {
    copy_text(message, text);
    shown_at = plat_millis();
    show_for = kOsdShowMillis;
    showing = true;
}

void osd_queue(const char* text) {
    if (waiting_count == kOsdQueueLength) return;
    copy_text(waiting[waiting_count++], text);
}

void osd_clear_queue() { waiting_count = 0; }

void osd_hide() { showing = false; }

const char* osd_current(uint32_t now) {
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps.
    if (showing && now - shown_at >= show_for) showing = false;
    if (!showing && waiting_count > 0) {
        // The head of the queue becomes the message, and the rest move down one place.
        std::memcpy(message, waiting[0], kLongest);
        std::memmove(waiting[0], waiting[1], static_cast<size_t>(waiting_count - 1) * kLongest);
        waiting_count -= 1;
        shown_at = now;
        show_for = kOsdQueuedMillis;
        showing = true;
    }
    return showing ? message : nullptr;
}

void osd_draw(uint8_t* pixels, int pitch, int width, int height, int bits, uint32_t now) {
    const char* text = osd_current(now);
    if (text == nullptr || pixels == nullptr) return;
    // For example, with a margin of 4 on each side, a width of 320 leaves 312 pixels for glyphs.
    const int fits = (width - 2 * kMargin) / kOsdGlyphWidth;
    if (fits <= 0) return;
    int starts[kMostLines], lengths[kMostLines];
    const int lines = wrap(text, fits, starts, lengths);
    // The last line sits at the bottom left; the others above it.
    for (int n = 0; n < lines; ++n) {
        const char* line = text + starts[n];
        const int length = lengths[n];
        // The last line (n = lines - 1) has top = height - kMargin - kOsdGlyphHeight, so its
        // bottom outline row is height - kMargin, and each earlier line sits kOsdGlyphHeight + 1
        // rows higher.
        const int left = kMargin, top = height - kMargin - (lines - n) * (kOsdGlyphHeight + 1) + 1;
        // A line that would reach the top edge is not drawn.
        if (top < 1) continue;
        // The text and a one-pixel dark outline around each stroke.
        for (int y = -1; y <= kOsdGlyphHeight; ++y) {
            for (int x = -1; x <= length * kOsdGlyphWidth; ++x) {
                const int px = left + x, py = top + y;
                if (px < 0 || px >= width || py < 0 || py >= height) continue;
                if (ink(line, length, x, y)) {
                    put(pixels, pitch, px, py, bits, true);
                    continue;
                }
                bool edge = false;
                // A blank pixel next to any inked pixel, diagonals included, becomes part of the
                // dark outline.
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx) edge = ink(line, length, x + dx, y + dy);
                if (edge) put(pixels, pitch, px, py, bits, false);
            }
        }
    }
}

void osd_draw_text(uint8_t* pixels, int pitch, int width, int height, int bits, int left, int top, const char* text) {
    if (text == nullptr || pixels == nullptr) return;
    int length = static_cast<int>(std::strlen(text));
    const int fits = (width - left - kMargin) / kOsdGlyphWidth;
    // The text is cut to what fits between left and the right margin.
    if (length > fits) length = fits > 0 ? fits : 0;
    // Draws nothing unless the whole line, with its top and bottom outline rows, fits vertically.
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
