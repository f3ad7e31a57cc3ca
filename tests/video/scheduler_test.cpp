// The line scheduler driven by hand: cpu68k_clocks is set to each event's
// clock and scheduler_check called, as the 68000 loop does after a block.
// Interrupt requests are seen through the 68000's level-5 trace.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "frontend/frontend.h"
#include "machine/scheduler.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/present.h"
#include <cstring>

namespace {

class SchedulerTest : public VdpTest {
protected:
    void SetUp() override {
        mem68k_init();
        cpu68k_reset();
        VdpTest::SetUp();
        frame_timing.line = 0;
        cpu68k_clocks = 0;
        open_cpu();
    }
    void TearDown() override {
        whole_frame_render = 0;
        frame_skip = 0;
        VdpTest::TearDown();
    }
    // Interrupts accepted at any level, stack in work RAM.
    static void open_cpu() {
        cpu68k_live_regs.regs = cpu68k_regs_state.regs;
        cpu68k_live_regs.sr = 0x2000;
        cpu68k_regs_state.regs[15] = 0xFFFF00;
    }
    // Fires the next event at its own clock; returns the event fired.
    static int step() {
        int k = frame_timing.next_event;
        cpu68k_clocks = frame_timing.event_clock[k];
        scheduler_check();
        open_cpu();
        return k;
    }
    // Runs the rest of the frame; the lines at which level-4 and level-6
    // interrupts were requested.
    static void run_frame(std::vector<int>* hint_lines, std::vector<int>* vint_lines) {
        uint32_t frame = frame_timing.frame;
        while (frame_timing.frame == frame) {
            int line = frame_timing.line;
            log_capture::clear();
            step();
            if (hint_lines && count_log(5, "AUTOVECTOR 4") > 0) hint_lines->push_back(line);
            if (vint_lines && count_log(5, "AUTOVECTOR 6") > 0) vint_lines->push_back(line);
        }
    }
};

TEST_F(SchedulerTest, FirstCheckFiresEventZero) {
    scheduler_check();
    EXPECT_EQ(vdp_state.hblank, 1);
    EXPECT_EQ(frame_timing.next_event, 1);
    EXPECT_EQ(frame_timing.event_clock[0], 488u);   // line 1 starts at 3420 / 7
    scheduler_check();   // event 1 is due at 36
    EXPECT_EQ(frame_timing.next_event, 1);
    cpu68k_clocks = 35;
    scheduler_check();
    EXPECT_EQ(frame_timing.next_event, 1);
    cpu68k_clocks = 36;
    scheduler_check();
    EXPECT_EQ(frame_timing.next_event, 2);
}

TEST_F(SchedulerTest, ALateCheckFiresOneEventWithoutDrift) {
    cpu68k_clocks = 1000;   // a long block passed events 0-4 of line 0 and more
    scheduler_check();
    EXPECT_EQ(frame_timing.next_event, 1);
    EXPECT_EQ(frame_timing.event_clock[0], 488u);
    for (int k = 1; k < 5; ++k) scheduler_check();
    EXPECT_EQ(frame_timing.line, 1);
    // Line 1 at 3420 / 7 = 488 4/7, line 2 at 977 1/7: the fractions carry.
    const uint32_t expected[5] = {488, 524, 562, 600, 947};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frame_timing.event_clock[k], expected[k]) << k;
}

TEST_F(SchedulerTest, EventsOfALine) {
    vdp_state.vdp_regs[7] = 0x22;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(vdp_state.hblank, 1);
    EXPECT_EQ(vdp_state.line_regs[7], 0);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(vdp_state.line_regs[7], 0x22);   // latched at event 1
    std::memset(frame_buffer, 0xEE, kFrameWidth);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(vdp_state.hblank, 0);
    EXPECT_EQ(frame_buffer[0], 0x22);          // line 0 drawn (display off: background)
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(frame_timing.line, 1);
}

struct hint_case {
    int reg10;
    int first;
    int period;
};
TEST_F(SchedulerTest, HorizontalInterruptLines) {
    const hint_case cases[] = {{0, 1, 1}, {2, 3, 3}, {9, 10, 10}, {223, 224, 224}};
    for (const hint_case& c : cases) {
        vdp_state.vdp_regs[0] = 0x10;
        vdp_state.line_regs[0] = 0x10;
        vdp_state.vdp_regs[10] = static_cast<uint8_t>(c.reg10);
        std::vector<int> lines;
        run_frame(&lines, nullptr);
        std::vector<int> expected;
        for (int line = c.first; line < 224; line += c.period) expected.push_back(line);
        EXPECT_EQ(lines, expected) << "register 10 = " << c.reg10;
    }
}

