// Test fixture for the 68000 map: an image and work RAM of exact sizes (so
// the sanitizer build catches any access outside them), a known program
// counter, and the log messages the accesses produce.
#pragma once
#include "cartridge/cartridge.h"
#include "frontend/report.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct logged {
    int level;
    std::string text;
    bool operator==(const logged&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const logged& m) {
    return os << "{" << m.level << ", \"" << m.text << "\"}";
}

inline std::vector<logged>& captured_log() {
    static std::vector<logged> log;
    return log;
}

class MapTest : public testing::Test {
protected:
    static constexpr uint32_t kImageSize = 0x80000;   // 512 KB
    static constexpr uint32_t kPc = 0x00000ABC;

    void SetUp() override {
        saved_image_ = cartridge_image;
        saved_size_ = cartridge_size;
        saved_ram_ = cpu68k_ram;
        image_ = std::make_unique<uint8_t[]>(kImageSize + 16);
        for (uint32_t i = 0; i < kImageSize; ++i) image_[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        for (uint32_t i = kImageSize; i < kImageSize + 16; ++i) image_[i] = 0;
        cartridge_image = image_.get();
        cartridge_size = kImageSize;
        ram_ = std::make_unique<uint8_t[]>(0x10000 + 16);
        std::fill(ram_.get(), ram_.get() + 0x10000 + 16, 0);
        cpu68k_ram = ram_.get();
        cpu68k_regs_state.pc = kPc;
        ASSERT_EQ(mem68k_init(), 0);
        captured_log().clear();
        log_set_capture([](int level, const char* text) { captured_log().push_back({level, text}); }, 6);
    }

    void TearDown() override {
        log_set_capture(nullptr, 0);
        cartridge_image = saved_image_;
        cartridge_size = saved_size_;
        cpu68k_ram = saved_ram_;
    }

    // The messages logged since the last call.
    std::vector<logged> take_log() { return std::exchange(captured_log(), {}); }

    std::unique_ptr<uint8_t[]> image_;
    std::unique_ptr<uint8_t[]> ram_;

private:
    uint8_t* saved_image_ = nullptr;
    uint32_t saved_size_ = 0;
    uint8_t* saved_ram_ = nullptr;
};
