// The public hardware test program in ../shared/roms/testpico: it runs its
// tests one after another and prints each failure ("failed N: name") and
// then "P/57 passed, S skipped." on plane A. The screen only keeps its last
// lines, so the text is read after every frame. A console passes all 45 of
// its Mega Drive tests and skips the 12 that need a 32X; so must this
// machine, and each failure prints its own line.
#include "base/report.h"
#include "frontend/cartridge_file.h"
#include "machine/machine.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

const std::string kImage = std::string(VELMORA_SHARED_DIR) + "/roms/testpico/testpico.bin";

// Plane A's name table at 0xC000, 64 x 32 cells; the font's space is tile 0x500.
std::string row_text(int row) {
    std::string text;
    for (int col = 0; col < 64; ++col) {
        const uint32_t at = 0xC000 + (row * 64 + col) * 2;
        const int tile = ((vdp_state.vram[at] << 8) | vdp_state.vram[at + 1]) & 0x7FF;
        text += (tile >= 0x500 && tile < 0x560) ? static_cast<char>(tile - 0x500 + 0x20) : ' ';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Testpico, PassesWhatTheConsolePasses) {
    if (!std::filesystem::exists(kImage)) GTEST_SKIP() << "testpico not found at " << kImage;
    ASSERT_TRUE(machine_init_modules());
    ASSERT_TRUE(machine_sound_init());
    ASSERT_EQ(cartridge_load(kImage.c_str()), nullptr) << cartridge_load_reason();

    std::map<int, std::string> failed;   // test number -> its line
    std::string verdict;
    // The whole run takes about 120 frames; it then waits for a pad.
    for (int frame = 0; frame < 600 && verdict.empty(); ++frame) {
        ASSERT_FALSE(machine_run_frame().failed) << fatal_error_text();
        for (int row = 0; row < 32; ++row) {
            const std::string line = row_text(row);
            int n = 0;
            if (std::sscanf(line.c_str(), " failed %d:", &n) == 1) failed[n] = line;
            if (line.find("passed,") != std::string::npos && line.find("skipped") != std::string::npos)
                verdict = line;
        }
    }
    ASSERT_FALSE(verdict.empty()) << "the program never printed its verdict (a hang?)";
    std::printf("testpico: %s\n", verdict.c_str());

    for (const auto& [n, line] : failed) ADD_FAILURE() << line;
    int passed = 0, skipped = 0;
    ASSERT_EQ(std::sscanf(verdict.c_str(), " %d/57 passed, %d skipped", &passed, &skipped), 2) << verdict;
    EXPECT_EQ(skipped, 12);
    EXPECT_EQ(passed, 45);
}

}  // namespace
