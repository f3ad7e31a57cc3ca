// Palette conversion, the frame copy and the display error report, on the
// headless display layer.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "frontend/frontend.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/present.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Stores a CRAM word high byte first and sets the entry's dirty flag, which convert_palette(0)
// looks for before converting an entry.
void set_cram(int index, uint16_t word) {
    vdp_state.cram[2 * index] = static_cast<uint8_t>(word >> 8);
    vdp_state.cram[2 * index + 1] = static_cast<uint8_t>(word);
    vdp_state.cram_dirty[index] = 1;
}

// The console's output for each 3-bit component value, as measured on the
// hardware (255 = full scale), and the same levels in 5 and 6 bits.
struct level_row {
    // Each array is indexed by a component's 3-bit value 0-7 and gives the 8-bit level and its
    // 5-bit and 6-bit forms.
    uint32_t eight[8], five[8], six[8];
};
const level_row kNormal = {{0, 52, 87, 116, 144, 172, 206, 255},
                           {0, 6, 11, 14, 18, 21, 25, 31},
                           {0, 13, 21, 29, 36, 42, 51, 63}};
// Shadow tops out at 130, the same level as the highlight's bottom.
const level_row kShadow = {{0, 29, 52, 70, 87, 101, 116, 130},
                           {0, 4, 6, 9, 11, 12, 14, 16},
                           {0, 7, 13, 17, 21, 25, 29, 32}};
const level_row kHighlight = {{130, 144, 158, 172, 187, 206, 228, 255},
                              {16, 18, 19, 21, 23, 25, 28, 31},
                              {32, 36, 39, 42, 46, 51, 56, 63}};

// Packs one colour as the display stores it: 5:5:5 with red at bit 10 for 15 bits, 5:6:5 with the
// 6-bit green for 16 bits, else 8:8:8 with red at bit 16. Value 7 in all three channels gives
// 0xFFFFFF at 32 bits.
uint32_t expected(int bits, const level_row& l, int r, int g, int b) {
    switch (bits) {
    case 15: return (l.five[r] << 10) | (l.five[g] << 5) | l.five[b];
    case 16: return (l.five[r] << 11) | (l.six[g] << 5) | l.five[b];
    default: return (l.eight[r] << 16) | (l.eight[g] << 8) | l.eight[b];
    }
}

// For each depth and value, entry 5 is checked in all three blocks of colour_table: normal at 5,
// highlight at 64 + 5 and shadow at 128 + 5.
TEST(Palette, ConsoleLevelsInEveryDepth) {
    for (int bits : {15, 16, 24, 32}) {
        display_bits = bits;
        for (int v = 0; v < 8; ++v) {
            // Different values per channel, so a swapped channel shows.
            const int r = v, g = (v + 3) & 7, b = (v + 5) & 7;
            // Red sits in bits 1-3, green in 5-7 and blue in 9-11. With v = 2 (r 2, g 5, b 7) the
            // word is 0xEA4, and 0xFB5 once 0x111 is ORed in.
            set_cram(5, static_cast<uint16_t>((b << 9) | (g << 5) | (r << 1) | 0x111));   // bit 0 of each nibble ignored
            convert_palette(0);
            const std::string label = std::to_string(bits) + " bits, value " + std::to_string(v);
            EXPECT_EQ(colour_table[5], expected(bits, kNormal, r, g, b)) << label;
            EXPECT_EQ(colour_table[128 + 5], expected(bits, kShadow, r, g, b)) << label;
            EXPECT_EQ(colour_table[64 + 5], expected(bits, kHighlight, r, g, b)) << label;
            // Converting an entry clears its dirty flag.
            EXPECT_EQ(vdp_state.cram_dirty[5], 0);
        }
    }
    // White is full scale, black is 0.
    display_bits = 32;
    set_cram(6, 0x0EEE);
    set_cram(7, 0x0000);
    convert_palette(0);
    EXPECT_EQ(colour_table[6], 0x00FFFFFFu);
    EXPECT_EQ(colour_table[7], 0u);
}

TEST(Palette, OnlyDirtyEntriesUnlessForced) {
    display_bits = 32;
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0x00FFFFFFu);   // the reset's grey ramp, all dirty
    vdp_state.cram[2 * 7 + 1] = 0x00;          // changed without a dirty flag
    vdp_state.cram[2 * 7] = 0x00;
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0x00FFFFFFu);
    // A non-zero argument reconverts every entry whether dirty or not, so the CRAM change made
    // without a flag now shows.
    convert_palette(1);
    EXPECT_EQ(colour_table[7], 0u);
    display_bits = 40;                          // deeper than any table: nothing stored
    set_cram(7, 0x0EEE);
    convert_palette(0);
    EXPECT_EQ(colour_table[7], 0u);
    // The dirty flag is cleared even though no table entry was written.
    EXPECT_EQ(vdp_state.cram_dirty[7], 0);
}

