// The status word, the H and V counters, the HV latch, the interrupt latches
// and the frame start, read at the 68000's clock (between instructions:
// cpu68k_clocks).
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "machine/scheduler.h"
#include "m68000/cpu68k.h"

namespace {

class StatusTest : public VdpTest {
protected:
    void SetUp() override {
        machine_set_model(console_model{});
        VdpTest::SetUp();
        cpu68k_clocks = 0;
    }
    void TearDown() override {
        machine_set_model(console_model{});
        frame_timing_reset();   // the machine resets the frame timing with the VDP
        vdp_reset();
        cpu68k_clocks = 0;
    }
    // Puts the 68000's clock at the first cycle at or after master clock
    // `pos` of `line` (up to 6 clocks later).
    static void at(int line, int32_t pos) {
        const uint32_t master = frame_timing.origin + static_cast<uint32_t>(line * 3420 + pos);
        cpu68k_clocks = (master + 6) / 7;
    }
};

TEST_F(StatusTest, VCounterSequences) {
    struct v_case {
        bool pal, v30;
        int reg12;
        int lines;
        std::vector<std::pair<int, int>> line_value;
    };
    const v_case cases[] = {
        {false, false, 0, 262, {{0, 0x00}, {0xEA, 0xEA}, {0xEB, 0xE5}, {261, 0xFF}}},
        {false, true, 0, 262, {{0xEB, 0xEB}, {255, 0xFF}, {256, 0x00}, {261, 0x05}}},   // no room: no jump
        {true, false, 0, 313, {{0xFF, 0xFF}, {0x102, 0x02}, {0x103, 0xCA}, {312, 0xFF}}},
        {true, true, 0, 313, {{0x10A, 0x0A}, {0x10B, 0xD2}, {312, 0xFF}}},
        // The fields of an interlaced picture: the last line is always 0xFF,
        // so the longer field's jump lands one lower.
        {false, false, 0, 263, {{0xEA, 0xEA}, {0xEB, 0xE4}, {262, 0xFF}}},
        {true, false, 0, 312, {{0x102, 0x02}, {0x103, 0xCB}, {311, 0xFF}}},
    };
    for (const v_case& c : cases) {
        machine_set_model(console_model{0, static_cast<uint8_t>(c.pal)});
        frame_timing_reset();   // the machine resets the frame timing with the VDP
        vdp_reset();
        reg(1, c.v30 ? 0x0C : 0x04);
        reg(12, c.reg12);
        frame_timing.lines_per_frame = c.lines;
        for (auto [line, value] : c.line_value)
            EXPECT_EQ(vdp_v_counter(line), value) << "pal " << c.pal << " v30 " << c.v30 << " lines " << c.lines
                                                  << " line " << line;
    }
}

// Interlace mode 1 shows the internal counter's bit 8 in bit 0; mode 3 the
// doubled count with its bit 8 in bit 0.
TEST_F(StatusTest, VCounterInInterlace) {
    struct i_case {
        int reg12;
        int line;
        int value;
    };
    const i_case cases[] = {
        {0x02, 0x10, 0x10}, {0x02, 0x11, 0x10}, {0x02, 0xEB, 0xE5},   // 0x1E5: bit 8 into bit 0
        {0x06, 0x10, 0x20}, {0x06, 0x11, 0x22}, {0x06, 0x80, 0x01}, {0x06, 0xEB, 0xCB},
    };
    for (const i_case& c : cases) {
        reg(12, c.reg12);
        EXPECT_EQ(vdp_v_counter(c.line), c.value) << std::hex << c.reg12 << " " << c.line;
    }
}

TEST_F(StatusTest, HCounterAcrossTheLine) {
    struct h_case {
        bool h40;
        int32_t pos;
        int value;
    };
    const h_case cases[] = {
        // 40 cells: 0xA5 where the line (and the V counter) starts, 0xB6 then
        // the jump to 0xE4, 0x00 at the active display's first pixel.
        {true, 0, 0xA5}, {true, 279, 0xB6}, {true, 280, 0xE4}, {true, 779, 0xFF}, {true, 780, 0x00},
        {true, 780 + 2559, 0x9F}, {true, 3419, 0xA4},
        // 32 cells: 0x85, 0x93 then 0xE9, 0x00 at 760.
        {false, 0, 0x85}, {false, 299, 0x93}, {false, 300, 0xE9}, {false, 759, 0xFF}, {false, 760, 0x00},
        {false, 760 + 2559, 0x7F}, {false, 3419, 0x84},
    };
    for (const h_case& c : cases) {
        reg(12, c.h40 ? 0x81 : 0);
        EXPECT_EQ(vdp_h_counter(c.pos), c.value) << c.h40 << " " << c.pos;
    }
    // Each mode counts through its values once a line.
    for (bool h40 : {false, true}) {
        reg(12, h40 ? 0x81 : 0);
        int steps = 0, last = -1;
        for (int32_t pos = 0; pos < 3420; ++pos) {
            const int h = vdp_h_counter(pos);
            if (h != last) ++steps;
            last = h;
        }
        EXPECT_EQ(steps, h40 ? 211 : 171) << h40;
    }
}

TEST_F(StatusTest, HvReadFollowsTheBeam) {
    reg(12, 0x81);
    at(100, 780);
    EXPECT_EQ(vdp_read_hv(), 0x6400);
    EXPECT_EQ(vdp_fetch_byte(0xC00008), 0x64u);
    at(100, 780 + 800);
    EXPECT_EQ(vdp_fetch_byte(0xC00009), 0x32u);   // pixel 100
    at(230, 0);
    EXPECT_EQ(vdp_fetch_word(0xC00008), 0xE6A5u);
}

// A long read is two word reads, the first 4 clocks before the second: at
// the line's H counter wrap (and at F's rise) the two words differ.
TEST_F(StatusTest, LongReadsTakeTheirFirstWordEarlier) {
    reg(12, 0x81);
    for (const int32_t pos : {780, 1580, 3000}) {
        at(100, pos);
        const uint32_t second = vdp_fetch_word(0xC00008);
        cpu68k_clocks -= 4;
        const uint32_t first = vdp_fetch_word(0xC00008);
        cpu68k_clocks += 4;
        EXPECT_NE(first, second) << pos;   // 28 master clocks: the H counter moved
        EXPECT_EQ(vdp_fetch_long(0xC00008), first << 16 | second) << pos;
        EXPECT_EQ(cpu68k_first_word_lead, 0u);
    }
}

// With register 0 bit 1 set the counter holds what it showed when the bit
// was set, until the external input latches it again.
TEST_F(StatusTest, HvLatch) {
    reg(12, 0x81);
    at(50, 800);
    reg(0, 0x02);
    const uint16_t held = vdp_read_hv();
    EXPECT_EQ(held, 0x3201);
    at(120, 1000);
    EXPECT_EQ(vdp_read_hv(), held);
    vdp_external_trigger();
    EXPECT_EQ(vdp_read_hv(), 0x780E);
    reg(0, 0x00);
    EXPECT_EQ(vdp_read_hv(), 0x780E);   // live again, at the same place
    at(121, 1000);
    EXPECT_EQ(vdp_read_hv(), 0x790D);
    vdp_external_trigger();   // ignored while the latch is off
    reg(0, 0x02);
    EXPECT_EQ(vdp_read_hv(), 0x790D);
}

// VB runs from the first line after the shown ones to the frame's last line
// (V counter 0xFF), where it already clears; with the display off it is set
// on every line.
TEST_F(StatusTest, BlankingBitsFromThePosition) {
    struct blank_case {
        int reg1, reg12;
        int line;
        int32_t pos;
        uint16_t bits;   // VB and HB
        bool pal = false;
    };
    const blank_case cases[] = {
        {0x44, 0x81, 100, 1000, 0x0},  {0x44, 0x81, 100, 223, 0x0},  {0x44, 0x81, 100, 224, 0x4},
        {0x44, 0x81, 100, 870, 0x4},   {0x44, 0x81, 100, 876, 0x0},  {0x44, 0x00, 100, 279, 0x0},
        {0x44, 0x00, 100, 280, 0x4},   {0x44, 0x00, 100, 880, 0x0},  {0x44, 0x81, 223, 3400, 0x0},
        {0x44, 0x81, 224, 0, 0x8},     {0x44, 0x81, 260, 1000, 0x8}, {0x44, 0x81, 261, 1000, 0x0},
        {0x44, 0x81, 261, 0, 0x0},     {0x44, 0x81, 0, 1000, 0x0},
        {0x04, 0x81, 100, 1000, 0x8},   // display off: vertical blanking all the time
        {0x04, 0x81, 261, 1000, 0x8},
        {0x4C, 0x81, 230, 1000, 0x8},   // V30 at 60 Hz: still 224 lines shown
        {0x44, 0x81, 240, 1000, 0x8, true},  {0x44, 0x81, 311, 1000, 0x8, true},
        {0x44, 0x81, 312, 1000, 0x0, true},
    };
    for (const blank_case& c : cases) {
        machine_set_model(console_model{0, static_cast<uint8_t>(c.pal)});
        frame_timing_reset();   // the machine resets the frame timing with the VDP
        vdp_reset();
        reg(1, c.reg1);
        reg(12, c.reg12);
        at(c.line, c.pos);
        EXPECT_EQ(vdp_read_status() & 0x0C, c.bits)
            << c.line << " " << c.pos << " r1 " << c.reg1 << (c.pal ? " PAL" : "");
    }
}

TEST_F(StatusTest, StatusFlags) {
    // F stays until the acknowledge of the V-int it drives; sprite overflow
    // and collision clear on read.
    vdp_state.vint_pending = 1;
    vdp_state.collision = 1;
    vdp_state.sprite_overflow = 1;
    reg(1, 0x64);
    at(10, 1000);
    EXPECT_EQ(vdp_read_status(), 0x02E0);   // FIFO empty, F, SOVR, C
    EXPECT_EQ(vdp_read_status(), 0x0280);
    EXPECT_EQ(count_log(5, "STATUS READ E0"), 1);
    vdp_acknowledge_interrupt(6);
    EXPECT_EQ(vdp_read_status(), 0x0200);
    // ODD only in an interlace mode; PAL on a 50 Hz console.
    vdp_state.odd_frame = 1;
    EXPECT_EQ(vdp_read_status() & 0x10, 0);
    reg(12, 0x02);
    EXPECT_EQ(vdp_read_status() & 0x10, 0x10);
    EXPECT_EQ(vdp_read_status() & 1, 0);
    machine.model.pal = 1;
    EXPECT_EQ(vdp_read_status() & 1, 1);
}

TEST_F(StatusTest, StatusByteFetchesAreFullReads) {
    reg(1, 0x44);
    at(10, 1000);
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_byte(0xC00004), 0x02u);
    EXPECT_EQ(vdp_state.collision, 0);
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_byte(0xC00005), 0x20u);
    EXPECT_EQ(vdp_state.collision, 0);
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_word(0xC00006), 0x220u);
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_long(0xC00004), 0x02200200u);   // two status reads
    EXPECT_EQ(vdp_state.collision, 0);
}

