// What the window tells a player, in whole runs on the headless backend: the
// title (the game's name after the frame rate, "Paused" while paused), the
// messages of F1 / F2, the frame skip's steps, the screenshot's path, a
// scale too large for the desktop, and start-up warnings queued in order.
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "base/report.h"
#include "platform/platform.h"
#include "present/osd.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

fs::path out_dir(const char* name) {
    fs::path dir = fs::path(VELMORA_BINARY_DIR) / "test_out" / "player_messages" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// "bra.s *" at 0x200 under a header whose overseas name is padded with
// spaces, as headers are; country "U" or "E".
std::string named_cart(const fs::path& dir, const char* country) {
    std::vector<uint8_t> image(0x400, 0);
    const uint8_t vectors[8] = {0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x02, 0x00};
    std::memcpy(image.data(), vectors, 8);
    std::memcpy(&image[0x100], "SEGA MEGA DRIVE ", 16);
    std::memset(&image[0x120], ' ', 0x60);
    std::memcpy(&image[0x150], "  IDLE   TEST CART", 18);
    std::memset(&image[0x1F0], ' ', 16);
    image[0x1F0] = static_cast<uint8_t>(country[0]);
    image[0x200] = 0x60;
    image[0x201] = 0xFE;
    const std::string path = (dir / "named.bin").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    return path;
}

// What the window showed at the start of one pass.
struct seen {
    std::string title, message;
};
std::vector<seen> passes_seen;

void look(uint64_t) {
    seen s;
    if (main_window != nullptr) s.title = plat_window_title(main_window);
    if (const char* m = osd_current(plat_millis())) s.message = m;
    passes_seen.push_back(s);
}

struct message_case {
    const char* name;
    const char* script;
    int screen_w, screen_h, scale;
    const char* country;
    size_t pass;              // the pass to look at (the loop takes one message a pass)
    const char* title_end;    // the title ends with this ("" : not looked at)
    const char* message;      // the message starts with this ("" : none shown)
};

const message_case kCases[] = {
    {"title names the game", "", 640, 480, 0, "U", 5, " FPS - IDLE TEST CART", ""},
    {"paused", "3 p down\n3 p up\n", 640, 480, 0, "U", 6, "Velmora .13b - Paused - IDLE TEST CART", "Paused"},
    {"running again", "3 p down\n3 p up\n6 p down\n6 p up\n", 640, 480, 0, "U", 9, " FPS - IDLE TEST CART", ""},
    {"F1", "3 f1 down\n3 f1 up\n", 640, 480, 0, "U", 4, "", "Whole-frame renderer: mid-frame effects are not drawn"},
    {"F2", "3 f1 down\n3 f1 up\n4 f2 down\n4 f2 up\n", 640, 480, 0, "U", 8, "",
     "Line renderer: mid-frame effects are drawn"},
    {"first plus", "3 plus down\n3 plus up\n", 640, 480, 0, "U", 4, "", "Frame skip 2: 1 frame in 2 shown"},
    {"second plus", "3 plus down\n3 plus up\n4 plus down\n4 plus up\n", 640, 480, 0, "U", 8, "",
     "Frame skip 3: 1 frame in 3 shown"},
    {"minus from 2", "3 plus down\n3 plus up\n4 minus down\n4 minus up\n", 640, 480, 0, "U", 8, "",
     "Frame skip off: every frame shown"},
    {"scale too large", "", 1920, 1080, 5, "U", 2, "", "Scale 5 does not fit the 1920x1080 desktop; using 4"},
    {"scale too large at 50 Hz", "", 1920, 1080, 8, "E", 2, "", "Scale 8 does not fit the 1920x1080 desktop; using 3"},
    {"scale that fits", "", 1920, 1080, 4, "U", 2, "", ""},
};

class PlayerMessages : public testing::Test {
protected:
    void SetUp() override {
        settings = settings_defaults();
        settings.splash = false;
        for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);
        frame_skip = 0;
        whole_frame_render = 0;
        osd_hide();
    }
    void TearDown() override {
        fatal_error_clear();
        frontend_report_fatal();
        settings = settings_defaults();
        machine_set_model(console_model{});
        plat_headless_set_screen_size(640, 480);
        frame_skip = 0;
        whole_frame_render = 0;
        osd_hide();
    }
    int run(const std::string& path, int64_t passes, const char* script) {
        script_ = key_script{};
        std::string error;
        EXPECT_TRUE(key_script_parse(script, &script_, &error)) << error;
        run_options options;
        options.frame_limit = passes;
        options.keys = &script_;
        options.pass_hook = look;
        passes_seen.clear();
        return velmora_main(path.c_str(), options);
    }
    key_script script_;
};

