// What players reach for beyond the pads, in whole runs on the headless
// backend: one frame per press while paused, pausing while the window has
// lost the keyboard, a cartridge dropped on the window (and one that cannot
// be opened), the recent list and its key, cheat codes decoded and applied,
// scanlines spread into a surface, the volume on the mixed stream.
#include "frontend/cheat_codes.h"
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "frontend/player_extras.h"
#include "frontend/recent.h"
#include "frontend/settings.h"
#include "machine/cheats.h"
#include "machine/machine.h"
#include "base/report.h"
#include "cartridge/cartridge.h"
#include "platform/platform.h"
#include "present/scanlines.h"
#include "present/volume.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

fs::path out_dir(const char* name) {
    fs::path dir = fs::path(VELMORA_BINARY_DIR) / "test_out" / "extras" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string cart(const char* name) { return std::string(VELMORA_BINARY_DIR) + "/carts/" + name + ".bin"; }

std::string header_name() {
    if (cartridge_image == nullptr || cartridge_size < 0x140) return "";
    std::string name(reinterpret_cast<const char*>(cartridge_image) + 0x120, 48);
    return name.substr(0, name.find_last_not_of(std::string(" \0", 2)) + 1);
}

// The test's own data folder, so the recent list and cheats files are its own.
class ExtrasRun : public testing::Test {
protected:
    void SetUp() override {
        if (!std::ifstream(cart("smoke")) || !std::ifstream(cart("cheat_colour")))
            GTEST_SKIP() << "cartridges not built";
        data_ = out_dir(testing::UnitTest::GetInstance()->current_test_info()->name());
        const char* old = std::getenv("XDG_DATA_HOME");
        had_data_ = old != nullptr;
        if (had_data_) old_data_ = old;
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        settings = settings_defaults();
        settings.splash = false;
        settings.rewind = false;
        for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);
        cheat_codes_given.clear();
        hook_ = nullptr;
    }
    void TearDown() override {
        if (had_data_) setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fatal_error_clear();
        frontend_report_fatal();
        settings = settings_defaults();
        cheat_codes_given.clear();
        cheats_clear();
        machine_set_model(console_model{});
    }
    int run(const std::string& path, int64_t passes, const char* script = "",
            std::function<void(uint64_t)> hook = nullptr) {
        script_ = key_script{};
        std::string error;
        EXPECT_TRUE(key_script_parse(script, &script_, &error)) << error;
        hook_ = std::move(hook);
        run_options options;
        options.frame_limit = passes;
        options.keys = &script_;
        options.pass_hook = [](uint64_t pass) {
            if (hook_) hook_(pass);
        };
        return velmora_main(path.c_str(), options);
    }
    fs::path data_;
    bool had_data_ = false;
    std::string old_data_;
    key_script script_;
    static std::function<void(uint64_t)> hook_;
};
std::function<void(uint64_t)> ExtrasRun::hook_;

TEST_F(ExtrasRun, ThePeriodRunsOneFramePerPressWhilePausedAndNothingOtherwise) {
    // Paused at pass 10 (ten frames run), three presses of the key while
    // paused, one before the pause that must not add a frame.
    ASSERT_EQ(run(cart("smoke"), 60,
                  "5 period down\n5 period up\n10 p down\n10 p up\n20 period down\n20 period up\n"
                  "30 period down\n30 period up\n40 period down\n40 period up\n"), 0);
    EXPECT_EQ(velmora_frames_run(), 13u);
    EXPECT_EQ(frame_timing.frame, 13u);
    EXPECT_TRUE(paused);
}

TEST_F(ExtrasRun, LosingTheKeyboardPausesAndGettingItBackResumes) {
    struct focus_case {
        bool setting;
        bool paused_first;      // P pressed before the focus goes
        uint64_t frames;
    };
    // Focus lost at pass 10 (handled there), back at pass 30.
    const focus_case cases[] = {
        {true, false, 40u},    // 60 passes, 20 of them paused
        {false, false, 60u},   // the setting off: the game goes on
        {true, true, 5u},      // paused by the player: the focus coming back does not resume it
    };
    for (const focus_case& c : cases) {
        settings = settings_defaults();
        settings.splash = false;
        settings.rewind = false;
        settings.pause_on_focus_loss = c.setting;
        ASSERT_EQ(run(cart("smoke"), 60, c.paused_first ? "5 p down\n5 p up\n" : "", [](uint64_t pass) {
            if (pass == 10) plat_post_message(main_window, PM_FOCUS, 0, 0);
            if (pass == 30) plat_post_message(main_window, PM_FOCUS, 1, 0);
        }), 0);
        EXPECT_EQ(velmora_frames_run(), c.frames) << "setting " << c.setting << " paused first " << c.paused_first;
    }
}

