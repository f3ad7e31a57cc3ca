// The block cache and the execution loop: block growth, buckets,
// condition-code elimination, the work-RAM interpreter, blocks cut short by
// an exception, undefined opcodes. Routines of the opcodes involved are
// replaced by small recording stand-ins, so these tests watch the loop only.
#include "machine/machine.h"
#include "cache_test_memory.h"
#include "base/report.h"
#include "machine/scheduler.h"
#include "video/vdp.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {
std::map<uint16_t, int> ran_plain, ran_flags;   // runs per opcode, by variant
uint32_t clocks_seen = 0;

void step(cpu68k_insn* i) { cpu68k_live_regs.pc += i->words * 2u; }
void count_plain(cpu68k_insn* i) { ++ran_plain[i->opcode]; step(i); }
void count_flags(cpu68k_insn* i) { ++ran_flags[i->opcode]; step(i); }
void jump(cpu68k_insn* i) { ++ran_plain[i->opcode]; cpu68k_live_regs.pc = i->src; }
void raise_chk(cpu68k_insn* i) { ++ran_plain[i->opcode]; cpu68k_exception(6, cpu68k_live_regs.pc + 2, 40); }
void see_clocks(cpu68k_insn* i) { clocks_seen = cpu68k_clocks; step(i); }

void install(uint16_t op, cpu68k_routine plain, cpu68k_routine flags) {
    cpu68k_routines[op][0] = plain;
    cpu68k_routines[op][1] = flags;
}

constexpr uint16_t NOP = 0x4E71, ADDQ1_D0 = 0x5280, ADDQ2_D0 = 0x5480, ADDQ1_D1 = 0x5281, CHK = 0x4380,
                   MOVEQ0_D7 = 0x7E00, BRA_SELF = 0x60FE;

class Cache : public testing::Test {
protected:
    flat_memory::scope memory;
    void SetUp() override {
        ASSERT_EQ(cpu68k_init(), 0);
        cpu68k_acknowledge = vdp_acknowledge_interrupt;   // as the machine wires them
        ran_plain.clear();
        ran_flags.clear();
        flat_memory::put_words(0, {0x00FF, 0xFE00, 0x0000, 0x0200});
        flat_memory::store_long(6 * 4, 0x3000);   // CHK handler
        cpu68k_reset();
        frame_timing_reset();
        frame_timing.line = 0;
        frame_timing.frame = 0;
        for (uint16_t op : {NOP, ADDQ1_D0, ADDQ2_D0, ADDQ1_D1, MOVEQ0_D7}) install(op, count_plain, count_flags);
        for (uint16_t op = 0x6000; op <= 0x60FF; ++op) install(op, jump, jump);   // BRA
        install(0x4EF8, jump, jump);                                             // JMP abs.W
        install(CHK, raise_chk, raise_chk);
    }
    void TearDown() override { cpu68k_init(); }
    static void run_frame(uint32_t pc) {
        cpu68k_regs_state.pc = pc;
        scheduler_run_frame();
    }
};

TEST_F(Cache, BlockGrowsBySixteenAndSumsClocks) {
    struct { int nops; uint32_t capacity; } cases[] = {{15, 16}, {16, 32}, {20, 32}, {32, 48}};
    for (auto c : cases) {
        uint32_t a = 0x1000;
        for (int k = 0; k < c.nops; ++k, a += 2) flat_memory::store_word(a, NOP);
        flat_memory::put_words(a, {0x6000, 0x0000});   // BRA.W, a block end
        cpu68k_block* b = cpu68k_compile(0x1000);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->count, uint32_t(c.nops + 1));
        EXPECT_EQ(b->capacity, c.capacity) << c.nops;
        EXPECT_EQ(b->clocks, uint32_t(4 * c.nops + 10));
        EXPECT_EQ(b->pc, 0x1000u);
        EXPECT_EQ(b->insns[c.nops].opcode, 0x6000);
        EXPECT_EQ(b->insns[c.nops + 1].routine, nullptr);
        std::free(b);
    }
}

TEST_F(Cache, BlocksOfOneBucketChainNewestFirst) {
    flat_memory::put_words(0x200, {0x6000, 0x7FFE});   // BRA.W 0x8200
    flat_memory::put_words(0x8200, {0x4EF8, 0x0200});  // JMP 0x200.W
    EXPECT_EQ(cpu68k_bucket_of(0x200), 0x100u);
    EXPECT_EQ(cpu68k_bucket_of(0x8200), 0x100u);
    run_frame(0x200);
    EXPECT_EQ(frame_timing.frame, 1u);
    cpu68k_block* head = cpu68k_buckets[0x100];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->pc, 0x8200u);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->pc, 0x200u);
    EXPECT_EQ(head->next->next, nullptr);
    int blocks = 0;
    for (cpu68k_block* h : cpu68k_buckets)
        for (; h; h = h->next) ++blocks;
    EXPECT_EQ(blocks, 2);
    EXPECT_GT(ran_plain[0x6000], 1000);   // the frame ran them many times from the cache
    cpu68k_reset();
    for (cpu68k_block* h : cpu68k_buckets) EXPECT_EQ(h, nullptr);
}

