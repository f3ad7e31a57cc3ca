// The status word, the HV counter and the frame start.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "machine/scheduler.h"

namespace {

TEST_F(VdpTest, StatusReadClearsVintAndCollision) {
    vdp_state.vblank = 1;
    vdp_state.vint_pending = 1;
    EXPECT_EQ(vdp_read_status(), 0x0088);
    EXPECT_EQ(vdp_read_status(), 0x0008);
    EXPECT_EQ(count_log(5, "STATUS READ 88"), 1);
}

TEST_F(VdpTest, StatusBitsOfEveryFlag) {
    struct flag_case {
        int32_t vdp_state_t::*field;
        uint16_t bit;
        bool cleared_by_read;
    };
    const flag_case cases[] = {
        {&vdp_state_t::vint_pending, 0x80, true}, {&vdp_state_t::collision, 0x20, true},
        {&vdp_state_t::odd_frame, 0x10, false},   {&vdp_state_t::vblank, 0x08, false},
        {&vdp_state_t::hblank, 0x04, false},
    };
    for (const flag_case& c : cases) {
        vdp_reset();
        vdp_state.*c.field = 1;
        EXPECT_EQ(vdp_read_status(), c.bit);
        EXPECT_EQ(vdp_read_status(), c.cleared_by_read ? 0 : c.bit);
    }
    vdp_state.vint_pending = vdp_state.collision = vdp_state.odd_frame = vdp_state.vblank = vdp_state.hblank = 1;
    EXPECT_EQ(vdp_read_status(), 0x00BC);   // never bits 0, 1, 6, 8 or 9
}

TEST_F(VdpTest, StatusReadLeavesAPendingCommand) {
    vdp_write_ctrl(0x4000);
    vdp_read_status();
    EXPECT_EQ(vdp_state.ctrl_pending, 1);
}

TEST_F(VdpTest, StatusByteFetchesAreFullReads) {
    vdp_state.vint_pending = 1;
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_byte(0xC00004), 0u);
    EXPECT_EQ(vdp_state.vint_pending, 0);
    EXPECT_EQ(vdp_state.collision, 0);
    vdp_state.vint_pending = 1;
    vdp_state.vblank = 1;
    EXPECT_EQ(vdp_fetch_byte(0xC00005), 0x88u);
    EXPECT_EQ(vdp_state.vint_pending, 0);
    vdp_state.vint_pending = 1;
    EXPECT_EQ(vdp_fetch_word(0xC00006), 0x88u);
}

TEST_F(VdpTest, HvCounter) {
    struct hv_case {
        int line;
        uint16_t value;
        bool logged;
    };
    const hv_case cases[] = {
        {0, 0x0030, false},   {100, 0x6430, false}, {224, 0xE030, false},
        {225, 0xE130, true},  {230, 0xE630, true},  {258, 0x0230, true}, {261, 0x0530, true},
    };
    for (const hv_case& c : cases) {
        log_capture::clear();
        frame_timing.line = c.line;
        EXPECT_EQ(vdp_read_hv(), c.value) << c.line;
        EXPECT_EQ(count_log(1, "HV read in VBlank - check this"), c.logged ? 1 : 0) << c.line;
    }
    frame_timing.line = 100;
    EXPECT_EQ(vdp_fetch_word(0xC00008), 0x6430u);
    EXPECT_EQ(vdp_fetch_byte(0xC00008), 0x64u);
    EXPECT_EQ(vdp_fetch_byte(0xC00009), 0x30u);
    frame_timing.line = 0;
}

TEST_F(VdpTest, FrameStartRestartsClocksAndTogglesOddFrame) {
    frame_timing.line = 261;
    frame_timing.next_event = 3;
    for (uint32_t& clock : frame_timing.event_clock) clock = 99999;
    vdp_frame_start();
    EXPECT_EQ(frame_timing.line, 0);
    EXPECT_EQ(frame_timing.next_event, 0);
    const uint32_t expected[5] = {0, 36, 74, 112, 458};   // line 1 starts at 3420 / 7
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frame_timing.event_clock[k], expected[k]) << k;
    EXPECT_EQ(vdp_state.odd_frame, 1);
    vdp_frame_start();
    EXPECT_EQ(vdp_state.odd_frame, 0);
}

TEST_F(VdpTest, ResetSetsTheFrameTiming) {
    frame_timing.line = 17;
    vdp_reset();
    EXPECT_EQ(frame_timing.lines_per_frame, 262);
    EXPECT_EQ(frame_timing.visible_lines, 224);
    EXPECT_EQ(frame_timing.cpu_clock, 7670442);
    EXPECT_EQ(frame_timing.master_per_line, 3420);
    EXPECT_EQ(frame_timing.event_clock[4], 458u);
    EXPECT_EQ(frame_timing.line, 17);   // left alone
    frame_timing.line = 0;
}

}  // namespace
