// Shared by the VDP tests: a reset VDP, captured log messages, and helpers
// that drive the ports the way the 68000 does.
#pragma once
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "base/report.h"
#include "tests/support/log_capture.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class VdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_timing_reset();   // the machine resets the frame timing with the VDP
        vdp_reset();
        log.clear();
    }
    log_capture log{6};

    static void reg(int index, int value) { vdp_write_ctrl(static_cast<uint16_t>(0x8000 | (index << 8) | value)); }
    // A two-word command for an access code and address.
    static void command(uint32_t code, uint32_t address) {
        vdp_write_ctrl(static_cast<uint16_t>(((code & 3) << 14) | (address & 0x3FFF)));
        vdp_write_ctrl(static_cast<uint16_t>(((code & 0x3C) << 2) | (address >> 14)));
    }
    // Messages at exactly this level whose text contains the fragment.
    static int count_log(int level, const std::string& fragment) { return log_capture::count(level, fragment); }
    static uint32_t vram_word(uint32_t a) { return (vdp_state.vram[a] << 8) | vdp_state.vram[a + 1]; }
};
