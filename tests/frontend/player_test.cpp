// Whole runs on the headless backend for what a player meets: the region
// from the header (version register and frame rate), the second pad and the
// six-button pad driven by a key script, taps shorter than a frame, pause,
// reset, screenshots, and the start-up's messages; what the window tells a
// player: the title (the game's name after the frame rate, "Paused" while
// paused), the messages of F1 / F2, the frame skip's steps, the screenshot's
// path, a scale too large for the desktop, and start-up warnings in order.
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "frontend/region.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "base/report.h"
#include "io/io.h"
#include "platform/platform.h"
#include "platform/png_io.h"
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
    fs::path dir = fs::path(VELMORA_BINARY_DIR) / "test_out" / "player" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A cartridge that loops for ever: the vectors, the header's overseas name
// (padded with spaces, as headers are) and country field, and "bra.s *" at 0x200. Its 68000 program counts nothing; the machine's
// timing is what is looked at.
std::string idle_cart(const fs::path& dir, const char* country) {
    std::vector<uint8_t> image(0x400, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(0, 0x00FFFE00);
    put32(4, 0x00000200);
    std::memcpy(&image[0x100], "SEGA MEGA DRIVE ", 16);
    std::memset(&image[0x120], ' ', 0x60);
    std::memcpy(&image[0x150], "  IDLE   TEST CART", 18);
    std::memset(&image[0x1F0], ' ', 16);
    std::memcpy(&image[0x1F0], country, std::strlen(country));
    image[0x200] = 0x60;
    image[0x201] = 0xFE;
    const std::string path = (dir / "idle.bin").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    return path;
}

class PlayerRun : public testing::Test {
protected:
    void SetUp() override {
        settings = settings_defaults();
        settings.splash = false;
        for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);
        pad_state[0] = pad_record{};
        pad_state[1] = pad_record{};
        frame_skip = 0;
    }
    void TearDown() override {
        fatal_error_clear();
        frontend_report_fatal();   // forgets the error it showed
        settings = settings_defaults();
        machine_set_model(console_model{});
        pad_state[0] = pad_record{};
        pad_state[1] = pad_record{};
        frame_skip = 0;
        whole_frame_render = 0;
        plat_headless_set_screen_size(640, 480);
        osd_hide();
    }
    // Runs path for `passes` passes of the loop with the script's keys.
    int run(const std::string& path, int64_t passes, const char* script = "",
            void (*hook)(uint64_t pass) = nullptr) {
        script_ = key_script{};
        std::string error;
        EXPECT_TRUE(key_script_parse(script, &script_, &error)) << error;
        run_options options;
        options.frame_limit = passes;
        options.keys = &script_;
        options.pass_hook = hook;
        return velmora_main(path.c_str(), options);
    }
    key_script script_;
};

struct region_case {
    const char* country;
    int setting;          // REGION_AUTO: from the header
    uint32_t version;
    int lines;
};

TEST_F(PlayerRun, RegionFromTheHeaderSetsTheVersionRegisterAndTheFrameRate) {
    const fs::path dir = out_dir("region");
    const region_case cases[] = {
        {"JUE", REGION_AUTO, 0xA0, 262}, {"J", REGION_AUTO, 0x20, 262},  {"E", REGION_AUTO, 0xE0, 313},
        {"U", REGION_AUTO, 0xA0, 262},   {"JE", REGION_AUTO, 0x20, 262}, {"UE", REGION_AUTO, 0xA0, 262},
        {"EJ", REGION_AUTO, 0x20, 262},  {"4", REGION_AUTO, 0xA0, 262},  {"1", REGION_AUTO, 0x20, 262},
        {"8", REGION_AUTO, 0xE0, 313},   {"F", REGION_AUTO, 0xA0, 262},  {"9", REGION_AUTO, 0x20, 262},
        {"A", REGION_AUTO, 0xE0, 313},   {"", REGION_AUTO, 0xA0, 262},   {"EUROPE", REGION_AUTO, 0xE0, 313},
        {"ju", REGION_AUTO, 0xA0, 262},  {"JUE", REGION_EU, 0xE0, 313},  {"E", REGION_JP, 0x20, 262},
        {"E", REGION_US, 0xA0, 262},
    };
    for (const region_case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.country + "\" setting " + std::to_string(c.setting));
        settings.region = c.setting;
        ASSERT_EQ(run(idle_cart(dir, c.country), 3), 0);
        EXPECT_EQ(io_version(), c.version);
        EXPECT_EQ(frame_timing.lines_per_frame, c.lines);
    }
}