TEST_F(SchedulerTest, HintCounterWithRegister10Zero) {
    vdp_state.vdp_regs[0] = 0x10;
    vdp_state.line_regs[0] = 0x10;
    vdp_state.hint_counter = 5;
    step();
    EXPECT_EQ(vdp_state.hint_counter, -2);   // set to -1, then decremented
    step();
    EXPECT_EQ(vdp_state.hint_counter, 0);    // loaded at event 1 of line 0
    // From line 224 on the counter still counts and reloads, with no interrupt.
    while (frame_timing.line < 230) step();
    EXPECT_EQ(vdp_state.hint_counter, 0);
}

TEST_F(SchedulerTest, HintCounterStandsStillWhileDisabled) {
    vdp_state.vdp_regs[10] = 3;
    while (frame_timing.line < 5) step();
    EXPECT_EQ(vdp_state.hint_counter, 3);
}

// Line 224 starts at 224 * 3420 / 7 = 109440 in the first frame (later
// frames start a fraction of a line earlier); event 3 comes 112 cycles on.
TEST_F(SchedulerTest, VerticalInterruptAtEvent3OfLine224) {
    for (int enabled = 0; enabled < 2; ++enabled) {
        vdp_state.vdp_regs[1] = enabled ? 0x20 : 0;
        const uint32_t at = frame_timing_line_start(frame_timing, 224) + 112;
        if (enabled == 0) {
            EXPECT_EQ(at, 109552u);
        }
        while (frame_timing.event_clock[frame_timing.next_event] < at) step();
        EXPECT_EQ(vdp_state.vint_pending, 0);
        EXPECT_EQ(frame_timing.line, 224);
        EXPECT_EQ(frame_timing.next_event, 3);
        log_capture::clear();
        cpu68k_clocks = at - 1;
        scheduler_check();
        EXPECT_EQ(vdp_state.vint_pending, 0);
        cpu68k_clocks = at;
        scheduler_check();
        EXPECT_EQ(vdp_state.vint_pending, 1);
        EXPECT_EQ(vdp_state.vblank, 1);
        EXPECT_EQ(count_log(5, "AUTOVECTOR 6"), enabled) << enabled;
        open_cpu();
        run_frame(nullptr, nullptr);
        vdp_state.vint_pending = 0;
    }
}

TEST_F(SchedulerTest, EndOfFrame) {
    vdp_state.vdp_regs[1] = 0x20;
    std::vector<int> vints;
    run_frame(nullptr, &vints);
    EXPECT_EQ(vints, std::vector<int>{224});
    EXPECT_EQ(frame_timing.frame, 1u);
    EXPECT_EQ(frame_timing.line, 0);
    // The clocks count again from the frame's last event, 30 cycles and a
    // fraction before line 0: 262 * 3420 master clocks, 896040 = 7 * 128005 + 5.
    EXPECT_EQ(cpu68k_clocks, 0u);
    EXPECT_EQ(frame_timing.origin, 215u);
    EXPECT_EQ(frame_timing.next_event, 0);
    EXPECT_EQ(frame_timing.event_clock[0], 30u);
    EXPECT_EQ(vdp_state.odd_frame, 1);
    EXPECT_EQ(vdp_state.vblank, 1);   // cleared by event 0 of line 0
    step();
    EXPECT_EQ(vdp_state.vblank, 0);
}

// Presentation after the frame, as the main loop does it, with a headless display.
class SchedulerPresentTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        full_screen = 0;
        main_window = plat_window_create("Velmora", 328, 267, false, nullptr);
        ASSERT_EQ(present_init(), 1);
    }
    void TearDown() override {
        present_shutdown();
        plat_window_destroy(main_window);
        main_window = nullptr;
        SchedulerTest::TearDown();
    }
    // For each of `count` frames, whether it was shown.
    static std::vector<int> shown_pattern(int count) {
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            uint32_t before = plat_display_frames_shown();
            run_frame(nullptr, nullptr);
            machine_frame frame{};
            frame.picture = frame_buffer;
            frame.width = 320;
            frame.height = 224;
            frame_end_present(frame);
            shown.push_back(static_cast<int>(plat_display_frames_shown() - before));
        }
        return shown;
    }
};

TEST_F(SchedulerPresentTest, FrameSkipPattern) {
    frame_skip = 3;
    EXPECT_EQ(shown_pattern(7), (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
    for (int skip : {0, 1}) {
        frame_skip = skip;
        EXPECT_EQ(shown_pattern(3), (std::vector<int>{1, 1, 1})) << skip;
    }
}

TEST_F(SchedulerTest, WholeFrameModeDrawsTheFrameAtItsEnd) {
    whole_frame_render = 1;
    vdp_state.vdp_regs[7] = 0x05;
    std::memset(frame_buffer, 0xEE, sizeof frame_buffer);
    while (frame_timing.line < 100) step();
    // Lines are never drawn in this mode; the frame is drawn whole at its end.
    EXPECT_EQ(frame_buffer[50 * kFrameWidth + 10], 0xEE);
    run_frame(nullptr, nullptr);
    EXPECT_EQ(frame_buffer[100 * kFrameWidth + 10], 0x05);
    whole_frame_render = 0;
}

}  // namespace
