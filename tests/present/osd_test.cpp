// On-screen messages: drawn over the shown picture for two seconds, in the
// display's depth, and never into the emulated picture.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "platform/display.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "present/osd.h"
#include "present/present.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// A 320 x 224 surface of the given depth, filled with a grey that is neither
// of the message's colours.
struct surface {
    int bits, bytes, pitch;
    std::vector<uint8_t> pixels;
    explicit surface(int depth) : bits(depth), bytes(depth == 15 ? 2 : depth / 8), pitch(320 * bytes), pixels(pitch * 224, 0x42) {}
    uint32_t at(int x, int y) const {
        uint32_t v = 0;
        std::memcpy(&v, &pixels[y * pitch + x * bytes], bytes);
        return v;
    }
};

TEST(Osd, MessageShowsForTwoSecondsThenGoes) {
    osd_show("State 3 saved");
    const uint32_t t = plat_millis();
    ASSERT_NE(osd_current(t), nullptr);
    EXPECT_STREQ(osd_current(t + kOsdShowMillis - 1), "State 3 saved");
    EXPECT_EQ(osd_current(t + kOsdShowMillis), nullptr);
    surface s(32);
    osd_draw(s.pixels.data(), s.pitch, 320, 224, 32, t + kOsdShowMillis + 5);
    for (uint8_t b : s.pixels) ASSERT_EQ(b, 0x42);   // nothing drawn once it is gone
}

struct depth_case {
    int bits;
    uint32_t white;
};

TEST(Osd, DrawsWhiteOnADarkOutlineInEveryDepth) {
    const depth_case cases[] = {{15, 0x7FFF}, {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFF}};
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.bits);
        surface s(c.bits);
        osd_show("I");
        osd_draw(s.pixels.data(), s.pitch, 320, 224, c.bits, plat_millis());
        int white = 0, dark = 0, outside = 0;
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t v = s.at(x, y);
                const bool in_box = x >= 3 && x < 3 + 8 && y >= 224 - 4 - 12 - 1 && y < 224 - 4 + 1;
                if (v == c.white) ++white;
                else if (v == 0) ++dark;
                if (!in_box && s.pixels[y * s.pitch + x * s.bytes] != 0x42) ++outside;
            }
        EXPECT_GT(white, 5);        // the strokes of "I"
        EXPECT_GT(dark, white);     // their outline
        EXPECT_EQ(outside, 0);      // only the message's corner is touched
    }
}

TEST(Osd, LongTextIsCutToTheSurface) {
    std::string text(200, 'W');
    osd_show(text.c_str());
    surface s(16);
    osd_draw(s.pixels.data(), s.pitch, 64, 224, 16, plat_millis());   // a 64-pixel-wide picture
    for (int y = 0; y < 224; ++y)
        for (int x = 64; x < 320; ++x) ASSERT_EQ(s.at(x, y), 0x4242u) << x << "," << y;
}

// The picture a screenshot converts is the emulated one: no message in it.
TEST(Osd, ScreenshotsOfTheEmulatedPictureNeverShowIt) {
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
    std::memset(frame_buffer, 0, sizeof frame_buffer);
    machine_frame frame{};
    frame.picture = frame_buffer;
    frame.width = 320;
    frame.height = 224;
    std::vector<uint32_t> before, after;
    present_frame_pixels(frame, &before);
    osd_show("State 1 loaded");
    present_frame_pixels(frame, &after);
    EXPECT_EQ(before, after);
}

// The shown picture carries the message; the display is the headless one.
TEST(Osd, ShownPictureCarriesTheMessage) {
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
    std::memset(frame_buffer, 0, sizeof frame_buffer);
    main_window = plat_window_create("Velmora", 328, 267, false, nullptr);
    ASSERT_EQ(present_init(), 1);
    machine_frame frame{};
    frame.picture = frame_buffer;
    frame.width = 320;
    frame.height = 224;
    auto white_pixels = [] {
        const uint32_t* pixels = nullptr;
        int w = 0, h = 0;
        int n = 0;
        if (plat_display_last_frame(&pixels, &w, &h))
            for (int i = 0; i < w * h; ++i) n += (pixels[i] & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    osd_hide();
    RenderFrame(frame);
    EXPECT_EQ(white_pixels(), 0);
    osd_show("Paused");
    RenderFrame(frame);
    EXPECT_GT(white_pixels(), 20);
    present_shutdown();
    plat_window_destroy(main_window);
    main_window = nullptr;
}

}  // namespace