struct error_case {
    uint32_t code;
    const char* text;
};

// Each text is the caller's name, a dash, the code's message and CRLF. An unlisted code gives its
// number instead: here 2457, which is 0x999.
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

// SetUp resets the frame timing before the VDP, clears full_screen, frame_skip and
// whole_frame_render, creates main_window and drains its pending messages, so any quit found later
// was posted during the test. TearDown shuts the display down before destroying the window.
class PresentTest : public ::testing::Test {
protected:
    // The frame as machine_run_frame would return it, from frame_buffer.
    static machine_frame shown_frame() {
        machine_frame f{};
        f.picture = frame_buffer;
        // Bit 0 of register 12 picks the width: 0x81 and 0x87 read as 320 pixels, 0x00 as 256.
        f.width = (vdp_state.vdp_regs[12] & 1) ? 320 : 256;
        f.height = 224;
        return f;
    }
    void SetUp() override {
        frame_timing_reset();   // the machine resets the frame timing with the VDP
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
    // Consumes queued messages until it finds a PM_QUIT and returns that message's wparam through
    // code; any other messages are dropped.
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
    // Byte 0x91 is entry 0x11 with bit 7 set, which selects the shadow block at 128. Full blue
    // shadowed is level 130, which is 0x82.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 320; ++x) frame_buffer[y * 320 + x] = static_cast<uint8_t>(x == 5 ? 0x11 : 0x91);
    vdp_state.vdp_regs[12] = 0x81;
    RenderFrame(shown_frame());
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_display_last_frame(&pixels, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(pixels[5], 0x0000FFu);
    EXPECT_EQ(pixels[223 * 320 + 6], 0x000082u);   // shadowed entry 0x11
    vdp_state.vdp_regs[12] = 0x00;                  // 32 cells: 256 pixels per row
    RenderFrame(shown_frame());
    ASSERT_TRUE(plat_display_last_frame(&pixels, &w, &h));
    EXPECT_EQ(w, 256);
    // At 256 wide, frame_buffer rows stay 320 bytes apart, so row 1, column 5 comes from
    // frame_buffer[325], entry 0x11, and lands at display index 256 + 5.
    EXPECT_EQ(pixels[256 + 5], 0x0000FFu);
}

TEST_F(PresentTest, DoubleResolutionShowsBothFields) {
    ASSERT_EQ(present_init(), 1);
    set_cram(1, 0x000E);
    set_cram(2, 0x0E00);
    // Even rows hold entry 1 (0x000E, full red, 0xFF0000) and odd rows hold entry 2 (0x0E00, full
    // blue), so rows 446 and 447 tell the two fields apart.
    for (int y = 0; y < 448; ++y) std::memset(frame_buffer + y * 320, y % 2 ? 2 : 1, 320);
    vdp_state.vdp_regs[12] = 0x87;
    machine_frame f = shown_frame();
    f.height = 448;
    RenderFrame(f);
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_display_last_frame(&pixels, &w, &h));
    EXPECT_EQ(h, 448);
    EXPECT_EQ(pixels[446 * 320], 0xFF0000u);
    EXPECT_EQ(pixels[447 * 320 + 319], 0x0000FFu);
    // The screenshot form keeps all 448 rows too.
    std::vector<uint32_t> shot;
    present_frame_pixels(f, &shot);
    ASSERT_EQ(shot.size(), 320u * 448);
    EXPECT_EQ(shot[447 * 320], 0x0000FFu);
}

TEST_F(PresentTest, InitFailureIsReportedAndQuits) {
    // The injected failure makes present_init return 0 and post a quit with code 0, and the later
    // RenderFrame must then do nothing.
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
    // A failed blit counts no frame as shown.
    EXPECT_EQ(plat_display_frames_shown(), before);
    int code = -1;
    EXPECT_TRUE(quit_posted(&code));
}

TEST_F(PresentTest, LockIsRetriedOnceBeforeAnError) {
    ASSERT_EQ(present_init(), 1);
    plat_display_headless_fail("lock_back", DISPLAY_ERR_INVALIDOBJECT);   // first attempt only
    uint32_t before = plat_display_frames_shown();
    RenderFrame(shown_frame());
    // The retried lock succeeds, so the frame is shown and no quit is posted.
    EXPECT_EQ(plat_display_frames_shown(), before + 1);
    int code = -1;
    EXPECT_FALSE(quit_posted(&code));
}

}  // namespace
