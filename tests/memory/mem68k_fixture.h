// Test fixture for the 68000 map: an image and work RAM of exact sizes (so
// the sanitizer build catches any access outside them), a known program
// counter, and the log messages the accesses produce.
#pragma once
#include "machine/machine.h"
#include "cartridge/cartridge.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "tests/support/log_capture.h"
#include "machine/map.h"
#include "machine/scheduler.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MapTest : public testing::Test {
protected:
    static constexpr uint32_t kImageSize = 0x80000;   // 512 KB
    static constexpr uint32_t kPc = 0x00000ABC;

    void SetUp() override {
        saved_image_ = cartridge_image;
        saved_size_ = cartridge_size;
        image_ = std::make_unique<uint8_t[]>(kImageSize + 16);
        for (uint32_t i = 0; i < kImageSize; ++i) image_[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        for (uint32_t i = kImageSize; i < kImageSize + 16; ++i) image_[i] = 0;
        cartridge_image = image_.get();
        cartridge_size = kImageSize;
        std::fill(std::begin(cpu68k_ram), std::end(cpu68k_ram), 0);
        cpu68k_regs_state.pc = kPc;
        frame_timing_reset();   // the VDP's ports answer at the beam's place
        vdp_reset();
        ASSERT_EQ(mem68k_init(), 0);
        log_capture::clear();
    }

    void TearDown() override {
        cartridge_image = saved_image_;
        cartridge_size = saved_size_;
    }

    // The messages logged since the last call.
    std::vector<logged> take_log() { return log_capture::take(); }

    log_capture log_{6};

    std::unique_ptr<uint8_t[]> image_;
    uint8_t* const ram_ = cpu68k_ram;   // the machine's work RAM

private:
    uint8_t* saved_image_ = nullptr;
    uint32_t saved_size_ = 0;
};