// A status read drops a command's first half: the next control word starts
// a command again.
TEST_F(StatusTest, StatusReadDropsAPendingCommand) {
    vdp_write_ctrl(0x4000);
    vdp_read_status();
    EXPECT_EQ(vdp_state.ctrl_pending, 0);
    vdp_write_ctrl(0x8F04);
    EXPECT_EQ(vdp_state.vdp_regs[15], 4);
    vdp_write_ctrl(0x4000);
    vdp_fetch_byte(0xC00005);
    EXPECT_EQ(vdp_state.ctrl_pending, 0);
}

// The level on the 68000's lines: V-int over H-int, each only while enabled
// (disabling withdraws it), each acknowledge clearing the one driven.
TEST_F(StatusTest, InterruptLevels) {
    vdp_state.vint_pending = 1;
    vdp_state.hint_pending = 1;
    vdp_update_interrupts();
    EXPECT_EQ(machine.cpu68k.ipl, 0u);
    reg(0, 0x10);
    EXPECT_EQ(machine.cpu68k.ipl, 4u);
    reg(1, 0x20);
    EXPECT_EQ(machine.cpu68k.ipl, 6u);
    reg(1, 0x00);
    EXPECT_EQ(machine.cpu68k.ipl, 4u);
    reg(1, 0x20);
    vdp_acknowledge_interrupt(6);
    EXPECT_EQ(vdp_state.hint_pending, 1);   // survives the vertical acknowledge
    EXPECT_EQ(machine.cpu68k.ipl, 4u);
    vdp_acknowledge_interrupt(4);
    EXPECT_EQ(machine.cpu68k.ipl, 0u);
}