// Backward condition-code pass: which routine and which flags each instruction keeps.
struct cc_case {
    const char* what;
    std::initializer_list<uint16_t> code;
    std::initializer_list<uint8_t> flags_set;   // after the pass, per instruction
};
const cc_case kCcCases[] = {
    {"MOVE.W D0,D1; ADD.W D2,D3; BNE", {0x3200, 0xD642, 0x6602}, {0, CC_ALL, 0}},
    {"ADD.W D0,D1; ADDX.W D2,D3; RTS", {0xD240, 0xD742, 0x4E75}, {CC_X | CC_Z, CC_ALL, 0}},
    {"ADD.W D0,D1; MOVE.W D2,D3; RTS", {0xD240, 0x3602, 0x4E75}, {CC_X, CC_N | CC_Z | CC_V | CC_C, 0}},
    {"ADD.W D0,D1; RTR (loads the flags)", {0xD240, 0x4E77}, {0, CC_ALL}},
    {"CMP.W D0,D1; MOVEQ #0,D2; BEQ", {0xB240, 0x7400, 0x6702}, {0, CC_N | CC_Z | CC_V | CC_C, 0}},
    {"SUBQ.W #1,D0; DBRA", {0x5340, 0x51C8, 0xFFFC}, {CC_ALL, 0}},
    {"TST.W D0; SEQ D1; ADDQ.W #1,A0; JMP (A0)", {0x4A40, 0x57C1, 0x5248, 0x4ED0}, {CC_N | CC_Z | CC_V | CC_C, 0, 0, 0}},
};

TEST_F(Cache, ConditionCodeElimination) {
    for (const cc_case& c : kCcCases) {
        uint32_t a = 0x4000;
        for (uint16_t w : c.code) { flat_memory::store_word(a, w); a += 2; }
        cpu68k_init();   // real routine pairs
        cpu68k_block* b = cpu68k_compile(0x4000);
        ASSERT_NE(b, nullptr) << c.what;
        ASSERT_EQ(b->count, c.flags_set.size()) << c.what;
        size_t k = 0;
        for (uint8_t want : c.flags_set) {
            const cpu68k_insn& insn = b->insns[k++];
            EXPECT_EQ(insn.flags_set, want) << c.what << " #" << k;
            EXPECT_EQ(insn.routine, cpu68k_routines[insn.opcode][want ? 1 : 0]) << c.what << " #" << k;
        }
        std::free(b);
    }
}

TEST_F(Cache, WorkRamCodeIsReReadButRomCodeIsCompiledOnce) {
    // ADDQ.L #1,D0; ADDQ.L #1,D1; BRA.S back, in work RAM and in ROM space.
    for (uint32_t base : {0xFF0000u, 0x1000u}) {
        SCOPED_TRACE(base);
        ran_plain.clear();
        ran_flags.clear();
        flat_memory::put_words(base, {ADDQ1_D0, ADDQ1_D1, 0x60FA});
        run_frame(base);
        const bool ram = base == 0xFF0000;
        // Work RAM always computes flags; a block drops the first ADDQ's, which the second overwrites.
        if (ram) {
            EXPECT_EQ(ran_plain[ADDQ1_D0], 0);
            EXPECT_GT(ran_flags[ADDQ1_D0], 0);
        } else {
            EXPECT_GT(ran_plain[ADDQ1_D0], 0);
            EXPECT_EQ(ran_flags[ADDQ1_D0], 0);
        }
        EXPECT_GT(ran_flags[ADDQ1_D1], 0);
        EXPECT_EQ(ran_plain[ADDQ1_D1], 0);
        flat_memory::store_word(base, ADDQ2_D0);   // rewrite the loop between frames
        run_frame(base);
        const int new_runs = ran_plain[ADDQ2_D0] + ran_flags[ADDQ2_D0];
        if (ram) EXPECT_GT(new_runs, 0);
        else EXPECT_EQ(new_runs, 0);
    }
}

