// Our VDP test cartridges run headless through velmora-run; the last shown
// picture must equal the reviewed reference picture kept beside the
// cartridge's source (carts/NAME/golden.png). With VELMORA_UPDATE_GOLDEN set
// in the environment the references are rewritten instead (review them
// before committing).
#include "tests/support/golden.h"
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct cart_case {
    const char* name;
    int frames;
};

std::string out_dir() {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/test_out/vdp";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the cartridge; the screenshot lands in out_dir()/NAME.png and the dump
// in out_dir()/NAME/.
void run_cart(const cart_case& c) {
    std::string dir = out_dir();
    std::filesystem::create_directories(dir + "/" + c.name);
    std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(c.frames) +
                      " --screenshot " + dir + "/" + c.name + ".png --dump " + dir + "/" + c.name + " " +
                      VELMORA_BINARY_DIR + "/carts/" + c.name + ".bin > " + dir + "/" + c.name + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class CartPicture : public ::testing::TestWithParam<cart_case> {};

TEST_P(CartPicture, MatchesTheReviewedPicture) {
    const cart_case& c = GetParam();
    run_cart(c);
    expect_reviewed_picture(out_dir() + "/" + c.name + ".png",
                            std::string(VELMORA_SOURCE_DIR) + "/carts/" + c.name + "/golden.png");
}

// The planes, window and shadow cartridges compute every name-table entry
// with a division: their set-up takes some ten frames.
INSTANTIATE_TEST_SUITE_P(Vdp, CartPicture,
                         ::testing::Values(cart_case{"vdp_planes", 20}, cart_case{"vdp_window", 20},
                                           cart_case{"vdp_sprites", 10}, cart_case{"vdp_shadow", 20},
                                           cart_case{"vdp_dma", 10}, cart_case{"vdp_ints", 10},
                                           cart_case{"vdp_shadow_rules", 10}, cart_case{"vdp_masking", 10},
                                           cart_case{"vdp_limits_h32", 10}, cart_case{"vdp_limits_h40", 10},
                                           cart_case{"vdp_interlace", 10}),
                         [](const ::testing::TestParamInfo<cart_case>& info) { return std::string(info.param.name); });

uint16_t word_at(const std::vector<uint8_t>& mem, size_t at) {
    return static_cast<uint16_t>((mem.at(at) << 8) | mem.at(at + 1));
}

TEST(CartMemory, HorizontalInterruptsComeEvery16Lines) {
    run_cart({"vdp_ints", 10});
    std::vector<uint8_t> wram = read_file(out_dir() + "/vdp_ints/wram.bin");
    ASSERT_EQ(wram.size(), 0x10000u);
    // HV counters read by the handler: the counter runs out near the end of
    // lines 15, 31, ... 223 (the first line after the active ones still
    // counts), and the handler reads the line that raised it, before the V
    // counter steps (at H 0xA5), all at the same H; nothing more in the frame.
    const int h = word_at(wram, 0x10) & 0xFF;
    EXPECT_TRUE(h >= 0x80 && h < 0xA5) << h;
    for (int k = 0; k < 14; ++k) {
        // The interrupt waits for the idle loop's branch to end: a few H steps of spread.
        EXPECT_EQ(word_at(wram, 0x10 + 2 * k) >> 8, 16 * (k + 1) - 1) << k;
        EXPECT_NEAR(word_at(wram, 0x10 + 2 * k) & 0xFF, h, 3) << k;
    }
    EXPECT_EQ(word_at(wram, 0x04), 14);   // and no more in the frame
    // Status read in the vertical interrupt: vertical blank; the pending
    // flag was cleared by the interrupt's acknowledge.
    EXPECT_EQ(word_at(wram, 0x08) & 0x88, 0x08);
    EXPECT_GT(word_at(wram, 0x02), 0);   // vertical interrupts counted
}

// What a program measures of the VDP's timing (carts/vdp_timing lists the
// results), against the console's figures in 40-cell mode, at 60 and 50 Hz.
TEST(CartMemory, TimingAsAProgramMeasuresIt) {
    struct region_case {
        const char* region;
        int lines;          // a frame's
        int jump;           // the V counter's: from << 8 | to
        int pal_bit;        // status bit 0
    };
    for (const region_case& r : {region_case{"us", 262, 0xEAE5, 0}, region_case{"eu", 313, 0x02CA, 1}}) {
        SCOPED_TRACE(r.region);
        const std::string dir = out_dir() + "/vdp_timing_" + r.region;
        std::filesystem::create_directories(dir);
        const std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --region " + r.region +
                                " --frames 200 --dump " + dir + " " + VELMORA_BINARY_DIR +
                                "/carts/vdp_timing.bin > " + dir + ".log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::vector<uint8_t> wram = read_file(dir + "/wram.bin");
        ASSERT_EQ(wram.size(), 0x10000u);
        auto w = [&](size_t o) { return word_at(wram, 0x100 + o); };
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&wram[0x100]), 4), "TIMG");
        // The V counter's steps a frame, with its one jump.
        EXPECT_EQ(w(0x04), r.lines);
        EXPECT_EQ(w(0x06), 1);
        EXPECT_EQ(w(0x08), r.jump);
        // The H counter moves between two reads, covers 0x00-0xFF and skips 0xB7-0xE3.
        EXPECT_EQ(w(0x10), 0);
        EXPECT_EQ(w(0x12), 0xFF);
        EXPECT_EQ(w(0x14), 0x00);
        EXPECT_GE(w(0x16), 500);
        // A 1 KB fill on active lines: DMA busy, for 17 bytes a line (about
        // 60 lines of the 40-cycle poll), then clear with the FIFO empty.
        EXPECT_EQ(w(0x20) & 0x0002, 0x0002);
        EXPECT_EQ(w(0x22) & 0x0202, 0x0200);
        const double fill_lines = w(0x24) * 40 / (3420.0 / 7);
        EXPECT_NEAR(fill_lines, 1024 / 17.0, 6);
        // Eight back-to-back writes on an active line fill the FIFO; it empties.
        EXPECT_EQ(w(0x26) & 0x0300, 0x0100);
        EXPECT_EQ(w(0x28) & 0x0300, 0x0200);
        // Vertical blanking shows on active lines while the display is off.
        EXPECT_EQ(w(0x2A) & 0x0008, 0x0008);
        EXPECT_EQ(w(0x2C) & 0x0009, r.pal_bit);
        // Horizontal interrupts a frame: every N + 1 lines over the 224
        // active lines and the first blank one.
        const int counter[] = {0, 1, 15, 223, 224, 255};
        const int expected[] = {225, 112, 14, 1, 1, 0};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(w(0x30 + 2 * k), expected[k]) << "register 10 = " << counter[k];
        // A vertical interrupt held by the mask is taken as soon as it drops.
        EXPECT_EQ(w(0x40), 0);
        EXPECT_EQ(w(0x42), 1);
        // A 4 KB 68000-to-VRAM DMA in the vertical blank holds the 68000 for
        // 4096 / 205 = 20 lines of the frame.
        const double plain = (w(0x50) << 16) | w(0x52), held = (w(0x54) << 16) | w(0x56);
        EXPECT_NEAR((plain - held) / plain * r.lines, 4096 / 205.0, 1.0);
    }
}

// Register 10 rewritten on the frame's last line, as soon as the vertical
// blank ends: the next frame's first interrupt still comes on the line the
// old value gives, and one only (BlastEm and Mednafen show the same).
TEST(CartMemory, LastLineKeepsTheHorizontalCounterLoaded) {
    run_cart({"vdp_hint_reload", 20});
    std::vector<uint8_t> wram = read_file(out_dir() + "/vdp_hint_reload/wram.bin");
    ASSERT_EQ(wram.size(), 0x10000u);
    EXPECT_EQ(word_at(wram, 0), 1);      // interrupts up to line 228
    EXPECT_EQ(word_at(wram, 2), 17);     // the line of the first
}

TEST(CartMemory, OverlappingSpritesSetCollision) {
    run_cart({"vdp_sprites", 10});
    std::vector<uint8_t> wram = read_file(out_dir() + "/vdp_sprites/wram.bin");
    ASSERT_EQ(wram.size(), 0x10000u);
    EXPECT_EQ(word_at(wram, 0x04), 0x20);
}

}  // namespace
