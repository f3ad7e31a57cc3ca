// The line scheduler driven by hand: cpu68k_clocks is set to each event's
// clock and scheduler_check called, as the frame loop does after each run.
// Interrupt requests are seen through the 68000's level-5 trace.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "frontend/frontend.h"
#include "machine/scheduler.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "z80/cpuz80.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/present.h"
#include "machine/map.h"
#include "video/vdp.h"
#include <cstring>

namespace {

class SchedulerTest : public VdpTest {
protected:
    void SetUp() override {
        mem68k_init();
        cpu68k_reset();
        cpu68k_acknowledge = vdp_acknowledge_interrupt;   // as the machine wires them
        VdpTest::SetUp();
        frame_timing.line = 0;
        frame_timing.frame = 0;
        vdp_state.hint_counter = 0;   // a reset leaves it as it was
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
    // Fires the next event at its own clock and lets the 68000 take what it
    // raised, as its next run would; returns the event fired.
    static int step() {
        int k = frame_timing.next_event;
        cpu68k_clocks = frame_timing.event_clock[k];
        scheduler_check();
        if (machine.cpu68k.ipl) cpu68k_poll_interrupts();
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

// A processor held for a long time (a DMA) finds every event it passed
// fired at once, on the line grid.
TEST_F(SchedulerTest, ALateCheckFiresEveryDueEventWithoutDrift) {
    cpu68k_clocks = 1000;   // past line 0, line 1 and event 0 of line 2 (977)
    scheduler_check();
    EXPECT_EQ(frame_timing.line, 2);
    EXPECT_EQ(frame_timing.next_event, 1);
    // Line 2 at 6840 / 7 = 977 1/7, line 3 at 1465 5/7: the fractions carry.
    const uint32_t expected[5] = {1465, 1013, 1051, 1089, 1465 - kLastEventLead};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frame_timing.event_clock[k], expected[k]) << k;
}

TEST_F(SchedulerTest, EventsOfALine) {
    vdp_state.vdp_regs[7] = 0x22;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(vdp_state.line_regs[7], 0);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(vdp_state.line_regs[7], 0x22);   // latched at event 1
    std::memset(frame_buffer, 0xEE, kFrameWidth);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(frame_buffer[0], 0x22);          // line 0 drawn (display off: background)
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu68k_clocks, 488u - kLastEventLead);   // the end of line 0's active display
    EXPECT_EQ(frame_timing.line, 1);
}

// The counter counts down on lines 0-224 and is reloaded on every later
// line, so each frame starts alike: with register 10 = N an interrupt ends
// lines N, 2N + 1, ... up to line 224.
TEST_F(SchedulerTest, HorizontalInterruptLines) {
    const int cases[] = {0, 1, 2, 15, 223, 224, 225, 255};
    for (int reg10 : cases) {
        vdp_state.vdp_regs[0] = 0x10;
        vdp_state.vdp_regs[10] = static_cast<uint8_t>(reg10);
        run_frame(nullptr, nullptr);   // the frame before reloads the counter
        std::vector<int> lines;
        run_frame(&lines, nullptr);
        std::vector<int> expected;
        for (int line = reg10; line <= 224; line += reg10 + 1) expected.push_back(line);
        EXPECT_EQ(lines, expected) << "register 10 = " << reg10;
        if (reg10 == 0) {
            EXPECT_EQ(lines.size(), 225u);
        }
    }
}

// A new register 10 is taken at the next reload: when the counter passes 0.
TEST_F(SchedulerTest, NewCounterValueTakesEffectAtTheReload) {
    vdp_state.vdp_regs[0] = 0x10;
    vdp_state.vdp_regs[10] = 9;
    run_frame(nullptr, nullptr);
    std::vector<int> lines;
    uint32_t frame = frame_timing.frame;
    while (frame_timing.frame == frame) {
        const int line = frame_timing.line;
        log_capture::clear();
        step();
        if (count_log(5, "AUTOVECTOR 4") > 0) lines.push_back(line);
        if (line == 5) vdp_state.vdp_regs[10] = 3;
    }
    // The first reload is at line 9; from then on every 4 lines.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 4), (std::vector<int>{9, 13, 17, 21}));
}

// The frame's last line (V 0xFF, blanking over) keeps the counter the line
// before loaded: a register 10 written there first counts after the next
// frame's first interrupt; written a line earlier it is taken at once.
TEST_F(SchedulerTest, LastLineKeepsTheReloadOfTheLineBefore) {
    struct reload_case {
        int written_on;   // lines before the frame's end
        int old_value, new_value;
        std::vector<int> lines;   // of the next frame's horizontal interrupts
    };
    const reload_case cases[] = {
        {1, 17, 255, {17}},
        {1, 100, 50, {100, 151, 202}},
        {2, 17, 255, {}},
        {2, 100, 50, {50, 101, 152, 203}},
    };
    for (const reload_case& c : cases) {
        vdp_state.vdp_regs[0] = 0x10;
        vdp_state.vdp_regs[10] = static_cast<uint8_t>(c.old_value);
        run_frame(nullptr, nullptr);
        // Just after the line starts (its event 0).
        while (frame_timing.line < frame_timing.lines_per_frame - c.written_on || frame_timing.next_event != 1)
            step();
        vdp_state.vdp_regs[10] = static_cast<uint8_t>(c.new_value);
        run_frame(nullptr, nullptr);
        std::vector<int> lines;
        run_frame(&lines, nullptr);
        EXPECT_EQ(lines, c.lines) << c.written_on << " lines before the end: " << c.old_value << " then "
                                  << c.new_value;
    }
}

// With horizontal interrupts disabled the latch is still set; enabling them
// later asserts the interrupt at once.
TEST_F(SchedulerTest, HorizontalLatchWithInterruptDisabled) {
    vdp_state.vdp_regs[10] = 0;
    log_capture::clear();
    while (frame_timing.line < 3) step();
    EXPECT_EQ(count_log(5, "AUTOVECTOR 4"), 0);
    EXPECT_EQ(vdp_state.hint_pending, 1);
    EXPECT_EQ(machine.cpu68k.ipl, 0u);
    vdp_write_ctrl(0x8010);
    EXPECT_EQ(machine.cpu68k.ipl, 4u);
    EXPECT_TRUE(cpu68k_poll_interrupts());
    EXPECT_EQ(vdp_state.hint_pending, 0);   // the acknowledge cleared it
    EXPECT_EQ(machine.cpu68k.ipl, 0u);
}

// Line 224 starts at 224 * 3420 / 7 = 109440 in the first frame (later
// frames start a fraction of a line earlier); event 3 comes 112 cycles on.
TEST_F(SchedulerTest, VerticalInterruptAtEvent3OfLine224) {
    for (int enabled = 0; enabled < 2; ++enabled) {
        vdp_state.vdp_regs[1] = enabled ? 0x20 : 0;
        const uint32_t at = vdp_line_start(224) + 112;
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
        cpu68k_poll_interrupts();   // as the 68000's next run starts
        EXPECT_EQ(count_log(5, "AUTOVECTOR 6"), enabled) << enabled;
        // Taken: acknowledged, so cleared; else it stays pending.
        EXPECT_EQ(vdp_state.vint_pending, enabled ? 0 : 1);
        open_cpu();
        run_frame(nullptr, nullptr);
        vdp_state.vint_pending = 0;
    }
}

// F shows from the vertical interrupt's time, though the line event that
// raises the interrupt fires later, between the 68000's blocks.
TEST_F(SchedulerTest, FlagShowsFromTheVerticalInterruptsTime) {
    vdp_state.vdp_regs[1] = 0x20;
    while (frame_timing.line < 224 || frame_timing.next_event != 3) step();
    const uint32_t at = frame_timing.event_clock[3];
    const struct {
        int offset;
        int f;
    } cases[] = {{-1, 0}, {0, 1}, {30, 1}};
    for (const auto& c : cases) {
        cpu68k_clocks = at + c.offset;
        EXPECT_EQ((vdp_read_status() >> 7) & 1, c.f) << c.offset;
        EXPECT_EQ(vdp_state.vint_pending, 0) << c.offset;   // not raised by the read
    }
    log_capture::clear();
    scheduler_check();
    cpu68k_poll_interrupts();
    EXPECT_EQ(count_log(5, "AUTOVECTOR 6"), 1);
    EXPECT_EQ(vdp_read_status() & 0x80, 0);   // acknowledged
}

// A vertical interrupt that comes while the mask holds it off is taken when
// the mask drops, or when the interrupt is enabled later.
TEST_F(SchedulerTest, PendingVerticalInterruptTakenWhenAllowed) {
    vdp_state.vdp_regs[1] = 0x20;
    cpu68k_live_regs.sr = 0x2700;
    while (frame_timing.line < 226) {
        step();
        cpu68k_live_regs.sr = 0x2700;
    }
    EXPECT_EQ(vdp_state.vint_pending, 1);
    EXPECT_EQ(machine.cpu68k.ipl, 6u);
    log_capture::clear();
    cpu68k_live_regs.sr = 0x2500;
    const uint32_t before = cpu68k_clocks;
    EXPECT_TRUE(cpu68k_poll_interrupts());
    EXPECT_EQ(cpu68k_clocks - before, 44u);   // the interrupt's processing time
    EXPECT_EQ(count_log(5, "AUTOVECTOR 6"), 1);
    EXPECT_EQ(vdp_state.vint_pending, 0);
    EXPECT_FALSE(cpu68k_poll_interrupts());
}

// The Z80's interrupt line is held from the vertical interrupt for one line.
TEST_F(SchedulerTest, Z80InterruptLineHeldForOneLine) {
    cpuz80_reset();
    z80_reset_held = 0;
    z80_running = 0;   // the 68000 holds its bus: the request is latched, not taken
    auto line_held = [] {
        z80_context c;
        z80_get_context(&c);
        return c.int_line;
    };
    while (frame_timing.line < 224) step();
    EXPECT_EQ(line_held(), 0);
    while (frame_timing.next_event != 4) step();
    EXPECT_EQ(line_held(), 1);
    while (frame_timing.line < 225 || frame_timing.next_event != 3) step();
    EXPECT_EQ(line_held(), 1);
    step();   // event 3 of line 225: one line later
    EXPECT_EQ(line_held(), 0);
    z80_context c;
    z80_get_context(&c);
    EXPECT_EQ(c.int_pending, 0);   // not taken in time: gone
}

TEST_F(SchedulerTest, EndOfFrame) {
    vdp_state.vdp_regs[1] = 0x20;
    std::vector<int> vints;
    run_frame(nullptr, &vints);
    EXPECT_EQ(vints, std::vector<int>{224});
    EXPECT_EQ(frame_timing.frame, 1u);
    EXPECT_EQ(frame_timing.line, 0);
    // The clocks count again from the frame's last event, kLastEventLead
    // cycles and a fraction before line 0: 262 * 3420 master clocks,
    // 896040 = 7 * 128005 + 5.
    EXPECT_EQ(cpu68k_clocks, 0u);
    EXPECT_EQ(frame_timing.origin, 5u + 7u * kLastEventLead);
    EXPECT_EQ(frame_timing.next_event, 0);
    EXPECT_EQ(frame_timing.event_clock[0], kLastEventLead);
    EXPECT_EQ(vdp_state.odd_frame, 1);
}

// Interlaced, every other field has one line more (the one with ODD set).
TEST_F(SchedulerTest, InterlacedFieldsAlternateInLength) {
    for (int pal = 0; pal < 2; ++pal) {
        machine_set_model(console_model{0, static_cast<uint8_t>(pal)});
        frame_timing_reset();   // the machine resets the frame timing with the VDP
        vdp_reset();
        frame_timing.line = 0;
        cpu68k_clocks = 0;
        vdp_state.vdp_regs[12] = 0x02;
        std::vector<int> lines;
        for (int f = 0; f < 4; ++f) {
            run_frame(nullptr, nullptr);
            lines.push_back(frame_timing.lines_per_frame);
        }
        const int base = pal ? 312 : 262;
        EXPECT_EQ(lines, (std::vector<int>{base + 1, base, base + 1, base})) << pal;
        vdp_state.vdp_regs[12] = 0;
        run_frame(nullptr, nullptr);
        EXPECT_EQ(frame_timing.lines_per_frame, pal ? 313 : 262);
    }
    machine_set_model(console_model{});
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
}

TEST_F(SchedulerTest, BeamFromTheClock) {
    struct beam_case {
        uint32_t clock;
        int line;
        int32_t pos;
    };
    frame_timing.origin = 89;   // a later frame's: line 0 at master clock 89
    const beam_case cases[] = {
        {0, 261, 3420 - 89}, {12, 261, 3420 - 5}, {13, 0, 2}, {501, 0, 3418}, {502, 1, 5},
        {13 + 224 * 3420 / 7, 224, 2}, {128019, 0, 4},   // past the frame's end: the next one's line 0
    };
    for (const beam_case& c : cases) {
        const vdp_beam_pos b = vdp_beam(c.clock);
        EXPECT_EQ(b.line, c.line) << c.clock;
        EXPECT_EQ(b.pos, c.pos) << c.clock;
    }
    frame_timing.origin = 0;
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
