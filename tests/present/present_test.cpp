// Palette conversion, the frame copy and the display error report, on the
// headless display layer.
#include "machine/machine.h"
#include "frontend/frontend.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/present.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

void set_cram(int index, uint16_t word) {
    vdp_state.cram[2 * index] = static_cast<uint8_t>(word >> 8);
    vdp_state.cram[2 * index + 1] = static_cast<uint8_t>(word);
    vdp_state.cram_dirty[index] = 1;
}

struct palette_case {
    int bits;
    uint16_t cram;
    uint32_t normal, highlight, shadow;
};

TEST(Palette, ConversionByDepth) {
    const palette_case cases[] = {
        // Highlight lies between normal and white: full white stays white,
        // black becomes mid grey.
        {15, 0x0EEE, 0x739C, 0x739C, 0x39CE},
        {32, 0x0EEE, 0x00E0E0E0, 0x00E0E0E0, 0x00707070},
        {24, 0x0EEE, 0x00E0E0E0, 0x00E0E0E0, 0x00707070},
        {32, 0x000E, 0x00E00000, 0x00E07070, 0x00700000},   // red only
        {32, 0x0E00, 0x000000E0, 0x007070E0, 0x00000070},   // blue only
        {32, 0x0444, 0x00404040, 0x00909090, 0x00202020},   // mid grey: shadow < normal < highlight
        {16, 0x0EEE, (28u << 11) | (56u << 5) | 28u, (28u << 11) | (56u << 5) | 28u, (14u << 11) | (28u << 5) | 14u},
        {15, 0x0000, 0x0000, (14u << 10) | (14u << 5) | 14u, 0x0000},
    };
    for (const palette_case& c : cases) {
        display_bits = c.bits;
        set_cram(5, c.cram);
        convert_palette(0);
        EXPECT_EQ(colour_table[5], c.normal) << c.bits << " " << std::hex << c.cram;
        EXPECT_EQ(colour_table[64 + 5], c.highlight) << c.bits << " " << std::hex << c.cram;
        EXPECT_EQ(colour_table[128 + 5], c.shadow) << c.bits << " " << std::hex << c.cram;
        EXPECT_EQ(vdp_state.cram_dirty[5], 0);
    }
}

TEST(Palette, OnlyDirtyEntriesUnlessForced) {
    display_bits = 32;
    vdp_reset();
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0x00E0E0E0u);   // the reset's grey ramp, all dirty
    vdp_state.cram[2 * 7 + 1] = 0x00;          // changed without a dirty flag
    vdp_state.cram[2 * 7] = 0x00;
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0x00E0E0E0u);
    convert_palette(1);
    EXPECT_EQ(colour_table[7], 0u);
    display_bits = 40;                          // deeper than any table: nothing stored
    set_cram(7, 0x0EEE);
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0u);
    EXPECT_EQ(vdp_state.cram_dirty[7], 0);
}

struct error_case {
    uint32_t code;
    const char* text;
};

TEST(DisplayError, Texts) {
    const error_case cases[] = {
        {0x80004005, "RenderFrame - DirectDraw Generic Error!\r\n"},
        {0x8007000E, "RenderFrame - Out Of Memory!\r\n"},
        {0x80070057, "RenderFrame - Invalid Parameters!\r\n"},
        {0x88760064, "RenderFrame - Invalid Caps Struct!\r\n"},
        {0x88760082, "RenderFrame - Invalid Object!\r\n"},
        {0x88760096, "RenderFrame - Invalid Rect!\r\n"},
        {0x887601AE, "RenderFrame - Surface is busy!\r\n"},
        {0x887601C2, "RenderFrame - Surface Lost!\r\n"},
        {0x88760231, "RenderFrame - Invalid DirectDraw GUID!\r\n"},
        {0x88760232, "RenderFrame - DirectDraw Already Created!\r\n"},
        {0x88760233, "RenderFrame - No DirectDraw Hardware!\r\n"},
        {0x88760248, "RenderFrame - Surface not locked!\r\n"},
        {0x88760999, "RenderFrame - DirectDraw Error Code Unknown [2457]\r\n"},
    };
    for (const error_case& c : cases) {
        char text[500];
        format_display_error(text, sizeof text, "RenderFrame", c.code);
        EXPECT_STREQ(text, c.text) << std::hex << c.code;
    }
}

class PresentTest : public ::testing::Test {
protected:
    // The frame as machine_run_frame would return it, from frame_buffer.
    static machine_frame shown_frame() {
        machine_frame f{};
        f.picture = frame_buffer;
        f.width = (vdp_state.vdp_regs[12] & 1) ? 320 : 256;
        f.height = 224;
        return f;
    }
    void SetUp() override {
        vdp_reset();
        full_screen = 0;
        frame_skip = 0;
        whole_frame_render = 0;
        main_window = plat_window_create("Velmora", 328, 267, false, nullptr);
        plat_msg m;
        while (plat_peek_message(&m)) {}
    }
    void TearDown() override {
        present_shutdown();
        plat_window_destroy(main_window);
        main_window = nullptr;
    }
    static bool quit_posted(int* code) {
        plat_msg m;
        while (plat_peek_message(&m))
            if (m.type == PM_QUIT) {
                *code = static_cast<int>(m.wparam);
                return true;
            }
        return false;
    }
};

TEST_F(PresentTest, ShownPictureUsesTheColourTable) {
    ASSERT_EQ(present_init(), 1);
    EXPECT_EQ(display_bits, 32);
    set_cram(0x11, 0x0E00);
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 320; ++x) frame_buffer[y * 320 + x] = static_cast<uint8_t>(x == 5 ? 0x11 : 0x91);
    vdp_state.vdp_regs[12] = 0x81;
    RenderFrame(shown_frame());
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_display_last_frame(&pixels, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(pixels[5], 0x0000E0u);
    EXPECT_EQ(pixels[223 * 320 + 6], 0x000070u);   // shadowed entry 0x11
    vdp_state.vdp_regs[12] = 0x00;                  // 32 cells: 256 pixels per row
    RenderFrame(shown_frame());
    ASSERT_TRUE(plat_display_last_frame(&pixels, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(pixels[256 + 5], 0x0000E0u);
}

TEST_F(PresentTest, InitFailureIsReportedAndQuits) {
    plat_display_headless_fail("create", DISPLAY_ERR_NOHARDWARE);
    EXPECT_EQ(present_init(), 0);
    int code = -1;
    EXPECT_TRUE(quit_posted(&code));
    EXPECT_EQ(code, 0);
    RenderFrame(shown_frame());   // no display: nothing happens
}

TEST_F(PresentTest, FailedBlitQuits) {
    ASSERT_EQ(present_init(), 1);
    plat_display_headless_fail("blit", DISPLAY_ERR_SURFACELOST);
    uint32_t before = plat_display_frames_shown();
    RenderFrame(shown_frame());
    EXPECT_EQ(plat_display_frames_shown(), before);
    int code = -1;
    EXPECT_TRUE(quit_posted(&code));
}

TEST_F(PresentTest, LockIsRetriedOnceBeforeAnError) {
    ASSERT_EQ(present_init(), 1);
    plat_display_headless_fail("lock_back", DISPLAY_ERR_INVALIDOBJECT);   // first attempt only
    uint32_t before = plat_display_frames_shown();
    RenderFrame(shown_frame());
    EXPECT_EQ(plat_display_frames_shown(), before + 1);
    int code = -1;
    EXPECT_FALSE(quit_posted(&code));
}

}  // namespace
