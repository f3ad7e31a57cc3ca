// Real cartridge software nobody here wrote (../shared/roms): each boots,
// draws what it is known to draw, and the line-scroll sample moves with the pad.
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {
const std::string kRoms = std::string(VELMORA_SHARED_DIR) + "/roms/";

struct shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Runs a sample for some frames, with Right held from the start when asked.
shot run(const std::string& rom, int frames, bool hold_right = false) {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/test_out/roms";
    std::filesystem::create_directories(dir);
    std::string png = dir + "/" + rom + "_" + std::to_string(frames) + ".png";
    std::string keys;
    if (hold_right) {
        keys = " --keys " + dir + "/right.keys";
        std::ofstream(dir + "/right.keys") << "0 right down\n";
    }
    std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(frames) +
                      keys + " --screenshot " + png + " " + kRoms + rom + ".bin > " + png + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    shot s;
    EXPECT_TRUE(plat_png_read(png.c_str(), &s.pixels, &s.width, &s.height)) << png;
    return s;
}

class SampleRoms : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kRoms + "basics_hello-world.bin"))
            GTEST_SKIP() << "sample cartridges not found in " << kRoms;
    }
};

TEST_F(SampleRoms, HelloWorldWritesItsTextAtCell12_12) {
    shot s = run("basics_hello-world", 60);
    ASSERT_EQ(s.width, 320);
    // "Hello world !" is 13 cells from (12, 12): text pixels there, none elsewhere.
    int inside = 0, outside = 0;
    uint32_t backdrop = s.at(0, 0);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.at(x, y) == backdrop) continue;
            bool in_text = y >= 96 && y < 104 && x >= 96 && x < 96 + 13 * 8;
            (in_text ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(SampleRoms, ImageFillsTheScreenWithItsPalette) {
    shot s = run("basics_image", 60);
    std::set<uint32_t> colours(s.pixels.begin(), s.pixels.end());
    EXPECT_GE(colours.size(), 2u);
    size_t lit = 0;
    for (uint32_t p : s.pixels) lit += p != s.pixels[0];
    EXPECT_GT(lit, s.pixels.size() / 10) << "the picture should cover much of the screen";
}

TEST_F(SampleRoms, LineScrollMovesThePictureWithThePad) {
    // The picture stands still until the pad moves it.
    EXPECT_EQ(run("fx_scroll_linescroll", 100).pixels, run("fx_scroll_linescroll", 110).pixels);
    shot a = run("fx_scroll_linescroll", 100, true);
    shot b = run("fx_scroll_linescroll", 110, true);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    std::set<uint32_t> colours(a.pixels.begin(), a.pixels.end());
    EXPECT_GT(colours.size(), 8u);
    EXPECT_NE(a.pixels, b.pixels) << "with Right held the scrolled lines should move";
}
}  // namespace
