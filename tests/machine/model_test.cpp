// The console model: what the version register shows and the frame timing
// a reset applies.
#include "machine/machine.h"
#include "video/vdp.h"
#include "memory/mem68k.h"
#include <gtest/gtest.h>

namespace {

struct model_case {
    console_model model;
    uint32_t version;
    int lines;
    int fps;
    int master_clock;
};

TEST(ConsoleModel, VersionRegisterAndFrameTiming) {
    ASSERT_TRUE(machine_init_modules());
    const model_case cases[] = {
        {{0, 0}, 0xA0, 262, 60, 53693100},   // America
        {{0, 1}, 0xE0, 313, 50, 53203424},   // Europe
        {{1, 0}, 0x20, 262, 60, 53693100},   // Japan
        {{1, 1}, 0x60, 313, 50, 53203424},   // a Japanese PAL console
    };
    for (const model_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "japan " << int(c.model.japan) << " pal " << int(c.model.pal));
        machine_set_model(c.model);
        machine_reset();
        EXPECT_EQ(mem68k_fetch_byte(0xA10001), c.version);
        EXPECT_EQ(mem68k_fetch_word(0xA10000) & 0xFF, c.version);
        EXPECT_EQ(frame_timing.lines_per_frame, c.lines);
        EXPECT_EQ(frame_timing.frames_per_second, c.fps);
        EXPECT_EQ(frame_timing.master_clock, c.master_clock);
        // A frame is its lines of 3420 master clocks: 7 to a 68000 cycle,
        // give or take the fraction carried.
        const uint32_t frame = frame_timing.frame;
        machine_run_frame();
        EXPECT_EQ(frame_timing.frame, frame + 1);
        const uint32_t cycles = vdp_line_start(c.lines) - vdp_line_start(0);
        EXPECT_GE(cycles, static_cast<uint32_t>(c.lines * 3420 / 7));
        EXPECT_LE(cycles, static_cast<uint32_t>(c.lines * 3420 / 7 + 1));
    }
    machine_set_model({});
    machine_reset();
}

}  // namespace
