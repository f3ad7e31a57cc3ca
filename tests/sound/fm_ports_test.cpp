// The FM chip as the 68000 reaches it: byte accesses at 0xA04000-0xA04003
// go to chip 0's ports, everything else in the page is refused and logged.
#include "machine/machine.h"
#include "fm_test_util.h"
#include "base/report.h"
#include "memory/mem68k.h"
#include "m68000/cpu68k.h"
#include "tests/support/log_capture.h"
#include "machine/map.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh 68000 memory map and chip 0 and an empty captured log.
class FmPorts : public ::testing::Test {
protected:
    void SetUp() override {
        mem68k_init();
        chip = &fm_fresh_chip();
        // Cleared last so only messages from the test's own accesses are compared.
        log.clear();
    }
    // The texts of the messages logged so far.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const logged& m : log_capture::messages()) out.push_back(m.text);
        return out;
    }
    log_capture log{1};
    fm_chip* chip = nullptr;
};

// Ports 0/1 select and write a bank 0 register (0x2B: DAC enable); ports 2/3 do so for bank 1,
// where 0x40 is slot 0's total level of channels[3].
TEST_F(FmPorts, BytesReachBothBanks) {
    mem68k_store_byte(0xA04000, 0x2B);
    mem68k_store_byte(0xA04001, 0x80);
    EXPECT_EQ(chip->dac_enable, 1);
    mem68k_store_byte(0xA04002, 0x40);
    mem68k_store_byte(0xA04003, 0x11);
    EXPECT_EQ(chip->channels[3].op[0].tl, 0x11);
    EXPECT_TRUE(log.empty());
}

TEST_F(FmPorts, StatusAtEveryPort) {
    chip->status = 3;
    for (uint32_t a = 0xA04000; a < 0xA04004; ++a) EXPECT_EQ(mem68k_fetch_byte(a), 3u) << std::hex << a;
    EXPECT_TRUE(log.empty());
}

// Refused byte accesses log YAM with the offset in the page (0xA04FFF gives 0xFFF); word and long
// accesses are refused even at 0xA04000 and log as memory accesses. Refused fetches read 0.
TEST_F(FmPorts, OtherAccessesAreRefused) {
    const char* pc = "00000000";
    cpu68k_regs_state.pc = 0;
    const uint8_t latch = chip->address0;
    EXPECT_EQ(mem68k_fetch_byte(0xA04004), 0u);
    mem68k_store_byte(0xA04FFF, 0x2B);
    EXPECT_EQ(mem68k_fetch_word(0xA04000), 0u);
    EXPECT_EQ(mem68k_fetch_long(0xA04000), 0u);
    mem68k_store_word(0xA04000, 0x2B80);
    mem68k_store_long(0xA04000, 0x2B802B80);
    const std::vector<std::string> expected = {
        std::string(pc) + " [YAM] Invalid YAM fetch (byte) 0x4",
        std::string(pc) + " [YAM] Invalid YAM store (byte) 0xFFF",
        std::string(pc) + " [YAM] Invalid memory fetch (word) 0x0",
        std::string(pc) + " [YAM] Invalid memory fetch (long) 0x0",
        std::string(pc) + " [YAM] Invalid memory store (word) 0x0",
        std::string(pc) + " [YAM] Invalid memory store (long) 0x0",
    };
    EXPECT_EQ(texts(), expected);
    // Had the word store 0x2B80 reached the ports as two bytes, it would have set the DAC enable.
    EXPECT_EQ(chip->dac_enable, 0);
    EXPECT_EQ(chip->address0, latch);
}
}  // namespace