TEST_F(Cache, ExceptionEndsTheBlockAndChargesOnlyWhatRan) {
    // NOP, CHK (raises vector 6, 40 clocks in all), NOP, BRA.S self; handler:
    // MOVEQ #0,D7 (records clocks), BRA.S self.
    for (uint32_t base : {0x200u, 0xFF0200u}) {
        SCOPED_TRACE(base);
        cpu68k_reset();
        ran_plain.clear();
        ran_flags.clear();
        flat_memory::put_words(base, {NOP, CHK, NOP, BRA_SELF});
        flat_memory::put_words(0x3000, {MOVEQ0_D7, BRA_SELF});
        install(MOVEQ0_D7, see_clocks, see_clocks);
        frame_timing_reset();
        cpu68k_clocks = 0;
        clocks_seen = 0xFFFFFFFF;
        run_frame(base);
        EXPECT_EQ(ran_plain[CHK], 1);
        EXPECT_EQ(ran_plain[NOP] + ran_flags[NOP], 1);
        EXPECT_EQ(cpu68k_regs_state.pc, 0x3002u);   // the handler's loop
        EXPECT_EQ(flat_memory::fetch_long(0xFFFE00 - 4), base + 4);
        // The first NOP and CHK's whole time; not the NOP and BRA after it.
        EXPECT_EQ(clocks_seen, 4u + 40u);
    }
}

// Cartridge code pays 2 clocks for each multiple of 128 of the frame's clock
// that its block's own clocks cross; work-RAM code and time a device held the
// processor pay nothing.
void hold_300(cpu68k_insn* i) { cpu68k_clocks += 300; step(i); }

TEST_F(Cache, CartridgeBlocksWaitForTheRefresh) {
    struct refresh_case {
        uint32_t base;
        uint32_t start;   // the frame's clock where the block starts
        int nops;
        bool held;        // a first instruction the VDP holds for 300 clocks
        uint32_t took;
    };
    const refresh_case cases[] = {
        {0x1000, 0, 10, false, 48},         // 4 x 10 + BRA.S 8 (its stand-in adds no taken time)
        {0x1000, 100, 10, false, 50},       // crosses 128
        {0x1000, 127, 1, false, 14},        // one clock short of it, then past
        {0x1000, 128, 10, false, 48},       // starts on it: the next is 256
        {0x1000, 120, 64, false, 270},      // 264 clocks to 384: across 128, 256 and 384
        {0xFF0000, 100, 10, false, 48},     // work RAM
        {0x1000, 0, 10, true, 352},         // 52 clocks of its own, 300 held
    };
    for (const refresh_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.base << std::dec << " from " << c.start << ", " << c.nops);
        cpu68k_reset();
        install(MOVEQ0_D7, hold_300, hold_300);
        uint32_t a = c.base;
        if (c.held) flat_memory::store_word(a, MOVEQ0_D7), a += 2;
        for (int k = 0; k < c.nops; ++k, a += 2) flat_memory::store_word(a, NOP);
        flat_memory::store_word(a, BRA_SELF);
        cpu68k_regs_state.pc = c.base;
        cpu68k_clocks = c.start;
        cpu68k_run(c.start + 1);   // one block (in work RAM, one pass of the interpreter)
        EXPECT_EQ(cpu68k_clocks - c.start, c.took);
        EXPECT_EQ(cpu68k_regs_state.pc, a);
    }
}

// An opcode the 68000 does not define raises the illegal-instruction
// exception; only when the handler's own code cannot be decoded either does
// the program end, with that address.
TEST_F(Cache, UndefinedOpcodeRaisesVector4) {
    for (uint32_t base : {0x200u, 0xFF0200u}) {
        SCOPED_TRACE(base);
        cpu68k_reset();
        fatal_error_clear();
        flat_memory::store_long(4 * 4, 0x3000);
        flat_memory::put_words(base, {NOP, 0x4AFB});
        flat_memory::put_words(0x3000, {MOVEQ0_D7, BRA_SELF});
        run_frame(base);
        EXPECT_FALSE(fatal_error_raised());
        EXPECT_EQ(cpu68k_regs_state.pc, 0x3002u);
        EXPECT_EQ(flat_memory::fetch_long(0xFFFE00 - 4), base + 2);   // the opcode's own address
        EXPECT_GT(ran_plain[MOVEQ0_D7] + ran_flags[MOVEQ0_D7], 0);
        EXPECT_EQ(cpu68k_regs_state.in_illegal, 1);
    }
}

TEST_F(Cache, UndefinedOpcodeInItsOwnHandlerEndsTheFrame) {
    for (uint32_t base : {0x200u, 0xFF0200u}) {
        SCOPED_TRACE(base);
        cpu68k_reset();
        fatal_error_clear();
        frame_timing.frame = 0;
        flat_memory::store_long(4 * 4, 0x3000);
        flat_memory::put_words(base, {NOP, 0x4AFB});
        flat_memory::put_words(0x3000, {NOP, 0x4E7B});   // the handler meets MOVEC
        run_frame(base);
        EXPECT_TRUE(fatal_error_raised());
        EXPECT_STREQ(fatal_error_text(), "Invalid instruction @ 00003002");
        EXPECT_EQ(frame_timing.frame, 0u);
        fatal_error_clear();
    }
}

