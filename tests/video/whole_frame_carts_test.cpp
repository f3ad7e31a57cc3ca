// The whole-frame renderer (F1) against the line renderer on our cartridges:
// identical where both draw the same thing, and different exactly where the
// cell-by-cell renderer is defined to differ (no window layer).
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
std::string out_dir() {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/test_out/whole_frame";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs a cartridge for 20 frames (past the slowest set-up), with F1 held
// from the first frame when whole is set, and returns its last picture.
std::vector<uint32_t> picture(const std::string& cart, bool whole, int* width) {
    std::string dir = out_dir();
    std::string keys = dir + "/f1.keys";
    std::ofstream(keys) << "0 f1 down\n";
    std::string shot = dir + "/" + cart + (whole ? "_whole.png" : "_line.png");
    std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames 20 --screenshot " + shot +
                      (whole ? " --keys " + keys : std::string()) + " " + VELMORA_BINARY_DIR + "/carts/" + cart +
                      ".bin > " + dir + "/" + cart + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint32_t> pixels;
    int height = 0;
    EXPECT_TRUE(plat_png_read(shot.c_str(), &pixels, width, &height)) << shot;
    return pixels;
}

TEST(WholeFrameRenderer, AgreesWhereNothingDiffers) {
    // Backdrop and pad-driven colours only: no window, scroll or sprites.
    int w = 0;
    std::vector<uint32_t> line = picture("pad_echo", false, &w);
    std::vector<uint32_t> whole = picture("pad_echo", true, &w);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line, whole);
}

TEST(WholeFrameRenderer, HasNoWindowLayer) {
    // The window of vdp_window covers the top three cell rows and the screen
    // from cell column 28 rightwards; only there may the pictures differ
    // (besides the edge columns, where the cell renderer's fine scroll spills).
    int w = 0;
    std::vector<uint32_t> line = picture("vdp_window", false, &w);
    std::vector<uint32_t> whole = picture("vdp_window", true, &w);
    ASSERT_EQ(line.size(), whole.size());
    ASSERT_GT(w, 0);
    int inside = 0, outside = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == whole[i]) continue;
        int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        bool in_window = y < 24 || x >= 28 * 8;
        bool edge = x < 8 || x >= w - 8;
        if (in_window) ++inside;
        else if (!edge) ++outside;
    }
    EXPECT_GT(inside, 24 * w / 2) << "the window area should show the planes instead";
    EXPECT_EQ(outside, 0);
}
}  // namespace