// The acknowledge clears the latch of the interrupt the VDP drives as it
// comes, whatever level the 68000 latched an instruction before.
TEST_F(StatusTest, AcknowledgeClearsTheInterruptDrivenThen) {
    struct ack_case {
        const char* what;
        uint8_t reg0, reg1;   // enables: 0x10 H-int, 0x20 V-int
        int vint, hint;       // latches before
        int level;            // taken by the 68000
        int vint_after, hint_after;
    };
    const ack_case cases[] = {
        {"V-int taken", 0x10, 0x20, 1, 1, 6, 0, 1},
        {"H-int taken alone", 0x10, 0x20, 0, 1, 4, 0, 0},
        {"level 4 latched, V-int raised since: V-int cleared", 0x10, 0x20, 1, 1, 4, 0, 1},
        {"level 6 latched, V-int withdrawn since: nothing cleared", 0x00, 0x00, 1, 1, 6, 1, 1},
        {"level 6 latched, only H-int still driven: H-int cleared", 0x10, 0x00, 1, 1, 6, 1, 0},
    };
    for (const ack_case& c : cases) {
        reg(0, c.reg0);
        reg(1, c.reg1);
        vdp_state.vint_pending = c.vint;
        vdp_state.hint_pending = c.hint;
        vdp_acknowledge_interrupt(c.level);
        EXPECT_EQ(vdp_state.vint_pending, c.vint_after) << c.what;
        EXPECT_EQ(vdp_state.hint_pending, c.hint_after) << c.what;
    }
}