TEST_F(PlayerMessages, WhatTheWindowSays) {
    for (const message_case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string cart = named_cart(out_dir("carts"), c.country);
        plat_headless_set_screen_size(c.screen_w, c.screen_h);
        settings.scale = c.scale;
        testing::internal::CaptureStderr();
        const int status = run(cart, static_cast<int64_t>(c.pass) + 1, c.script);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << err;
        ASSERT_GT(passes_seen.size(), c.pass);
        const seen& s = passes_seen[c.pass];
        if (c.title_end[0] != '\0') {
            ASSERT_GE(s.title.size(), std::strlen(c.title_end)) << s.title;
            EXPECT_EQ(s.title.substr(s.title.size() - std::strlen(c.title_end)), c.title_end) << s.title;
        }
        if (c.message[0] == '\0') EXPECT_EQ(s.message, "");
        else EXPECT_EQ(s.message.rfind(c.message, 0), 0u) << s.message;
        TearDown();
    }
}

TEST_F(PlayerMessages, TheScreenshotMessageNamesItsFile) {
    const fs::path dir = out_dir("shots");
    const std::string folder = (dir / "Pictures").string();
    const char* saved = std::getenv("XDG_PICTURES_DIR");
    const std::string keep = saved ? saved : "";
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    testing::internal::CaptureStderr();
    const int status = run(named_cart(dir, "U"), 6, "3 f9 down\n3 f9 up\n");
    const std::string err = testing::internal::GetCapturedStderr();
    if (saved) setenv("XDG_PICTURES_DIR", keep.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
    ASSERT_EQ(status, 0) << err;
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(folder)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << err;
    EXPECT_EQ(passes_seen[5].message, "Screenshot saved: " + shots[0].string());
}

// Start-up warnings wait their turn: each shows for its time, in the order
// given, and a message of the player's own comes first without losing them.
TEST_F(PlayerMessages, QueuedWarningsShowOneAfterAnother) {
    osd_clear_queue();
    osd_queue("first warning");
    osd_queue("second warning");
    const uint32_t t = plat_millis();
    EXPECT_STREQ(osd_current(t), "first warning");
    EXPECT_STREQ(osd_current(t + kOsdQueuedMillis - 1), "first warning");
    EXPECT_STREQ(osd_current(t + kOsdQueuedMillis), "second warning");
    osd_show("Paused");
    EXPECT_STREQ(osd_current(plat_millis()), "Paused");
    osd_hide();
    EXPECT_EQ(osd_current(plat_millis() + 2 * kOsdQueuedMillis), nullptr);
    for (int i = 0; i < kOsdQueueLength + 3; ++i) osd_queue(("warning " + std::to_string(i)).c_str());
    const uint32_t u = plat_millis();
    for (int i = 0; i < kOsdQueueLength; ++i)
        EXPECT_EQ(osd_current(u + static_cast<uint32_t>(i) * kOsdQueuedMillis), "warning " + std::to_string(i));
    EXPECT_EQ(osd_current(u + kOsdQueueLength * kOsdQueuedMillis), nullptr);   // the newest were dropped
}

}  // namespace
