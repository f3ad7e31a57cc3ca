// The six-button pad's protocol through the I/O page: sequences of TH
// writes, each after a wait in 68000 cycles, against the reads the console
// gives at each step (the mark, the extra buttons, the cycle's restart after
// about 1.5 ms without TH changes), and the port with nothing plugged in.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "mem68k_fixture.h"
#include "io/io.h"
#include <vector>

namespace {

class SixButtonTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        saved_pads_[0] = pad_state[0];
        saved_pads_[1] = pad_state[1];
        saved_timing_ = frame_timing;
        saved_model_ = machine.model;
        fresh();
    }
    // Two six-button pads, TH driven high, the cycle long since timed out.
    void fresh() {
        machine.model = console_model{};
        frame_timing_reset();
        frame_timing.frame = 10;
        cpu68k_clocks = 1000;
        for (int n = 0; n < 2; ++n) {
            pad_state[n] = pad_record{};
            pad_state[n].kind = PAD_KIND_6;
            pad_state[n].data_latch = 0x40;
            pad_state[n].control = 0x40;   // TH an output, as games set it
        }
    }
    void TearDown() override {
        pad_state[0] = saved_pads_[0];
        pad_state[1] = saved_pads_[1];
        frame_timing = saved_timing_;
        machine.model = saved_model_;
        MapTest::TearDown();
    }

    // Moves emulated time on, across frames as the scheduler does.
    void wait(uint32_t cycles) {
        const uint32_t per_frame = static_cast<uint32_t>(frame_timing.lines_per_frame * frame_timing.master_per_line) /
                                   kMasterPer68k;
        uint64_t clocks = static_cast<uint64_t>(cpu68k_clocks) + cycles;
        while (clocks >= per_frame) {
            clocks -= per_frame;
            frame_timing.frame += 1;
        }
        cpu68k_clocks = static_cast<uint32_t>(clocks);
    }

    pad_record saved_pads_[2];
    frame_timing_t saved_timing_;
    console_model saved_model_;
};

struct step {
    uint32_t wait;    // 68000 cycles before the write
    uint8_t th;       // the byte written to the data port
    uint8_t read;     // what the port reads right after
};

enum held_bits : unsigned { A = 1, B = 2, C = 4, START = 8, X = 16, Y = 32, Z = 64, MODE = 128, UP = 256 };

void hold(pad_record& p, unsigned held) {
    p.a = !!(held & A); p.b = !!(held & B); p.c = !!(held & C); p.start = !!(held & START);
    p.x = !!(held & X); p.y = !!(held & Y); p.z = !!(held & Z); p.mode = !!(held & MODE);
    p.up = !!(held & UP);
}

struct sequence_case {
    const char* name;
    int32_t kind;
    unsigned held;
    std::vector<step> steps;
};

// A game's read: a few cycles between writes, as with two NOPs and a move.
constexpr uint32_t kFast = 20;
// The timeout at 60 Hz: 7,670,442 cycles a second x 1.5 ms.
constexpr uint32_t kTimeout = 11505;

