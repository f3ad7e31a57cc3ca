// The rewind history on the built-in demo, whose record changes every frame:
// each step back puts back exactly the record of the frame before, down to
// the oldest one its memory kept; battery RAM stays as the game left it; and
// over ten minutes of frames the history stays within its memory.
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "frontend/cartridge_file.h"
#include "frontend/rewind.h"
#include "machine/machine.h"
#include "base/report.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

uint64_t fingerprint() {
    // FNV-1a over the record's 64-bit words.
    static_assert(sizeof machine % 8 == 0);
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < sizeof machine; i += 8) {
        uint64_t w;
        std::memcpy(&w, reinterpret_cast<const uint8_t*>(&machine) + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    return h;
}

class Rewind : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(machine_init_modules());
        ASSERT_TRUE(machine_sound_init());
    }
    void SetUp() override {
        fatal_error_clear();
        ASSERT_EQ(cartridge_load_builtin(), nullptr);
    }
    void TearDown() override { rewind_stop(); }
};

TEST_F(Rewind, TooLittleMemoryIsRefused) {
    EXPECT_FALSE(rewind_start(3600, 1 << 20));   // not even two differences of the worst size beside the record
    EXPECT_FALSE(rewind_on());
    EXPECT_FALSE(rewind_start(1, 64 << 20));     // a history of one record has nothing to go back to
    EXPECT_FALSE(rewind_step());
    EXPECT_EQ(rewind_frames(), 0);
}

TEST_F(Rewind, EveryStepPutsBackTheFrameBeforeDownToTheOldestTheMemoryKept) {
    // Little memory and a deep history: the memory decides what is kept.
    constexpr int kFrames = 3000;
    ASSERT_TRUE(rewind_start(kFrames + 1, 2 << 20));
    std::vector<uint64_t> seen;
    rewind_capture();
    seen.push_back(fingerprint());
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FALSE(machine_run_frame().failed) << fatal_error_text();
        rewind_capture();
        seen.push_back(fingerprint());
        const rewind_figures f = rewind_read_figures();
        ASSERT_LE(f.bytes, f.limit) << "frame " << i;
        ASSERT_EQ(f.limit, size_t{2} << 20);
    }
    const int held = rewind_frames();
    ASSERT_GT(held, 100);
    ASSERT_LT(held, kFrames + 1) << "the memory should have cut the history short";
    for (int k = 1; k < held; ++k) {
        ASSERT_TRUE(rewind_step()) << "step " << k;
        ASSERT_EQ(fingerprint(), seen[kFrames - k]) << "step " << k;
        ASSERT_EQ(rewind_frames(), held - k);
    }
    // At the oldest: it stays there.
    EXPECT_FALSE(rewind_step());
    EXPECT_EQ(fingerprint(), seen[kFrames - held + 1]);
    EXPECT_EQ(rewind_frames(), 1);
    // From there the game goes on as it did the first time.
    ASSERT_FALSE(machine_run_frame().failed);
    EXPECT_EQ(fingerprint(), seen[kFrames - held + 2]);
}

TEST_F(Rewind, TheDepthIsTheMostRecordsHeldAndNewRecordsFollowASteppedBackOne) {
    ASSERT_TRUE(rewind_start(50, 64 << 20));
    std::vector<uint64_t> seen;
    for (int i = 0; i < 120; ++i) {
        machine_run_frame();
        rewind_capture();
        seen.push_back(fingerprint());
    }
    EXPECT_EQ(rewind_frames(), 50);
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(rewind_step());
    EXPECT_EQ(fingerprint(), seen[109]);
    // Ten new frames from there, then twenty back: the ten, then the older ones.
    std::vector<uint64_t> branch;
    for (int i = 0; i < 10; ++i) {
        machine_run_frame();
        rewind_capture();
        branch.push_back(fingerprint());
    }
    EXPECT_EQ(rewind_frames(), 50);
    for (int k = 1; k <= 20; ++k) {
        ASSERT_TRUE(rewind_step());
        ASSERT_EQ(fingerprint(), k < 10 ? branch[9 - k] : seen[119 - k]) << "step " << k;
    }
}

TEST_F(Rewind, BatteryRamIsNotTakenBack) {
    ASSERT_TRUE(rewind_start(100, 64 << 20));
    const sram_layout_t saved = sram_layout;
    sram_layout.size = 0x2000;   // the demo has none: as if it had 8 KB
    sram_layout.battery = 1;
    machine.cart.sram[0x10] = 0x11;
    rewind_capture();
    const uint32_t frame = frame_timing.frame;
    machine_run_frame();
    machine.cart.sram[0x10] = 0x22;   // the game writes after the record was taken
    rewind_capture();
    ASSERT_TRUE(rewind_step());
    EXPECT_EQ(frame_timing.frame, frame);      // the machine went back
    EXPECT_EQ(machine.cart.sram[0x10], 0x22);  // its RAM did not
    sram_layout = saved;
    machine.cart.sram[0x10] = 0;
}

TEST_F(Rewind, TenMinutesOfFramesStayWithinTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the ten-minute soak runs in the release build (36,000 frames are too slow under the sanitizers)";
#endif
    constexpr int kMinutes = 10;
    constexpr size_t kMemory = size_t{8} << 20;   // the least the settings allow: the ring goes round many times
    ASSERT_TRUE(rewind_start(600 * 60, kMemory));
    size_t most = 0;
    for (int i = 0; i < kMinutes * 60 * 60; ++i) {
        ASSERT_FALSE(machine_run_frame().failed) << fatal_error_text();
        rewind_capture();
        const rewind_figures f = rewind_read_figures();
        ASSERT_LE(f.bytes, kMemory) << "frame " << i;
        most = std::max(most, f.bytes);
    }
    const rewind_figures f = rewind_read_figures();
    EXPECT_EQ(f.captures, uint64_t{kMinutes * 60 * 60});
    EXPECT_GT(most, kMemory / 2) << "the ring should have filled";
    EXPECT_LT(f.frames, kMinutes * 60 * 60);
    // All of what is kept still goes back.
    int steps = 0;
    while (rewind_step()) ++steps;
    EXPECT_EQ(steps, f.frames - 1);
}

}  // namespace
