// Windows bitmap reading for the program's own pictures.
#include "frontend/bitmap.h"
#include "frontend/resource_data.h"
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>


namespace {
// Little-endian reads, as BMP fields are stored. Callers check that the bytes exist first.
uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

constexpr uint32_t kRgb = 0, kRle8 = 1, kBitfields = 3;
// Caps each side so that width * height stays at most 16M pixels and the size products below
// cannot overflow.
constexpr int kMaxSide = 4096;

// RLE8: pairs (count, index); count 0 escapes: 0 end of line, 1 end of
// bitmap, 2 delta (dx, dy), n >= 3 a literal run of n bytes padded to a word.
// Rows are stored bottom first unless the height was negative.
bool decode_rle8(const uint8_t* p, const uint8_t* end, plat_picture* out, bool bottom_up) {
    int x = 0, row = 0;
    const int w = out->width, h = out->height;
    // Pixels past the row's width or below the last row are dropped but still advance x, so an
    // overshooting run cannot write outside pixels.
    auto put = [&](uint8_t index) {
        if (x < w && row < h) {
            int y = bottom_up ? h - 1 - row : row;
            out->pixels[static_cast<size_t>(y) * w + x] = index;
        }
        ++x;
    };
    while (end - p >= 2) {
        uint8_t n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i) put(v);
            continue;
        }
        if (v == 0) { x = 0; ++row; continue; }
        if (v == 1) return true;
        // A delta moves right p[0] pixels and down p[1] rows. If those two bytes are missing, the
        // bitmap is refused.
        if (v == 2) {
            if (end - p < 2) return false;
            x += p[0];
            row += p[1];
            p += 2;
            continue;
        }
        // Literal runs are padded to an even length: v = 3 reads 3 bytes and skips 4, while v = 4
        // reads and skips 4.
        size_t padded = (v + 1u) & ~1u;
        if (static_cast<size_t>(end - p) < padded) return false;
        for (int i = 0; i < v; ++i) put(p[i]);
        p += padded;
    }
    return true;   // a missing end-of-bitmap mark is tolerated
}
}  // namespace

const std::array<uint32_t, 256>& halftone_palette() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        // Channel levels 0..5 times 51 give 0, 51, ..., 255, and entry r*36 + g*6 + b holds
        // 0xRRGGBB.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t[r * 36 + g * 6 + b] = static_cast<uint32_t>(r * 51) << 16 | (g * 51) << 8 | b * 51;
        for (int i = 0; i < 40; ++i) {
            // Greys strictly between black and white: i = 0 gives 255/41 = 6, and i = 39 gives
            // 10200/41 = 248.
            uint32_t v = static_cast<uint32_t>((i + 1) * 255 / 41);
            t[216 + i] = v << 16 | v << 8 | v;
        }
        return t;
    }();
    return table;
}

uint8_t halftone_index(uint8_t r, uint8_t g, uint8_t b) {
    // Rounds each channel to the nearest of six levels, so 25 maps to 0, 26 to 1 and 255 to 5.
    // (255, 128, 0) becomes 5*36 + 3*6 + 0 = 198.
    auto level = [](uint8_t c) { return (c + 25) / 51; };
    return static_cast<uint8_t>(level(r) * 36 + level(g) * 6 + level(b));
}

bool bitmap_decode(const uint8_t* data, size_t size, plat_picture* out, int* bits_per_pixel) {
    // 54 is the 14-byte file header plus the smallest (40-byte) info header read here.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t pixel_offset = le32(data + 10);
    uint32_t info_size = le32(data + 14);
    // The colour table follows the info header, so that header must fit within size.
    if (info_size < 40 || 14 + static_cast<size_t>(info_size) > size) return false;
    int32_t width = static_cast<int32_t>(le32(data + 18));
    int32_t height = static_cast<int32_t>(le32(data + 22));
    uint32_t planes = le16(data + 26);
    uint32_t bits = le16(data + 28);
    uint32_t compression = le32(data + 30);
    uint32_t used_colours = le32(data + 46);
    // A positive height means rows are stored bottom first. A negative one is made positive and
    // read top first.
    bool bottom_up = height > 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1) return false;
    // An offset inside the data keeps pixels below end. Each depth then checks that its whole
    // pixel area fits.
    if (pixel_offset >= size) return false;
    *bits_per_pixel = static_cast<int>(planes * bits);

    // *bits_per_pixel is already written, so it holds the file's depth even when an unsupported
    // depth or compression returns false below.
    out->width = width;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
    out->palette.fill(0);
    const uint8_t* pixels = data + pixel_offset;
    const uint8_t* end = data + size;

    if (bits == 8) {
        // A count of 0 means a full 256-entry table.
        size_t colours = used_colours == 0 ? 256 : used_colours;
        if (colours > 256) return false;
        size_t table = 14 + static_cast<size_t>(info_size);
        if (table + colours * 4 > size) return false;
        for (size_t i = 0; i < colours; ++i) {
            const uint8_t* c = data + table + i * 4;   // blue, green, red, reserved
            out->palette[i] = static_cast<uint32_t>(c[2]) << 16 | c[1] << 8 | c[0];
        }
        // RLE8 is accepted only bottom up; a top-down RLE bitmap returns false.
        if (compression == kRle8) return bottom_up && decode_rle8(pixels, end, out, true);
        if (compression != kRgb) return false;
        // Rows are padded to four bytes, so width 5 gives a stride of 8.
        size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        if (static_cast<size_t>(end - pixels) < stride * height) return false;
        for (int row = 0; row < height; ++row) {
            int y = bottom_up ? height - 1 - row : row;
            std::copy_n(pixels + stride * row, width, out->pixels.begin() + static_cast<size_t>(y) * width);
        }
        return true;
    }
    if (bits == 24 || bits == 32) {
        // With bitfields the masks are not read: 32-bit pixels are taken as blue, green, red and a
        // fourth byte, as in plain 32-bit data.
        if (compression != kRgb && !(bits == 32 && compression == kBitfields)) return false;
        size_t bytes = bits / 8;
        // Width 5 at 24 bits is 15 bytes, rounded up to a stride of 16.
        size_t stride = (static_cast<size_t>(width) * bytes + 3) & ~size_t{3};
        if (static_cast<size_t>(end - pixels) < stride * height) return false;
        // The file's colours are replaced by the halftone palette, and each pixel's red, green and
        // blue (stored blue first) become its cube index.
        out->palette = halftone_palette();
        for (int row = 0; row < height; ++row) {
            int y = bottom_up ? height - 1 - row : row;
            const uint8_t* src = pixels + stride * row;
            for (int x = 0; x < width; ++x, src += bytes)
                out->pixels[static_cast<size_t>(y) * width + x] = halftone_index(src[2], src[1], src[0]);
        }
        return true;
    }
    return false;
}

bool bitmap_load(const char* path, plat_picture* out, int* bits_per_pixel) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
        // Reading stops once past 64 MB. The decoder sees only what was read and refuses pixel
        // data that do not fit in it.
        if (data.size() > 64u << 20) break;   // no picture of ours is this large
    }
    std::fclose(f);
    return bitmap_decode(data.data(), data.size(), out, bits_per_pixel);
}

bool resource_load(const char* name, plat_picture* out, int* bits_per_pixel) {
    if (std::strcmp(name, "splash.bmp") == 0) return bitmap_decode(k_splash_bmp, sizeof k_splash_bmp, out, bits_per_pixel);
    if (std::strcmp(name, "icon.bmp") == 0) return bitmap_decode(k_icon_bmp, sizeof k_icon_bmp, out, bits_per_pixel);
    // Any other name returns false without touching out.
    return false;
}