const sequence_case kSequences[] = {
    {"nothing held: the mark at the third TH-low read, then bits 0-3 set at the fourth",
     PAD_KIND_6, 0,
     {{kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33},
      {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x30}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x3F},
      {kFast, 0x40, 0x7F}}},
    {"X and Mode held: the fourth TH-high read shows them in bits 2 and 3",
     PAD_KIND_6, X | MODE,
     {{kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x30}, {kFast, 0x40, 0x73}, {kFast, 0x00, 0x3F}}},
    {"C and Z held; A and Start in the TH-low reads of the mark and after",
     PAD_KIND_6, C | Z | A | START,
     {{kFast, 0x00, 0x03}, {kFast, 0x40, 0x5F}, {kFast, 0x00, 0x03}, {kFast, 0x40, 0x5F},
      {kFast, 0x00, 0x00}, {kFast, 0x40, 0x5E}, {kFast, 0x00, 0x0F}}},
    {"Up held reads as Up in the ordinary reads, not in the mark",
     PAD_KIND_6, UP | Y,
     {{kFast, 0x00, 0x32}, {kFast, 0x40, 0x7E}, {kFast, 0x00, 0x32}, {kFast, 0x40, 0x7E},
      {kFast, 0x00, 0x30}, {kFast, 0x40, 0x7D}}},
    {"a second pass inside the timeout goes on counting: three-button reads, no mark",
     PAD_KIND_6, X,
     {{kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x30}, {kFast, 0x40, 0x7B}, {kFast, 0x00, 0x3F}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}}},
    {"TH still for longer than the timeout: the cycle starts again",
     PAD_KIND_6, X,
     {{kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kTimeout + 100, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x30}, {kFast, 0x40, 0x7B}}},
    {"a pause just under the timeout keeps the count",
     PAD_KIND_6, X,
     {{kFast, 0x00, 0x33}, {kTimeout - 100, 0x40, 0x7F}, {kTimeout - 100, 0x00, 0x33},
      {kTimeout - 100, 0x40, 0x7F}, {kTimeout - 100, 0x00, 0x30}, {kTimeout - 100, 0x40, 0x7B}}},
    {"the count runs on across a frame's end",
     PAD_KIND_6, Z,
     {{127000, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {2000, 0x00, 0x30}, {kFast, 0x40, 0x7E}}},
    {"writes that leave TH as it was are not counted",
     PAD_KIND_6, X,
     {{kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x00, 0x33}, {kFast, 0x41, 0x7F}, {kFast, 0x01, 0x33},
      {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x30}, {kFast, 0x40, 0x7B}}},
    {"a three-button pad never shows the mark or the extra buttons",
     PAD_KIND_3, X | MODE,
     {{kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F},
      {kFast, 0x00, 0x33}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x33}}},
    {"nothing plugged in: the inputs read high, TH as written",
     PAD_KIND_NONE, A | START | UP,
     {{kFast, 0x00, 0x3F}, {kFast, 0x40, 0x7F}, {kFast, 0x00, 0x3F}}},
};

TEST_F(SixButtonTest, ReadsFollowTheTHSequence) {
    for (const sequence_case& c : kSequences) {
        SCOPED_TRACE(c.name);
        for (int port = 0; port < 2; ++port) {
            fresh();
            const uint32_t data = port == 0 ? 0xA10003 : 0xA10005;
            pad_state[port].kind = c.kind;
            hold(pad_state[port], c.held);
            int index = 0;
            for (const step& s : c.steps) {
                wait(s.wait);
                mem68k_store_byte(data, s.th);
                EXPECT_EQ(mem68k_fetch_byte(data), s.read) << "port " << port + 1 << ", step " << index + 1;
                ++index;
            }
            // The other port saw none of it.
            const uint32_t other = port == 0 ? 0xA10005 : 0xA10003;
            EXPECT_EQ(mem68k_fetch_byte(other), 0x7F) << "port " << 2 - port;
        }
    }
}

TEST_F(SixButtonTest, TheTimeoutIsOnePointFiveMillisecondsOfEmulatedTime) {
    EXPECT_EQ(io_six_button_timeout_cycles(), kTimeout);
    machine.model = console_model{0, 1};
    frame_timing_reset();
    EXPECT_EQ(io_six_button_timeout_cycles(), 53203424u / 7 * 3 / 2000);
}

TEST_F(SixButtonTest, AResetOfTheMachineClockRestartsTheCycle) {
    pad_record& p = pad_state[0];
    hold(p, X);
    for (uint8_t th : {0x00, 0x40, 0x00, 0x40}) {
        wait(kFast);
        mem68k_store_byte(0xA10003, th);
    }
    // Time goes back (a reset set the frame counter to 0): no stale count.
    frame_timing.frame = 0;
    cpu68k_clocks = 0;
    mem68k_store_byte(0xA10003, 0x00);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x33);
    mem68k_store_byte(0xA10003, 0x40);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x7F);
}

}  // namespace
