// Where pictures land: the layout for windows of every size, full screen,
// 4:3, 50 Hz, 256-pixel and double-resolution pictures, and the window's
// size for each scale.
#include "present/present.h"
#include <gtest/gtest.h>

namespace {

// Each row names a case and gives the shape, the output area out_w x out_h, the picture's size
// pic_w x pic_h, and the exact rectangle present_layout must return.
struct layout_case {
    const char* name;
    present_shape shape;
    int out_w, out_h, pic_w, pic_h;
    present_rect want;
};

// The cases use kTv for 4:3, kPal for 50 Hz and kFree for no integer scaling, and each differs
// from kSharp in one field.
const present_shape kSharp{false, true, false};
const present_shape kTv{true, true, false};
const present_shape kPal{false, true, true};
const present_shape kFree{false, false, false};

// At 1920 x 1080 a 320 x 224 picture fits 4x (1280 x 896, since 5x needs 1120 rows), centred at
// ((1920 - 1280) / 2, (1080 - 896) / 2) = (320, 92). kFree in 1000 x 500 scales by 500 / 224, so
// 320 becomes 714 and x is (1000 - 714) / 2 = 143.
const layout_case kLayouts[] = {
    {"1x window", kSharp, 320, 224, 320, 224, {0, 0, 320, 224}},
    {"3x window", kSharp, 960, 672, 320, 224, {0, 0, 960, 672}},
    {"a 256-pixel picture fills the same width", kSharp, 960, 672, 256, 224, {0, 0, 960, 672}},
    {"a double-resolution picture takes one field's height", kSharp, 960, 672, 320, 448, {0, 0, 960, 672}},
    {"full screen 1920 x 1080: 4x centred with bars on all sides", kSharp, 1920, 1080, 320, 224,
     {320, 92, 1280, 896}},
    {"full screen 800 x 600: 2x", kSharp, 800, 600, 256, 224, {80, 76, 640, 448}},
    {"a resized window keeps whole multiples", kSharp, 1000, 500, 320, 224, {180, 26, 640, 448}},
    {"smaller than 1x: the largest of the same shape", kSharp, 160, 200, 320, 224, {0, 44, 160, 112}},
    {"without integer scaling: as large as fits", kFree, 1000, 500, 320, 224, {143, 0, 714, 500}},
    {"4:3 at 2x: the 224 lines fill 480 rows", kTv, 640, 480, 320, 224, {0, 0, 640, 480}},
    {"4:3 full screen 1920 x 1080: 4x", kTv, 1920, 1080, 320, 224, {320, 60, 1280, 960}},
    {"4:3 double resolution", kTv, 640, 480, 256, 480, {0, 0, 640, 480}},
    {"50 Hz: 240 lines fill the area", kPal, 640, 480, 320, 240, {0, 0, 640, 480}},
    {"50 Hz: a 224-line picture has bands above and below", kPal, 640, 480, 320, 224, {0, 16, 640, 448}},
    {"60 Hz: a 240-line picture is squeezed into the area", kSharp, 640, 448, 320, 240, {0, 0, 640, 448}},
};

TEST(Layout, PicturesLandCentredAtWholeMultiples) {
    for (const layout_case& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // The rectangle is compared field by field first, then checked to lie inside the output,
        // and every row must pass both.
        const present_rect r = present_layout(c.shape, c.out_w, c.out_h, c.pic_w, c.pic_h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
        // Always inside the output.
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, c.out_w);
        EXPECT_LE(r.y + r.h, c.out_h);
    }
}

// These outputs are too small even for the 1x picture, so only the rectangle's non-negative
// position and size are checked, not its values.
TEST(Layout, DegenerateOutputsStayInBounds) {
    for (int w : {0, 1, 3}) {
        for (int h : {0, 1, 2}) {
            const present_rect r = present_layout(kSharp, w, h, 320, 224);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_GE(r.w, 0);
            EXPECT_GE(r.h, 0);
        }
    }
}

TEST(Layout, WindowSizeForEachScale) {
    struct size_case {
        present_shape shape;
        int scale, screen_w, screen_h, w, h;
    };
    // Scale 0 lets the screen decide: 3x on 1920 x 1080, 2x on 1366 x 768 and 800 x 600, and 1x on
    // 640 x 480. A non-zero scale is used as asked even beyond the screen, as 4x on 800 x 600. kTv
    // at 3x is 960 x 720, and kPal at 2x takes 240 lines to 480.
    const size_case cases[] = {
        {kSharp, 1, 1920, 1080, 320, 224}, {kSharp, 4, 800, 600, 1280, 896},   // asked for: given
        {kSharp, 0, 1920, 1080, 960, 672}, {kSharp, 0, 1366, 768, 640, 448},   // 3x where there is room
        {kSharp, 0, 800, 600, 640, 448},   {kSharp, 0, 640, 480, 320, 224},
        {kTv, 0, 1920, 1080, 960, 720},    {kPal, 2, 1920, 1080, 640, 480},
    };
    for (const size_case& c : cases) {
        int w = 0, h = 0;
        present_window_size(c.shape, c.scale, c.screen_w, c.screen_h, &w, &h);
        EXPECT_EQ(w, c.w) << c.scale << " on " << c.screen_w << "x" << c.screen_h;
        EXPECT_EQ(h, c.h) << c.scale << " on " << c.screen_w << "x" << c.screen_h;
    }
}

}  // namespace
