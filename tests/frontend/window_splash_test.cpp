// The splash window and the program's built-in pictures.
#include "frontend/pictures.h"
#include "window_fixture.h"
#include <set>

namespace {

TEST_F(WindowTest, SplashShowsTheProgramsPicture) {
    splash_create();
    ASSERT_NE(splash_window, nullptr);
    const plat_picture* shown = plat_headless_window_picture(splash_window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 640);
    EXPECT_EQ(shown->height, 439);
    EXPECT_EQ(shown->pixels.size(), 640u * 439u);
    std::set<uint8_t> used(shown->pixels.begin(), shown->pixels.end());
    EXPECT_GT(used.size(), 32u);   // a picture, not a blank
    std::set<uint32_t> colours;
    for (uint8_t i : used) colours.insert(shown->palette[i]);
    EXPECT_GT(colours.size(), 32u);   // with its own colours, not an empty table
    int w = 0, h = 0;
    plat_window_size(splash_window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 439);
    splash_destroy();
    EXPECT_EQ(splash_window, nullptr);
    splash_destroy();   // harmless when already gone
}

}  // namespace