TEST_F(StatusTest, FrameRestartSetsTheClocksAndFrameStartTogglesOddFrame) {
    frame_timing.next_event = 3;
    for (uint32_t& clock : frame_timing.event_clock) clock = 99999;
    frame_timing_restart();
    vdp_frame_start();
    EXPECT_EQ(frame_timing.next_event, 0);
    const uint32_t expected[5] = {0, 36, 74, 112, 388};   // 100 cycles before line 1 (3420 / 7)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frame_timing.event_clock[k], expected[k]) << k;
    EXPECT_EQ(vdp_state.odd_frame, 1);
    vdp_frame_start();
    EXPECT_EQ(vdp_state.odd_frame, 0);
}

TEST_F(StatusTest, ResetSetsTheFrameTiming) {
    frame_timing.line = 17;
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
    EXPECT_EQ(frame_timing.lines_per_frame, 262);
    EXPECT_EQ(frame_timing.visible_lines, 224);
    EXPECT_EQ(frame_timing.cpu_clock, 7670442);
    EXPECT_EQ(frame_timing.master_per_line, 3420);
    EXPECT_EQ(frame_timing.event_clock[4], 388u);
    EXPECT_EQ(frame_timing.line, 17);   // left alone
    frame_timing.line = 0;
}

}  // namespace