TEST_F(PlayerRun, APalCartridgeRunsFiftyFramesPerEmulatedSecond) {
    const fs::path dir = out_dir("pal");
    struct rate_case {
        const char* country;
        double fps;
    };
    for (const rate_case& c : {rate_case{"E", 49.70}, rate_case{"U", 59.92}}) {
        SCOPED_TRACE(c.country);
        ASSERT_EQ(run(idle_cart(dir, c.country), 100), 0);
        // The emulated time the frames took: lines of 3420 master clocks at the console's master clock.
        const double seconds = 100.0 * frame_timing.lines_per_frame * frame_timing.master_per_line /
                               frame_timing.master_clock;
        EXPECT_NEAR(100.0 / seconds, c.fps, 0.01);
        EXPECT_EQ(frame_timing.frame, 100u);
    }
}

// The pad cartridge reads both ports through a whole six-button cycle once a frame.
TEST_F(PlayerRun, BothPadsAndTheSixButtonPadThroughAKeyScript) {
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/pad_six.bin";
    if (!std::ifstream(cart)) GTEST_SKIP() << "cartridge not built: " << cart;
    struct pads_case {
        const char* name;
        int types[2];
        const char* script;
        uint8_t port1[8], port2[8];
    };
    const pads_case cases[] = {
        {"six-button pad 1 with X and Mode, three-button pad 2 with Up and B", {PAD_TYPE_6, PAD_TYPE_3},
         "0 q down\n0 rshift down\n0 t down\n0 k down\n",
         {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x30, 0x73, 0x3F}, {0x6E, 0x32, 0x6E, 0x32, 0x6E, 0x32, 0x6E, 0x32}},
        {"both six-button, pad 2 with Z and Start", {PAD_TYPE_6, PAD_TYPE_6}, "0 o down\n0 space down\n",
         {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x30, 0x7F, 0x3F}, {0x7F, 0x13, 0x7F, 0x13, 0x7F, 0x10, 0x7E, 0x1F}},
        {"nothing in port 2: its keys read nothing", {PAD_TYPE_3, PAD_TYPE_NONE}, "0 t down\n0 a down\n",
         {0x7F, 0x23, 0x7F, 0x23, 0x7F, 0x23, 0x7F, 0x23}, {0x7F, 0x3F, 0x7F, 0x3F, 0x7F, 0x3F, 0x7F, 0x3F}},
    };
    for (const pads_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings.pads[0].type = c.types[0];
        settings.pads[1].type = c.types[1];
        ASSERT_EQ(run(cart, 12, c.script), 0);
        ASSERT_GE(cpu68k_ram[0x10] << 8 | cpu68k_ram[0x11], 5);   // frames the cartridge counted
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(cpu68k_ram[i], c.port1[i]) << "port 1 read " << i + 1;
            EXPECT_EQ(cpu68k_ram[8 + i], c.port2[i]) << "port 2 read " << i + 1;
        }
    }
}

// A press and release within one frame still acts.
TEST_F(PlayerRun, TapsShorterThanAFrameCount) {
    const fs::path dir = out_dir("taps");
    const std::string cart = idle_cart(dir, "U");
    ASSERT_EQ(run(cart, 100, "3 escape down\n3 escape up\n"), 0);
    EXPECT_EQ(velmora_frames_run(), 3u);   // left before the frame of pass 3
    // Plus held for ten frames is one step of frame skip (0 to 2); two taps are two.
    ASSERT_EQ(run(cart, 20, "0 plus down\n10 plus up\n12 kp_plus down\n12 kp_plus up\n"), 0);
    EXPECT_EQ(frame_skip, 3);
    ASSERT_EQ(run(cart, 20, "0 plus down\n0 plus up\n1 minus down\n1 minus up\n2 minus down\n2 minus up\n"), 0);
    EXPECT_EQ(frame_skip, 0);
}

TEST_F(PlayerRun, PauseStopsTheFramesUntilPressedAgain) {
    const fs::path dir = out_dir("pause");
    // Paused from pass 5 to pass 25: twenty passes without a frame.
    ASSERT_EQ(run(idle_cart(dir, "U"), 40, "5 p down\n5 p up\n25 p down\n25 p up\n"), 0);
    EXPECT_EQ(velmora_frames_run(), 20u);
    EXPECT_EQ(frame_timing.frame, 20u);
}

