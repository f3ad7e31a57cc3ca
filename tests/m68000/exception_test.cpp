// Reset, autovectored interrupts and exceptions: vectors, stack frames,
// mode switches and their trace messages.
#include "machine/machine.h"
#include "cache_test_memory.h"
#include "machine/report.h"
#include "machine/scheduler.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "tests/support/log_capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Exceptions : public testing::Test {
protected:
    flat_memory::scope memory;
    uint32_t* regs = cpu68k_regs_state.regs;
    void SetUp() override {
        ASSERT_EQ(cpu68k_init(), 0);
        flat_memory::put_words(0, {0x00FF, 0xFE00, 0x0000, 0x0200});
        for (uint32_t v = 2; v < 64; ++v) flat_memory::store_long(4 * v, 0x10000 + 0x100 * v);
        cpu68k_reset();
        cpu68k_live_regs = {cpu68k_regs_state.sr, cpu68k_regs_state.pc, cpu68k_regs_state.regs};
        log_capture::clear();
    }
    log_capture log{5};
    static uint32_t word_at(uint32_t a) { return flat_memory::fetch_word(a); }
    static uint32_t long_at(uint32_t a) { return flat_memory::fetch_long(a); }
};

TEST_F(Exceptions, ResetLoadsVectorsAndClearsWorkRam) {
    regs[3] = 0x1234;
    cpu68k_regs_state.sp_other = 0x5555;
    cpu68k_regs_state.stop = 1;
    cpu68k_clocks = 999;
    uint8_t* ram = cpu68k_ram;
    ram[0] = 1;
    ram[0xFFFF] = 2;
    cpu68k_reset();
    EXPECT_EQ(regs[15], 0x00FFFE00u);
    EXPECT_EQ(cpu68k_regs_state.pc, 0x200u);
    EXPECT_EQ(cpu68k_regs_state.sr, 0x2700u);
    EXPECT_EQ(cpu68k_regs_state.stop, 0);
    EXPECT_EQ(cpu68k_clocks, 0u);
    for (int k = 0; k < 0x10000 + 16; ++k) ASSERT_EQ(ram[k], 0) << k;
    EXPECT_EQ(regs[3], 0x1234u);             // kept
    EXPECT_EQ(cpu68k_regs_state.sp_other, 0x5555u);
}

struct interrupt_case {
    const char* what;
    uint32_t sr;
    int level;
    bool taken;
};

TEST_F(Exceptions, InterruptMaskDecides) {
    const interrupt_case cases[] = {
        {"mask 6, level 6", 0x2600, 6, false}, {"mask 6, level 7", 0x2600, 7, true},
        {"mask 7, level 7 (non-maskable)", 0x2700, 7, true}, {"mask 3, level 4", 0x2300, 4, true},
        {"mask 4, level 4", 0x2400, 4, false}, {"mask 0, level 1", 0x2000, 1, true},
    };
    for (const interrupt_case& c : cases) {
        regs[15] = 0xFFFE00;
        cpu68k_live_regs.sr = c.sr;
        cpu68k_live_regs.pc = 0x1234;
        cpu68k_interrupt(c.level);
        EXPECT_EQ(regs[15], c.taken ? 0xFFFDFAu : 0xFFFE00u) << c.what;
        EXPECT_EQ(cpu68k_live_regs.pc, c.taken ? long_at(0x60 + 4 * c.level) : 0x1234u) << c.what;
        if (c.taken) {
            EXPECT_EQ((cpu68k_live_regs.sr >> 8) & 7, unsigned(c.level)) << c.what;
        }
    }
}

TEST_F(Exceptions, InterruptFrameAndLog) {
    regs[15] = 0xFFFE00;
    cpu68k_live_regs.sr = 0xA31F;   // T, S, mask 3, all flags
    cpu68k_live_regs.pc = 0x000456;
    cpu68k_interrupt(4);
    EXPECT_EQ(cpu68k_live_regs.sr, 0x241Fu);   // T cleared, mask 4
    EXPECT_EQ(regs[15], 0xFFFDFAu);
    EXPECT_EQ(word_at(0xFFFDFA), 0xA31Fu);     // stacked status keeps mask 3
    EXPECT_EQ(long_at(0xFFFDFC), 0x456u);
    EXPECT_EQ(cpu68k_live_regs.pc, 0x11C00u);  // vector 28 (0x70)
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, 5);
    EXPECT_EQ(log[0].text, "AUTOVECTOR 4: 456 -> 11C00");
}

TEST_F(Exceptions, InterruptInUserModeSwapsStacks) {
    regs[15] = 0x00FF8000;                      // user stack
    cpu68k_regs_state.sp_other = 0x00FFFE00;    // supervisor stack
    cpu68k_live_regs.sr = 0x0004;
    cpu68k_live_regs.pc = 0x800;
    cpu68k_interrupt(6);
    EXPECT_EQ(regs[15], 0x00FFFDFAu);
    EXPECT_EQ(cpu68k_regs_state.sp_other, 0x00FF8000u);
    EXPECT_EQ(word_at(0xFFFDFA), 0x0004u);      // S clear in the stacked status
    EXPECT_EQ(cpu68k_live_regs.sr, 0x2604u);
    EXPECT_EQ(long_at(0xFF7FFC), 0u);           // nothing on the user stack
}

TEST_F(Exceptions, TrapStacksTheReturnAddressAndKeepsTheMask) {
    regs[15] = 0xFFFE00;
    cpu68k_regs_state.pc = 0xABCDEF;   // the frame's starting pc, which the first message names
    cpu68k_live_regs.sr = 0xA504;
    cpu68k_live_regs.pc = 0x1000;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
    cpu68k_exception(34, 0x1002, 34);  // TRAP #2 at 0x1000
    EXPECT_EQ(cpu68k_cut_clocks, 34u);
    EXPECT_EQ(cpu68k_live_regs.pc, long_at(0x88));
    EXPECT_EQ(cpu68k_live_regs.sr, 0x2504u);   // T cleared, mask unchanged
    EXPECT_EQ(long_at(0xFFFDFC), 0x1002u);
    EXPECT_EQ(word_at(0xFFFDFA), 0xA504u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Vector 34 called from   abcdef!");
    EXPECT_EQ(log[1].text, "VECTOR 34: 1002 -> 12200\n");
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
}

TEST_F(Exceptions, UserModeExceptionEntersSupervisorMode) {
    regs[15] = 0x00FF9000;
    cpu68k_regs_state.sp_other = 0x00FFF000;
    cpu68k_live_regs.sr = 0x0000;
    cpu68k_exception(8, 0x2004, 34);   // privilege violation
    EXPECT_EQ(cpu68k_live_regs.sr, 0x2000u);
    EXPECT_EQ(regs[15], 0x00FFEFFAu);
    EXPECT_EQ(cpu68k_regs_state.sp_other, 0x00FF9000u);
    EXPECT_EQ(word_at(0xFFEFFA), 0u);
    EXPECT_EQ(long_at(0xFFEFFC), 0x2004u);
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
}

TEST_F(Exceptions, StackAddressesAreCutTo24BitsButA7KeepsItsHighByte) {
    regs[15] = 0x01000006;
    cpu68k_live_regs.sr = 0x2700;
    cpu68k_live_regs.pc = 0x00ABCDEF;
    cpu68k_interrupt(7);
    EXPECT_EQ(regs[15], 0x01000000u);
    EXPECT_EQ(long_at(0x000002), 0x00ABCDEFu);
    EXPECT_EQ(word_at(0x000000), 0x2700u);
}
}  // namespace
