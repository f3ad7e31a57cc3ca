// Reset, autovectored interrupts and exceptions: vectors, stack frames,
// mode switches and their trace messages.
#include "machine/machine.h"
#include "cache_test_memory.h"
#include "base/report.h"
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
    cpu68k_regs_state.pc = 0xABCDEF;   // where the run started: not what the message names
    cpu68k_live_regs.sr = 0xA504;
    cpu68k_live_regs.pc = 0x1000;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
    cpu68k_running = true;
    cpu68k_exception(34, 0x1002, 34);  // TRAP #2 at 0x1000
    cpu68k_running = false;
    EXPECT_EQ(cpu68k_cut_clocks, 34u);
    EXPECT_EQ(cpu68k_live_regs.pc, long_at(0x88));
    EXPECT_EQ(cpu68k_live_regs.sr, 0x2504u);   // T cleared, mask unchanged
    EXPECT_EQ(long_at(0xFFFDFC), 0x1002u);
    EXPECT_EQ(word_at(0xFFFDFA), 0xA504u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Vector 34 called from     1000!");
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

namespace {

class GroupZero : public Exceptions {};

// The address error's frame, from the bottom: access word (over the
// instruction register's upper bits), access address, instruction register,
// SR and pc; supervisor mode, T clear, the mask kept, vector 3.
TEST_F(GroupZero, AddressErrorFrame) {
    regs[15] = 0x00FF8000;                      // user stack
    cpu68k_regs_state.sp_other = 0x00FFFE00;
    cpu68k_live_regs.sr = 0x8315;               // T, user mode, mask 3
    cpu68k_live_regs.pc = 0x1000;
    cpu68k_address_error(0x00FF0101, CPU68K_ACCESS_READ, 0x3010, 0x1002, 4);
    EXPECT_TRUE(cpu68k_block_cut);
    EXPECT_EQ(cpu68k_cut_clocks, 4u + 58u);
    EXPECT_EQ(regs[15], 0x00FFFE00u - 14);
    EXPECT_EQ(cpu68k_regs_state.sp_other, 0x00FF8000u);
    EXPECT_EQ(word_at(0xFFFDF2), 0x3011u);      // read, user data (function code 1)
    EXPECT_EQ(long_at(0xFFFDF4), 0x00FF0101u);
    EXPECT_EQ(word_at(0xFFFDF8), 0x3010u);
    EXPECT_EQ(word_at(0xFFFDFA), 0x8315u);
    EXPECT_EQ(long_at(0xFFFDFC), 0x1002u);
    EXPECT_EQ(cpu68k_live_regs.sr, 0x2315u);
    EXPECT_EQ(cpu68k_live_regs.pc, long_at(0x0C));
    // A write in supervisor mode to program space: function code 6, R/W clear.
    cpu68k_block_cut = false;
    cpu68k_address_error(0x2001, CPU68K_ACCESS_PROGRAM, 0x4ED0, 0x2002, 0);
    EXPECT_EQ(word_at(regs[15]), 0x4EC6u);
    cpu68k_block_cut = false;
}

// A frame that cannot be stacked, or an address error while taking an
// address error, halts the processor; interrupts do not wake it, reset does.
TEST_F(GroupZero, DoubleFaultsHalt) {
    struct halt_case { const char* what; uint32_t ssp; uint32_t vector3; bool address_error; };
    const halt_case cases[] = {
        {"TRAP with an odd stack", 0x00FFFE01, 0x10300, false},
        {"address error with an odd stack", 0x00FFFE01, 0x10300, true},
        {"address error whose handler is odd", 0x00FFFE00, 0x10301, true},
    };
    for (const halt_case& c : cases) {
        SCOPED_TRACE(c.what);
        cpu68k_regs_state.stop = CPU68K_RUNNING;
        regs[15] = c.ssp;
        flat_memory::store_long(0x0C, c.vector3);
        cpu68k_live_regs.sr = 0x2000;
        if (c.address_error) cpu68k_address_error(0x3001, CPU68K_ACCESS_READ, 0x3010, 0x1002, 0);
        else cpu68k_exception(33, 0x1002, 34);
        EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_HALTED);
        EXPECT_FALSE(cpu68k_interrupt(7));
        EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_HALTED);
        cpu68k_block_cut = false;
    }
    flat_memory::store_long(0x0C, 0x10300);
    cpu68k_reset();
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_RUNNING);
}

// A handler at an odd address faults on its first fetch: an address error
// in program space names it.
TEST_F(GroupZero, OddHandlerRaisesAnAddressError) {
    regs[15] = 0xFFFE00;
    flat_memory::store_long(4 * 33, 0x5001);
    cpu68k_live_regs.sr = 0x2700;
    cpu68k_exception(33, 0x1002, 34);
    EXPECT_EQ(cpu68k_live_regs.pc, long_at(0x0C));
    EXPECT_EQ(regs[15], 0xFFFE00u - 6 - 14);
    EXPECT_EQ(word_at(regs[15]) & 0x1F, 0x16u);   // read, supervisor program
    EXPECT_EQ(long_at(regs[15] + 2), 0x5001u);
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_RUNNING);
    cpu68k_block_cut = false;
}

TEST_F(GroupZero, ResetToAnOddAddressHalts) {
    flat_memory::store_long(4, 0x201);
    cpu68k_reset();
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_HALTED);
    flat_memory::store_long(4, 0x200);
    cpu68k_reset();
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_RUNNING);
}

// STOP: an interrupt above the mask wakes the processor and stacks the
// address after STOP (the live pc); one at or below it leaves it stopped.
TEST_F(Exceptions, InterruptsWakeAStoppedProcessor) {
    regs[15] = 0xFFFE00;
    cpu68k_regs_state.stop = CPU68K_STOPPED;
    cpu68k_live_regs.sr = 0x2300;
    cpu68k_live_regs.pc = 0x1004;
    EXPECT_FALSE(cpu68k_interrupt(2));
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_STOPPED);
    EXPECT_TRUE(cpu68k_interrupt(6));
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_RUNNING);
    EXPECT_EQ(long_at(0xFFFDFC), 0x1004u);
    EXPECT_EQ(cpu68k_live_regs.pc, long_at(0x78));
}

}  // namespace