TEST_F(ExtrasRun, ADroppedCartridgeReplacesTheRunningOneAndGoesFirstInTheRecentList) {
    const std::string next = cart("cheat_colour");
    std::string seen_at_20;
    ASSERT_EQ(run(cart("smoke"), 40, "", [&](uint64_t pass) {
        if (pass == 10) plat_headless_drop_file(main_window, next.c_str());
        if (pass == 20) seen_at_20 = header_name();
    }), 0);
    EXPECT_EQ(seen_at_20, "VELMORA CHEAT TARGET");
    EXPECT_FALSE(fatal_error_raised());
    const std::vector<std::string> recent = recent_read();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(fs::path(recent[0]), fs::canonical(next));
    EXPECT_EQ(fs::path(recent[1]), fs::canonical(cart("smoke")));
}

TEST_F(ExtrasRun, ADropThatCannotBeOpenedLeavesTheGameRunning) {
    const fs::path dir = out_dir("bad_drop");
    const std::string empty_zip = (dir / "nothing.zip").string();
    std::ofstream(empty_zip, std::ios::binary).write("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    const std::string picture = (dir / "picture.bin").string();
    std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(600, 'x');
    struct drop_case {
        std::string path;
        const char* why;
    };
    const drop_case cases[] = {
        {dir.string(), "a folder"},
        {(dir / "missing.bin").string(), "a missing file"},
        {empty_zip, "an archive without a cartridge"},
        {picture, "a picture, not a cartridge"},
    };
    for (const drop_case& c : cases) {
        std::string seen;
        ASSERT_EQ(run(cart("smoke"), 40, "", [&](uint64_t pass) {
            if (pass == 10) plat_headless_drop_file(main_window, c.path.c_str());
            if (pass == 30) seen = header_name();
        }), 0) << c.why;
        EXPECT_EQ(seen, "VELMORA SMOKE TEST") << c.why;
        EXPECT_EQ(velmora_frames_run(), 40u) << c.why;
        EXPECT_FALSE(fatal_error_raised()) << c.why;
    }
}

TEST_F(ExtrasRun, F4ListsTheRecentCartridgesAndEnterOpensTheChosenOne) {
    std::string why;
    ASSERT_TRUE(recent_add(cart("smoke").c_str(), &why)) << why;
    ASSERT_TRUE(recent_add(cart("cheat_colour").c_str(), &why)) << why;
    // Running smoke puts it first; F4, Down (the second: cheat_colour), Enter.
    // No frame runs while the list is open.
    std::string seen;
    uint32_t frame_at_12 = 0, frame_at_18 = 0;
    ASSERT_EQ(run(cart("smoke"), 50, "10 f4 down\n10 f4 up\n14 down down\n14 down up\n20 enter down\n20 enter up\n",
                  [&](uint64_t pass) {
                      if (pass == 12) frame_at_12 = frame_timing.frame;
                      if (pass == 18) frame_at_18 = frame_timing.frame;
                      if (pass == 40) seen = header_name();
                  }),
              0);
    EXPECT_EQ(frame_at_12, 10u);
    EXPECT_EQ(frame_at_18, 10u) << "the game ran while the list was open";
    EXPECT_EQ(seen, "VELMORA CHEAT TARGET");
    EXPECT_FALSE(paused);
}

TEST(RecentList, NewestFirstWithoutDuplicatesAndAtMostTen) {
    const fs::path data = out_dir("recent_list");
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string keep = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string why;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(recent_add((data / ("g" + std::to_string(i) + ".bin")).c_str(), &why)) << why;
    ASSERT_TRUE(recent_add((data / "g5.bin").c_str(), &why));
    const std::vector<std::string> list = recent_read();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(fs::path(list[0]).filename(), "g5.bin");
    EXPECT_EQ(fs::path(list[1]).filename(), "g11.bin");
    EXPECT_EQ(fs::path(list[9]).filename(), "g2.bin");   // g0 and g1 fell off the end
    // Only the list itself is in the folder: no temporary left behind.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(data)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    if (old != nullptr) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

struct code_case {
    const char* code;
    cheat_kind kind;
    uint32_t address;
    uint16_t value;
};

TEST(CheatCodes, GameGenieAndActionReplayDecode) {
    // Game Genie: the eight letters' five bits each, laid out as
    // ijklm nopIJ KLMNO PABCD EFGHd efgha bcQRS TUVWX (address ABCDEFGH
    // IJKLMNOP QRSTUVWX, word abcdefgh ijklmnop). "A" is 0 and "9" is 31, so
    // a 9 in one place sets exactly that letter's five bits.
    const code_case cases[] = {
        {"AAAA-AAAA", CHEAT_ROM_WORD, 0x000000, 0x0000},
        {"BAAA-AAAA", CHEAT_ROM_WORD, 0x000000, 0x0008},   // m
        {"9AAA-AAAA", CHEAT_ROM_WORD, 0x000000, 0x00F8},   // ijklm
        {"A9AA-AAAA", CHEAT_ROM_WORD, 0x00C000, 0x0007},   // nop IJ
        {"AA9A-AAAA", CHEAT_ROM_WORD, 0x003E00, 0x0000},   // KLMNO
        {"AAAA-9AAA", CHEAT_ROM_WORD, 0x0F0000, 0x1000},   // EFGH d
        {"AAAA-A9AA", CHEAT_ROM_WORD, 0x000000, 0x8F00},   // efgh a
        {"AAAA-AA9A", CHEAT_ROM_WORD, 0x0000E0, 0x6000},   // bc QRS
        {"AAAA-AAA8", CHEAT_ROM_WORD, 0x00001E, 0x0000},   // TUVW (X clear: an even address)
        {"aaaa-aaa8", CHEAT_ROM_WORD, 0x00001E, 0x0000},   // lower case
        {"AAAAAAA8", CHEAT_ROM_WORD, 0x00001E, 0x0000},    // without the dash
        // Action Replay: RAM words and bytes before every frame, ROM words patched.
        {"FF1234:0005", CHEAT_RAM_WORD, 0xFF1234, 0x0005},
        {"FF12340005", CHEAT_RAM_WORD, 0xFF1234, 0x0005},
        {"ff1235:07", CHEAT_RAM_BYTE, 0xFF1235, 0x0007},
        {"001000:4E71", CHEAT_ROM_WORD, 0x001000, 0x4E71},
    };
    for (const code_case& c : cases) {
        cheat_patch p{};
        std::string why;
        ASSERT_TRUE(cheat_parse(c.code, &p, &why)) << c.code << ": " << why;
        EXPECT_EQ(p.kind, c.kind) << c.code;
        EXPECT_EQ(p.address, c.address) << c.code;
        EXPECT_EQ(p.value, c.value) << c.code;
    }
}

TEST(CheatCodes, CodesThatCannotBeAppliedAreRefusedByName) {
    const char* const bad[] = {
        "AAA9-AAAA",     // decodes to F00100: not the cartridge
        "AAAA-AAA9",     // an odd ROM address
        "AAAA-AAAI",     // I is not a Game Genie letter
        "AAAA-AAA",      // too short
        "ZZZ", "",
        "FF1235:0007",   // a word at an odd address
        "A10000:0001",   // the I/O area, not work RAM
        "FF1234:5",      // one value digit
        "GG1234:0001",   // not hex
        "001000:71",     // a byte patch of ROM
    };
    for (const char* code : bad) {
        cheat_patch p{};
        std::string why;
        EXPECT_FALSE(cheat_parse(code, &p, &why)) << code;
        EXPECT_FALSE(why.empty()) << code;
        EXPECT_EQ(cheat_refusal(code, why).rfind(std::string(code) + ": not a cheat code (", 0), 0u) << code;
    }
}

TEST(CheatTable, RamValuesGoInBeforeEveryFrameAndRomPatchesStayInTheImage) {
    ASSERT_TRUE(machine_init_modules());
    cheats_clear();
    const char* why = nullptr;
    ASSERT_TRUE(cheats_add({CHEAT_RAM_WORD, 0xFF0010, 0xBEEF}, &why));
    ASSERT_TRUE(cheats_add({CHEAT_RAM_BYTE, 0xFFFFFF, 0x5A}, &why));   // the last byte of RAM
    EXPECT_FALSE(cheats_add({CHEAT_RAM_WORD, 0xFFFFFF, 0x1234}, &why)) << "a word past the RAM's end";
    EXPECT_FALSE(cheats_add({CHEAT_ROM_WORD, 0x400000, 0x1234}, &why));
    cheats_frame();
    EXPECT_EQ(cpu68k_ram[0x10], 0xBE);
    EXPECT_EQ(cpu68k_ram[0x11], 0xEF);
    EXPECT_EQ(cpu68k_ram[0xFFFF], 0x5A);
    for (int i = 2; i < kCheatCapacity; ++i) ASSERT_TRUE(cheats_add({CHEAT_RAM_BYTE, 0xFF0000, 0}, &why));
    EXPECT_FALSE(cheats_add({CHEAT_RAM_BYTE, 0xFF0000, 0}, &why)) << "the table is full";
    cheats_clear();
}

TEST(Scanlines, EachRowRepeatedWithTheLastOfEveryGroupAtHalfLevel) {
    // Two rows of 32-bit pixels spread three times, and 16-bit 5-6-5 twice.
    constexpr int kWidth = 4;
    std::vector<uint32_t> wide(kWidth * 6, 0);
    for (int x = 0; x < kWidth; ++x) {
        wide[x] = 0x00FF8040;
        wide[kWidth + x] = 0x00204080;
    }
    scanlines_expand(reinterpret_cast<uint8_t*>(wide.data()), kWidth * 4, kWidth, 2, 32, 3);
    const uint32_t want[6] = {0x00FF8040, 0x00FF8040, 0x007F4020, 0x00204080, 0x00204080, 0x00102040};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(wide[y * kWidth + x], want[y]) << "row " << y;

    std::vector<uint16_t> narrow(kWidth * 4, 0);
    for (int x = 0; x < kWidth; ++x) {
        narrow[x] = 0xFFFF;
        narrow[kWidth + x] = 0x0821;   // the lowest step of each channel
    }
    scanlines_expand(reinterpret_cast<uint8_t*>(narrow.data()), kWidth * 2, kWidth, 2, 16, 2);
    const uint16_t want16[4] = {0xFFFF, 0x7BEF, 0x0821, 0x0000};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(narrow[y * kWidth], want16[y]) << "row " << y;

    // Whole multiples of 2 and up only, within the surface.
    EXPECT_EQ(scanlines_factor(672, 224), 3);
    EXPECT_EQ(scanlines_factor(448, 224), 2);
    EXPECT_EQ(scanlines_factor(224, 224), 1);
    EXPECT_EQ(scanlines_factor(700, 224), 1);
    EXPECT_EQ(scanlines_factor(1920, 240), 8);
    EXPECT_EQ(scanlines_factor(2160, 240), 1);   // 9x: past the surface
}

TEST(Volume, LevelsScaleTheSamplesAndMuteSilencesThem) {
    int16_t frames[4] = {1000, -1000, 32767, -32768};
    volume_set(50);
    volume_set_muted(false);
    volume_apply(frames, 2);
    EXPECT_EQ(frames[0], 500);
    EXPECT_EQ(frames[1], -500);
    EXPECT_EQ(frames[2], 16384);
    EXPECT_EQ(frames[3], -16384);
    volume_set(130);
    EXPECT_EQ(volume_level(), 100);
    volume_set_muted(true);
    volume_apply(frames, 2);
    for (int16_t v : frames) EXPECT_EQ(v, 0);
    EXPECT_STREQ(volume_text(), "Muted");
    volume_set_muted(false);
    volume_set(100);
}

}  // namespace
