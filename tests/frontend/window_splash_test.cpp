// The splash window and the bitmap reader behind it.
#include "frontend/bitmap.h"
#include "window_fixture.h"
#include <cstring>
#include <set>

namespace {

// A bitmap file: header, 40-byte info block, colour table, pixel bytes.
std::vector<uint8_t> make_bitmap(int width, int height, int bits, uint32_t compression,
                                 const std::vector<uint32_t>& colours, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> f;
    auto u16 = [&](uint32_t v) { f.push_back(v & 0xFF); f.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(colours.size()) * 4;
    f.push_back('B'); f.push_back('M');
    u32(offset + static_cast<uint32_t>(pixels.size())); u32(0); u32(offset);
    u32(40); u32(static_cast<uint32_t>(width)); u32(static_cast<uint32_t>(height)); u16(1); u16(bits);
    u32(compression); u32(static_cast<uint32_t>(pixels.size())); u32(2835); u32(2835);
    u32(static_cast<uint32_t>(colours.size())); u32(0);
    for (uint32_t c : colours) u32(c);   // stored as blue, green, red, 0
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

TEST(Bitmap, EightBitRowsAreStoredBottomFirstAndPadded) {
    // 3 x 2: the file's first row is the picture's bottom row; rows pad to 4 bytes.
    auto file = make_bitmap(3, 2, 8, 0, {0x000000, 0x112233, 0xFF0000}, {2, 1, 0, 9, 0, 1, 2, 9});
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(file.data(), file.size(), &p, &bits));
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(p.palette[1], 0x112233u);
    EXPECT_EQ(p.palette[2], 0xFF0000u);
    EXPECT_EQ(p.palette[3], 0u);
}

TEST(Bitmap, NegativeHeightIsTopFirst) {
    auto file = make_bitmap(3, -2, 8, 0, {0, 0, 0}, {2, 1, 0, 9, 0, 1, 2, 9});
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(file.data(), file.size(), &p, &bits));
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{2, 1, 0, 0, 1, 2}));
}

TEST(Bitmap, Rle8RunsLiteralsAndDeltas) {
    // 4 x 3, bottom row first: row 2 = run of 4 x 5; row 1 = literal 1 2 3 then 7;
    // a delta of (1, 0) leaves row 0's first pixel at 0 and 8 8 8 follow.
    std::vector<uint8_t> rle = {4, 5, 0, 0,  0, 3, 1, 2, 3, 0, 1, 7, 0, 0,  0, 2, 1, 0, 3, 8, 0, 1};
    auto file = make_bitmap(4, 3, 8, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, rle);
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(file.data(), file.size(), &p, &bits));
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 8, 8, 8, 1, 2, 3, 7, 5, 5, 5, 5}));
}

TEST(Bitmap, RunsPastTheEdgeAreDropped) {
    // A run longer than the row does not wrap; a delta far outside moves nothing.
    std::vector<uint8_t> rle = {255, 4, 0, 2, 200, 200, 9, 6, 0, 1};
    auto file = make_bitmap(2, 2, 8, 1, {0}, rle);
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(file.data(), file.size(), &p, &bits));
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 0, 4, 4}));
}

TEST(Bitmap, DeeperPicturesUseTheHalftonePalette) {
    // 2 x 1 at 24 bits: pure red and a light grey, bytes blue, green, red.
    auto file = make_bitmap(2, 1, 24, 0, {}, {0, 0, 255, 200, 200, 200, 0, 0});
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(file.data(), file.size(), &p, &bits));
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(p.palette, halftone_palette());
    EXPECT_EQ(p.palette[p.pixels[0]], 0xFF0000u);
    EXPECT_EQ(p.palette[p.pixels[1]], 0xCCCCCCu);
}

TEST(Bitmap, DamagedFilesAreRefusedWithoutReadingPastThem) {
    auto good = make_bitmap(5, 3, 8, 0, std::vector<uint32_t>(256, 0x0A0B0C), std::vector<uint8_t>(24, 1));
    plat_picture p;
    int bits = 0;
    ASSERT_TRUE(bitmap_decode(good.data(), good.size(), &p, &bits));
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));   // exact size for the sanitizer
        EXPECT_FALSE(bitmap_decode(cut.data(), cut.size(), &p, &bits)) << n;
    }
    auto four_bit = make_bitmap(2, 2, 4, 0, std::vector<uint32_t>(16, 0), std::vector<uint8_t>(8, 0));
    EXPECT_FALSE(bitmap_decode(four_bit.data(), four_bit.size(), &p, &bits));
    auto huge = make_bitmap(100000, 1, 8, 0, {0}, {});
    EXPECT_FALSE(bitmap_decode(huge.data(), huge.size(), &p, &bits));
}

TEST_F(WindowTest, SplashShowsTheProgramsPicture) {
    splash_create();
    ASSERT_NE(splash_window, nullptr);
    const plat_picture* shown = plat_headless_window_picture(splash_window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 640);
    EXPECT_EQ(shown->height, 439);
    EXPECT_EQ(shown->pixels.size(), 640u * 439u);
    std::set<uint8_t> used(shown->pixels.begin(), shown->pixels.end());
    EXPECT_GT(used.size(), 32u);   // a picture, not a blank
    int w = 0, h = 0;
    plat_window_size(splash_window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 439);
    splash_destroy();
    EXPECT_EQ(splash_window, nullptr);
    splash_destroy();   // harmless when already gone
}

}  // namespace
