// V30 (240 lines) through the console model: our cartridge vdp_v30 run in
// this process on a 50 Hz console shows 240 lines, equal to its reviewed
// picture (carts/vdp_v30/golden.png; VELMORA_UPDATE_GOLDEN rewrites it), and
// on a 60 Hz console the same picture's first 224 lines.
#include "frontend/frontend.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "platform/png_io.h"
#include "present/present.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<uint32_t> run_v30(int region, int* height) {
    settings.region = region;   // the cartridge's header would say 60 Hz
    run_options options;
    options.frame_limit = 10;
    options.present = false;
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/vdp_v30.bin";
    EXPECT_EQ(velmora_main(cart.c_str(), options), 0);
    settings.region = REGION_AUTO;
    machine_set_model({});
    machine_frame frame = velmora_last_frame();
    *height = frame.height;
    std::vector<uint32_t> pixels;
    present_frame_pixels(frame, &pixels);
    return pixels;
}

TEST(V30, FortyLinesMoreAt50Hz) {
    int pal_height = 0, ntsc_height = 0;
    std::vector<uint32_t> pal = run_v30(REGION_EU, &pal_height);
    std::vector<uint32_t> ntsc = run_v30(REGION_US, &ntsc_height);
    ASSERT_EQ(pal_height, 240);
    ASSERT_EQ(ntsc_height, 224);
    ASSERT_EQ(pal.size(), 320u * 240);
    ASSERT_EQ(ntsc.size(), 320u * 224);
    EXPECT_TRUE(std::equal(ntsc.begin(), ntsc.end(), pal.begin())) << "the first 224 lines agree";

    const std::string golden = std::string(VELMORA_SOURCE_DIR) + "/carts/vdp_v30/golden.png";
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(plat_png_write(golden.c_str(), pal.data(), 320, 240));
        GTEST_SKIP() << "reference rewritten: " << golden;
    }
    std::vector<uint32_t> want;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_png_read(golden.c_str(), &want, &w, &h)) << golden;
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    EXPECT_EQ(pal, want);
}
}  // namespace