TEST_F(PlayerRun, ResetIsTheConsolesButton) {
    const fs::path dir = out_dir("reset");
    const std::string cart = idle_cart(dir, "U");
    // The work RAM keeps what it holds; the 68000 starts again at its vector.
    ASSERT_EQ(run(cart, 2), 0);
    cpu68k_ram[0x100] = 0x5A;
    z80_ram[0x10] = 0xA5;
    cpu68k_regs_state.pc = 0x300;
    machine_soft_reset();
    EXPECT_EQ(cpu68k_regs_state.pc, 0x200u);
    EXPECT_EQ(cpu68k_regs_state.regs[15], 0x00FFFE00u);
    EXPECT_EQ(cpu68k_regs_state.sr, 0x2700u);
    EXPECT_EQ(cpu68k_ram[0x100], 0x5A);
    EXPECT_EQ(z80_ram[0x10], 0xA5);
    // F12 in a run: the frames go on.
    ASSERT_EQ(run(cart, 10, "4 f12 down\n4 f12 up\n"), 0);
    EXPECT_EQ(velmora_frames_run(), 10u);
}

TEST_F(PlayerRun, F9SavesTheEmulatedPictureInThePicturesFolder) {
    const fs::path dir = out_dir("shots");
    const std::string folder = (dir / "Pictures" / "Velmora").string();
    const char* saved = std::getenv("XDG_PICTURES_DIR");
    const std::string keep = saved ? saved : "";
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(run(idle_cart(dir, "U"), 6, "3 f9 down\n3 f9 up\n4 f9 down\n4 f9 up\n"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (saved) setenv("XDG_PICTURES_DIR", keep.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(folder)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 2u) << err;   // two in one second: the second gets its own name
    for (const fs::path& p : shots) {
        EXPECT_EQ(p.filename().string().rfind("velmora-", 0), 0u);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(plat_png_read(p.c_str(), &pixels, &w, &h));
        EXPECT_EQ(w, 256);   // the reset VDP's 32-cell picture
        EXPECT_EQ(h, 224);
    }
    EXPECT_NE(err.find("velmora: screenshot saved to " + folder + "/velmora-"), std::string::npos) << err;
}

TEST_F(PlayerRun, AFailedLoadNamesThePathAndTheReasonOnASecondLine) {
    const fs::path dir = out_dir("reasons");
    fs::create_directories(dir / "a folder.bin");
    struct reason_case {
        std::string path;
        const char* text;
    };
    const reason_case cases[] = {
        {(dir / "missing.bin").string(), "Unable to open file.\n%s: No such file or directory"},
        {(dir / "a folder.bin").string(), "Unable to open file.\n%s: is a folder, not a file"},
        {"/dev/null", "Unable to open file.\n%s: is a device, not a file"},
    };
    for (const reason_case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.path, 5), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        char expected[512];
        std::snprintf(expected, sizeof expected, c.text, c.path.c_str());
        EXPECT_NE(err.find(std::string("Velmora: ") + expected + "\n"), std::string::npos) << err;
        EXPECT_EQ(velmora_frames_run(), 0u);
    }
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

TEST_F(PlayerRun, WhatTheWindowSays) {
    for (const message_case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string cart = idle_cart(out_dir("messages"), c.country);
        plat_headless_set_screen_size(c.screen_w, c.screen_h);
        settings.scale = c.scale;
        testing::internal::CaptureStderr();
        passes_seen.clear();
        const int status = run(cart, static_cast<int64_t>(c.pass) + 1, c.script, look);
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

TEST_F(PlayerRun, TheScreenshotMessageNamesItsFile) {
    const fs::path dir = out_dir("shots");
    const std::string folder = (dir / "Pictures").string();
    const char* saved = std::getenv("XDG_PICTURES_DIR");
    const std::string keep = saved ? saved : "";
    setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    testing::internal::CaptureStderr();
    passes_seen.clear();
    const int status = run(idle_cart(dir, "U"), 6, "3 f9 down\n3 f9 up\n", look);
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
TEST_F(PlayerRun, QueuedWarningsShowOneAfterAnother) {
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
