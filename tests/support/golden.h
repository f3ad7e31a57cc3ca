// Reviewed reference pictures: a screenshot must equal its golden PNG pixel
// for pixel. With VELMORA_UPDATE_GOLDEN set in the environment the reference
// is rewritten from the screenshot instead (review it before committing).
#pragma once
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline void expect_reviewed_picture(const std::string& shot, const std::string& golden) {
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference rewritten: " << golden;
    }
    std::vector<uint32_t> got, want;
    int gw = 0, gh = 0, ww = 0, wh = 0;
    ASSERT_TRUE(plat_png_read(shot.c_str(), &got, &gw, &gh)) << shot;
    ASSERT_TRUE(plat_png_read(golden.c_str(), &want, &ww, &wh)) << golden;
    ASSERT_EQ(gw, ww) << golden;
    ASSERT_EQ(gh, wh) << golden;
    int differing = 0, first = -1;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "first difference at x " << first % gw << " y " << first / gw << " (see " << shot
                            << ")";
}