// STOP idles the processor: the frame's time passes without running code
// until an interrupt above the new mask, here the vertical one once a
// frame; with the mask at 7 nothing wakes it and the frame still ends.
TEST_F(Cache, StopIdlesUntilAnInterruptAboveTheMask) {
    flat_memory::store_long(0x78, 0x3000);                       // level 6
    flat_memory::put_words(0x3000, {0x4E73});                    // RTE
    flat_memory::put_words(0x200, {0x4E72, 0x2300, ADDQ1_D1, 0x60F8});   // STOP #0x2300; ADDQ; BRA back
    const uint8_t saved_reg1 = vdp_state.vdp_regs[1];
    vdp_state.vdp_regs[1] = 0x20;                                // vertical interrupt on
    vdp_state.vint_pending = 0;                                  // none left from before
    vdp_update_interrupts();
    run_frame(0x200);
    EXPECT_EQ(frame_timing.frame, 1u);
    run_frame(cpu68k_regs_state.pc);
    EXPECT_EQ(frame_timing.frame, 2u);
    EXPECT_EQ(ran_plain[ADDQ1_D1] + ran_flags[ADDQ1_D1], 2);   // one wake-up a frame
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_STOPPED);
    EXPECT_EQ(cpu68k_regs_state.pc, 0x204u);                   // stopped past STOP again

    ran_plain.clear();
    ran_flags.clear();
    flat_memory::put_words(0x400, {0x4E72, 0x2700, ADDQ1_D1, 0x60F8});   // STOP #0x2700: masked
    cpu68k_regs_state.stop = CPU68K_RUNNING;
    run_frame(0x400);
    run_frame(cpu68k_regs_state.pc);
    EXPECT_EQ(frame_timing.frame, 4u);
    EXPECT_EQ(ran_plain[ADDQ1_D1] + ran_flags[ADDQ1_D1], 0);
    EXPECT_EQ(cpu68k_regs_state.pc, 0x404u);
    vdp_state.vdp_regs[1] = saved_reg1;
}

TEST_F(Cache, FrameRunsUntilTheSchedulerEndsIt) {
    flat_memory::put_words(0x200, {NOP, 0x60FC});   // NOP; BRA.S back to the NOP
    run_frame(0x200);
    EXPECT_EQ(frame_timing.frame, 1u);
    EXPECT_LT(cpu68k_clocks, 14u);   // what the last block ran past the frame's last event
    EXPECT_EQ(frame_timing.line, 0);
    // A frame's worth of cycles in blocks of 12: 262 lines of 3420 master
    // clocks, 7 to a 68000 cycle, up to the last event a little before the
    // end; the refresh adds 2 where a block crosses a multiple of 128.
    const int blocks = ran_plain[NOP] + ran_flags[NOP];
    const uint32_t frame_cycles = 262 * 3420 / 7 - kLastEventLead;
    int expected = 0;
    for (uint32_t t = 0; t < frame_cycles; ++expected) t += 12 + 2 * ((t + 12) / 128 - t / 128);
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(cpu68k_regs_state.pc, 0x200u);
    run_frame(cpu68k_regs_state.pc);
    EXPECT_EQ(frame_timing.frame, 2u);
}
}  // namespace

namespace {
// The same with the real routines: DIVU by zero, then MOVEQ in the same block.
TEST(CacheRealRoutines, DivideByZeroStopsItsBlock) {
    flat_memory::scope memory;
    ASSERT_EQ(cpu68k_init(), 0);
    flat_memory::put_words(0, {0x00FF, 0xFE00, 0x0000, 0x0200});
    flat_memory::store_long(5 * 4, 0x3000);
    flat_memory::put_words(0x200, {0x80FC, 0x0000, 0x7205, 0x60FE});   // DIVU #0,D0; MOVEQ #5,D1; BRA.S self
    flat_memory::put_words(0x3000, {0x60FE});
    cpu68k_reset();
    frame_timing_reset();
    frame_timing.line = 0;
    cpu68k_regs_state.regs[0] = 100;
    cpu68k_regs_state.regs[1] = 0x77;
    scheduler_run_frame();
    EXPECT_EQ(cpu68k_regs_state.pc, 0x3000u);
    EXPECT_EQ(cpu68k_regs_state.regs[0], 100u);
    EXPECT_EQ(cpu68k_regs_state.regs[1], 0x77u);   // the MOVEQ after the DIVU never ran
    EXPECT_EQ(cpu68k_regs_state.regs[15], 0xFFFE00u - 6);
    EXPECT_EQ(flat_memory::fetch_long(0xFFFDFC), 0x204u);
    EXPECT_EQ(flat_memory::fetch_word(0xFFFDFA), 0x2700u);
}
}  // namespace
