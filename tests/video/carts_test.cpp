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

INSTANTIATE_TEST_SUITE_P(Vdp, CartPicture,
                         ::testing::Values(cart_case{"vdp_planes", 10}, cart_case{"vdp_window", 10},
                                           cart_case{"vdp_sprites", 10}, cart_case{"vdp_shadow", 10},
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
    // HV counters read by the handler: lines 16, 32, ... 208, nothing from 224 on.
    for (int k = 0; k < 13; ++k) EXPECT_EQ(word_at(wram, 0x10 + 2 * k), ((16 * (k + 1)) << 8) | 0x30) << k;
    EXPECT_EQ(word_at(wram, 0x10 + 2 * 13), 0);
    // Status read in the vertical interrupt: vint pending and vertical blank.
    EXPECT_EQ(word_at(wram, 0x08) & 0x88, 0x88);
    EXPECT_GT(word_at(wram, 0x02), 0);   // vertical interrupts counted
}

TEST(CartMemory, OverlappingSpritesSetCollision) {
    run_cart({"vdp_sprites", 10});
    std::vector<uint8_t> wram = read_file(out_dir() + "/vdp_sprites/wram.bin");
    ASSERT_EQ(wram.size(), 0x10000u);
    EXPECT_EQ(word_at(wram, 0x04), 0x20);
}

}  // namespace
