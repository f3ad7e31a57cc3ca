// The Z80 side of the machine: the 7/16 catch-up and its overrun rule, bus
// request and reset lines, the bank register, the frame interrupt, the Z80
// memory map with its window through the 68000 map, and a Z80 program run
// end to end through the catch-up.
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "machine/machine.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "memory/memz80.h"
#include "sound/psg.h"
#include "sound/ym2612.h"
#include "z80/cpuz80.h"
#include "tests/support/log_capture.h"
#include "z80/z80.h"
#include "machine/map.h"
#include "machine/scheduler.h"

namespace {

bool logged(const std::string& text) { return log_capture::contains(text); }

class Z80Bus : public ::testing::Test {
protected:
    void SetUp() override {
        mem68k_init();
        memz80_init();
        cpuz80_reset();
        cpu68k_clocks = 0;
        log_capture::clear();
    }
    log_capture log{6};

    static z80_context context() {
        z80_context c;
        z80_get_context(&c);
        return c;
    }
    static void put(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) z80_ram[at++] = b;
    }
    // Lets the Z80 run (bus released, reset released) without running it yet.
    static void release() {
        cpuz80_bus_release();
        cpuz80_reset_release();
    }
};

// ---- Catch-up -------------------------------------------------------------------

TEST_F(Z80Bus, AfterResetTheZ80IsHeldInResetAndTimePassesWithoutIt) {
    put(0, {0x3E, 0x12, 0x76});   // LD A,0x12; HALT
    EXPECT_EQ(z80_reset_held, 1u);
    EXPECT_EQ(z80_running, 1u);    // the bus is not requested
    cpu68k_clocks = 1000;
    cpuz80_sync();
    EXPECT_EQ(z80_sync_clock, 7000);   // master clocks
    EXPECT_EQ(context().pc, 0);
    EXPECT_EQ(context().cycles_total, 0u);

    cpuz80_reset_release();        // catches up first (nothing), then runs
    cpu68k_clocks = 1100;
    cpuz80_sync();
    EXPECT_EQ(context().pc, 3);    // from address 0
    EXPECT_EQ(context().af >> 8, 0x12);
}

struct budget_case {
    uint32_t d;        // 68000 cycles
    uint32_t ran;      // NOPs of 4 until the budget d * 7 / 15 is overrun
};

TEST_F(Z80Bus, BudgetIsSevenFifteenthsOfThe68000Cycles) {
    const budget_case cases[] = {{488, 228}, {478, 224}, {15, 8}, {1000, 468}, {3, 4}};
    for (const budget_case& c : cases) {
        SCOPED_TRACE(c.d);
        SetUp();
        release();
        cpu68k_clocks = 0;
        cpuz80_sync();
        const uint32_t before = context().cycles_total;
        cpu68k_clocks = c.d;
        cpuz80_sync();
        EXPECT_EQ(context().cycles_total - before, c.ran);
        EXPECT_EQ(z80_sync_clock, static_cast<int32_t>(c.ran * 15));   // what ran, in master clocks
    }
}

TEST_F(Z80Bus, AnInstructionLongerThanTheBudgetPushesTheSyncPointAhead) {
    put(0, {0x00, 0x00, 0x00});
    release();
    cpu68k_clocks = 2;                     // 14 master clocks: not a whole Z80 cycle
    cpuz80_sync();
    EXPECT_EQ(context().pc, 0);
    cpu68k_clocks = 3;                     // a budget of 1 runs one NOP of 4
    cpuz80_sync();
    EXPECT_EQ(context().pc, 1);
    EXPECT_EQ(z80_sync_clock, 60);
    cpu68k_clocks = 8;                     // 56: still behind the sync point
    cpuz80_sync();
    EXPECT_EQ(context().pc, 1);
    cpu68k_clocks = 11;                    // 77: one cycle of budget, the next NOP
    cpuz80_sync();
    EXPECT_EQ(context().pc, 2);
    EXPECT_EQ(z80_sync_clock, 120);
}

TEST_F(Z80Bus, OverrunMovesTheSyncPointByWhatRan) {
    // 47 NOPs (188 cycles) and a JR +0 (12): 200 cycles for a budget of 195.
    for (int i = 0; i < 47; ++i) z80_ram[i] = 0x00;
    put(47, {0x18, 0x00, 0x76});
    release();
    cpu68k_clocks = 1000;
    z80_sync_clock = 7000 - 195 * 15;      // a budget of 195
    cpuz80_sync();
    EXPECT_EQ(context().pc, 49);
    EXPECT_EQ(z80_sync_clock, 7000 - 195 * 15 + 200 * 15);
}

TEST_F(Z80Bus, BusRequestCatchesUpThenStops) {
    put(0, {0x76});
    release();
    cpu68k_clocks = 450;               // a budget of 210: HALT, then 52 NOPs
    cpuz80_bus_request();
    EXPECT_EQ(z80_running, 0u);
    EXPECT_EQ(context().cycles_total, 212u);
    cpu68k_clocks = 900;
    cpuz80_sync();
    EXPECT_EQ(context().cycles_total, 212u);
    EXPECT_EQ(z80_sync_clock, 6300);
}

TEST_F(Z80Bus, ResetAssertResetsRegistersAndHoldsTheZ80) {
    put(0, {0x3E, 0x12, 0x18, 0xFE});      // LD A,0x12; JR $
    release();
    cpu68k_clocks = 100;
    cpuz80_sync();
    EXPECT_EQ(context().pc, 2);
    cpuz80_reset_assert();
    EXPECT_EQ(z80_reset_held, 1u);
    EXPECT_EQ(context().pc, 0);
    EXPECT_EQ(context().af, 0x0040);
    cpu68k_clocks = 200;
    cpuz80_sync();                          // held: time passes without it
    EXPECT_EQ(context().pc, 0);
    EXPECT_EQ(z80_sync_clock, 1400);
    cpuz80_reset_release();
    cpu68k_clocks = 300;
    cpuz80_sync();
    EXPECT_EQ(context().pc, 2);

    // The line catches the Z80 up before it resets it.
    SetUp();
    put(0, {0x3E, 0x12, 0x32, 0x00, 0x01, 0x18, 0xFE});   // LD A,0x12; LD (0x100),A; JR $
    release();
    cpu68k_clocks = 100;
    cpuz80_reset_assert();
    EXPECT_EQ(z80_ram[0x100], 0x12);
}

TEST_F(Z80Bus, NineBankWritesSetBitsFifteenToTwentyThree) {
    const uint8_t bits[] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
    for (uint8_t b : bits) cpuz80_bank_write(b);
    EXPECT_EQ(z80_bank, 0x808000u);
    EXPECT_EQ(cpuz80_bank_write(0xFE), 0x400000u);   // bit 0 only; the old bit 15 drops out
}

TEST_F(Z80Bus, InterruptLineIgnoresTheBusButNotTheResetLine) {
    release();
    z80_context c = context();
    c.iff = 3;
    c.sp = 0x1000;
    z80_set_context(&c);
    cpuz80_reset_assert();                 // registers reset: IFF 0
    cpuz80_interrupt_line(true);
    EXPECT_EQ(context().int_pending, 0);
    cpuz80_interrupt_line(false);
    cpuz80_reset_release();
    cpuz80_bus_request();
    cpuz80_interrupt_line(true);           // bus held: latched all the same
    EXPECT_EQ(context().int_pending, 1);
    cpuz80_interrupt_line(false);          // released before it was taken: gone
    EXPECT_EQ(context().int_pending, 0);

    // Mode 1 goes to 0x38; mode 2 reads its vector at I * 256 + 0xFF.
    for (uint32_t im : {1u, 2u}) {
        SetUp();
        release();
        put(0x10FF, {0x34, 0x12});
        c = context();
        c.iff = 3;
        c.sp = 0x1000;
        c.im = im;
        c.i = 0x10;
        z80_set_context(&c);
        cpuz80_interrupt_line(true);
        EXPECT_EQ(context().pc, im == 1 ? 0x38 : 0x1234);
        cpuz80_interrupt_line(false);
    }
}

// The line is a level: a handler that enables interrupts again while it is
// still held is interrupted again; once released, nothing more comes.
TEST_F(Z80Bus, HeldInterruptLineInterruptsAgainAfterEi) {
    // 0x38: INC A; EI; RETI. Main: HALT at 0x100.
    put(0x38, {0x3C, 0xFB, 0xED, 0x4D});
    put(0x100, {0x76});
    release();
    z80_context c = context();
    c.pc = 0x100;
    c.sp = 0x1000;
    c.iff = 3;
    c.im = 1;
    c.af = 0;
    z80_set_context(&c);
    cpu68k_clocks = 0;
    cpuz80_sync();
    cpuz80_interrupt_line(true);
    cpu68k_clocks = 488;                   // one line: 228 Z80 cycles
    cpuz80_sync();
    cpuz80_interrupt_line(false);
    cpu68k_clocks = 600;                   // a round accepted before the release ends
    cpuz80_sync();
    const int taken = context().af >> 8;
    // Each round: 13 to accept, 4 + 4 + 14 for the handler: six or seven
    // rounds in the line, one more where the slice ends past it.
    EXPECT_GE(taken, 6);
    EXPECT_LE(taken, 8);
    cpu68k_clocks = 2000;
    cpuz80_sync();
    EXPECT_EQ(context().af >> 8, taken);
}

TEST_F(Z80Bus, PortsReadZero) {
    put(0, {0x3E, 0xAA, 0xDB, 0x55, 0x11, 0xFF, 0xFF, 0x01, 0x34, 0x12, 0xED, 0x58, 0x76});
    release();
    cpu68k_clocks = 200;
    cpuz80_sync();
    EXPECT_EQ(context().af >> 8, 0);
    EXPECT_EQ(context().de & 0xFF, 0);
}

// ---- The 68000 side: control and bank ports through the 68000 map -----------

struct busreq_step {
    const char* what;
    uint32_t address;      // 0: only read
    uint32_t value;
    bool word;
    uint32_t want_word;    // BUSREQ read as a word
};

// Bit 8 of BUSREQ reads 0 only while the 68000 holds the Z80's bus: requested,
// and the Z80 out of reset. The usual loading sequence, step by step.
TEST_F(Z80Bus, BusRequestBitThroughRequestReleaseAndReset) {
    const busreq_step steps[] = {
        {"power-on: held in reset, not requested", 0, 0, true, 0x0100},
        {"assert reset", 0xA11200, 0x0000, true, 0x0100},
        {"request while in reset: not granted", 0xA11100, 0x0100, true, 0x0100},
        {"release reset: granted", 0xA11200, 0x0100, true, 0x0000},
        {"assert reset again", 0xA11200, 0x0000, true, 0x0100},
        {"release the bus", 0xA11100, 0x0000, true, 0x0100},
        {"release reset: the Z80 runs", 0xA11200, 0x0100, true, 0x0100},
        {"request by byte", 0xA11100, 0x01, false, 0x0000},
        {"any word with bit 8 requests", 0xA11100, 0x01FF, true, 0x0000},
        {"a word without bit 8 releases", 0xA11100, 0x00FF, true, 0x0100},
    };
    for (const busreq_step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.address && s.word) mem68k_store_word(s.address, s.value);
        else if (s.address) mem68k_store_byte(s.address, s.value);
        EXPECT_EQ(mem68k_fetch_word(0xA11100), s.want_word);
        EXPECT_EQ(mem68k_fetch_byte(0xA11100), s.want_word >> 8);
    }
}

TEST_F(Z80Bus, ControlPortsDriveTheLines) {
    mem68k_store_word(0xA11100, 0x0100);
    EXPECT_EQ(z80_running, 0u);
    EXPECT_TRUE(logged("Z80 stopped"));
    mem68k_store_word(0xA11100, 0x0000);
    EXPECT_EQ(z80_running, 1u);
    mem68k_store_byte(0xA11100, 1);
    EXPECT_EQ(z80_running, 0u);

    mem68k_store_byte(0xA11200, 0);
    EXPECT_EQ(z80_reset_held, 1u);
    EXPECT_TRUE(logged("Z80 reset"));
    mem68k_store_word(0xA11200, 0x0100);
    EXPECT_EQ(z80_reset_held, 0u);
    EXPECT_TRUE(logged("Z80 un-reset"));

    log_capture::clear();
    mem68k_store_byte(0xA11101, 1);
    mem68k_store_byte(0xA11201, 0);
    EXPECT_TRUE(log_capture::empty());
    EXPECT_EQ(z80_reset_held, 0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA11101), 0u);
    EXPECT_TRUE(logged("[CTRL] Invalid memory fetch (byte) 0x101"));
    mem68k_store_long(0xA11100, 0);
    EXPECT_TRUE(logged("[CTRL] Invalid memory store (long) 0x100"));
}

TEST_F(Z80Bus, BankPortShiftsOneBitPerStore) {
    mem68k_store_word(0xA06000, 0x0100);
    EXPECT_EQ(z80_bank, 0x800000u);
    mem68k_store_byte(0xA06000, 0x01);
    EXPECT_EQ(z80_bank, 0xC00000u);
    mem68k_store_byte(0xA06001, 0x01);
    EXPECT_EQ(z80_bank, 0xC00000u);
    EXPECT_TRUE(logged("[BANK] Invalid memory store (byte) 0x1"));
    EXPECT_EQ(mem68k_fetch_byte(0xA06000), 0u);
    EXPECT_TRUE(logged("[BANK] Invalid memory fetch (byte) 0xA06000"));
}

// ---- The Z80 memory map ------------------------------------------------------------

TEST_F(Z80Bus, RamIsSharedWithThe68000AndNotMirrored) {
    memz80_write(0x1FFF, 0x55);
    EXPECT_EQ(mem68k_fetch_byte(0xA01FFF), 0x55u);
    EXPECT_EQ(memz80_read(0x1FFF), 0x55u);
    EXPECT_EQ(memz80_read(0x2000), 0u);
    EXPECT_TRUE(logged("[Z80] Invalid memory fetch (byte) 0x2000"));
    memz80_write(0x3FFF, 1);
    EXPECT_TRUE(logged("[Z80] Invalid memory store (byte) 0x3FFF"));
    EXPECT_EQ(z80_ram[0x3FFF], 0);
}

TEST_F(Z80Bus, FmBankAndPsgPages) {
    ym2612_init(1, 7670442, 22050);
    memz80_write(0x4000, 0x2B);
    ASSERT_NE(ym2612_chip(0), nullptr);
    EXPECT_EQ(ym2612_chip(0)->address0, 0x2B);
    memz80_write(0x4004, 0);
    EXPECT_TRUE(logged("[Z80] invalid YAM store (byte) 0x4"));
    memz80_read(0x4010);
    EXPECT_TRUE(logged("[Z80] invalid YAM fetch (byte) 0x10"));

    memz80_write(0x60FF, 1);
    EXPECT_EQ(z80_bank, 0x800000u);
    memz80_write(0x6000, 1);
    EXPECT_EQ(z80_bank, 0xC00000u);
    EXPECT_EQ(memz80_read(0x6000), 0u);
    EXPECT_TRUE(logged("[Z80] Bank fetch (Byte) 0x6000"));

    // The PSG answers at the odd bytes of 0x7F10-0x7F17, and is write-only.
    memz80_write(0x7F11, 0x85);
    EXPECT_EQ(psg_state.latch, 0x85);
    memz80_write(0x7F17, 0x87);
    EXPECT_EQ(psg_state.latch, 0x87);
    memz80_write(0x7F10, 0x86);
    EXPECT_EQ(psg_state.latch, 0x87);
    EXPECT_TRUE(logged("[VDP] Invalid memory store (byte) 0x10"));
    EXPECT_EQ(memz80_read(0x7F11), 0u);
    EXPECT_TRUE(logged("[VDP] PSG byte fetch."));
    // Past the VDP's 32 bytes nothing answers.
    memz80_write(0x7F20, 0x88);
    EXPECT_TRUE(logged("[Z80] Invalid memory store (byte) 0x7F20"));
    EXPECT_EQ(memz80_read(0x7FFF), 0u);
    EXPECT_TRUE(logged("[Z80] Invalid memory read (byte) 0x7FFF"));
}

// The Z80 reads the VDP's ports as the 68000 does, a byte at a time: the
// status at 0x7F04-0x7F07, the HV counter at 0x7F08-0x7F0F, and the data
// port's word a half at a time, each read moving on to the next word.
TEST_F(Z80Bus, ReadsTheVdpPorts) {
    frame_timing_reset();   // the port's slots come from the line's timing
    vdp_reset();
    vdp_state.vram[0x100] = 0x11;
    vdp_state.vram[0x101] = 0x22;
    vdp_state.vram[0x102] = 0x33;
    vdp_state.vram[0x103] = 0x44;
    vdp_state.vdp_regs[15] = 2;
    vdp_write_ctrl(0x0100);
    vdp_write_ctrl(0x0000);   // VRAM read at 0x100
    EXPECT_EQ(memz80_read(0x7F00), 0x11u);
    EXPECT_EQ(memz80_read(0x7F01), 0x44u);
    EXPECT_EQ(memz80_read(0x7F05) & 1u, static_cast<uint32_t>(vdp_read_status() & 1));
    const uint16_t hv = vdp_read_hv();
    EXPECT_EQ(memz80_read(0x7F08), static_cast<uint32_t>(hv >> 8));
    EXPECT_EQ(memz80_read(0x7F0E), static_cast<uint32_t>(hv >> 8));
}

TEST_F(Z80Bus, WindowReadsAndWritesThroughThe68000Map) {
    for (int i = 0; i < 8; ++i) memz80_write(0x6000, 0);
    memz80_write(0x6000, 1);
    EXPECT_EQ(z80_bank, 0x800000u);
    EXPECT_EQ(memz80_read(0x8000), 0u);
    EXPECT_TRUE(logged("[MEM] Invalid memory fetch (byte) 0x800000"));

    for (int i = 0; i < 9; ++i) memz80_write(0x6000, 1);
    EXPECT_EQ(z80_bank, 0xFF8000u);
    cpu68k_ram[0x8000] = 0x42;
    EXPECT_EQ(memz80_read(0x8000), 0x42u);
    memz80_write(0xFFFF, 0x24);
    EXPECT_EQ(cpu68k_ram[0xFFFF], 0x24);

    // A window onto Z80 RAM at 0xA00000 comes back to z80_ram.
    for (int i = 0; i < 9; ++i) memz80_write(0x6000, (0xA00000 >> (15 + i)) & 1);
    EXPECT_EQ(z80_bank, 0xA00000u);
    memz80_write(0x8100, 0x66);
    EXPECT_EQ(z80_ram[0x100], 0x66);
}

// ---- End to end -----------------------------------------------------------------

TEST_F(Z80Bus, AssembledProgramRunsThroughTheCatchUp) {
    std::string path = std::string(VELMORA_BINARY_DIR) + "/z80/exercise.bin";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) GTEST_SKIP() << "no assembled Z80 program at " << path << " (z80asm missing?)";
    size_t n = std::fread(z80_ram, 1, 0x2000, f);
    std::fclose(f);
    ASSERT_GT(n, 0u);

    release();
    // Three frames of line events, as the scheduler drives them: the
    // interrupt line held from event 3 of line 224 to event 3 of line 225.
    const uint32_t offsets[5] = {0, 36, 74, 112, 488 - kLastEventLead};
    for (int frame = 0; frame < 3; ++frame) {
        for (uint32_t line = 0; line < 262; ++line)
            for (int k = 0; k < 5; ++k) {
                cpu68k_clocks = line * 3420 / 7 + offsets[k];
                cpuz80_sync();
                if (k == 3 && line == 224) cpuz80_interrupt_line(true);
                if (k == 3 && line == 225) cpuz80_interrupt_line(false);
            }
        cpuz80_frame_restart(cpu68k_clocks);
        cpu68k_clocks = 0;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(z80_ram + 0x1000), 7), "VELMORA");
    EXPECT_EQ(z80_ram[0x1100], 55);
    EXPECT_EQ(z80_ram[0x1102], 0x68);
    EXPECT_EQ(z80_ram[0x1103], 0x24);
    EXPECT_EQ(z80_ram[0x1205], 0x9A);
    EXPECT_EQ(z80_ram[0x1207], 0x9A);
    EXPECT_EQ(z80_ram[0x1104], 0);
    EXPECT_EQ(cpu68k_ram[0x8010], 0x5A);
    // The handler (82 cycles with the acceptance) enables interrupts while the
    // line is still held (228 cycles): three interrupts a frame.
    EXPECT_EQ(z80_ram[0x1106], 9);
    EXPECT_EQ(context().halted, 1u);
}

}  // namespace

// Ten LD A,(nn) and HALT for a budget of 140 cycles: from Z80 RAM they all
// run (130 cycles); through the bank window each waits for the 68000's bus
// (some 3.2 cycles) and holds the 68000 off its bus for 11 of its cycles.
TEST_F(Z80Bus, WindowAccessesCostBothProcessors) {
    struct load_case {
        uint8_t high;      // high byte of the address loaded
        bool all_run;
    };
    for (const load_case& c : {load_case{0x10, true}, load_case{0x80, false}}) {
        SCOPED_TRACE(c.high);
        cpuz80_reset();
        for (uint16_t k = 0; k < 10; ++k) put(static_cast<uint16_t>(3 * k), {0x3A, 0x00, c.high});
        put(30, {0x76});
        release();
        cpu68k_clocks = 0;
        z80_sync_clock = 0;
        cpu68k_clocks = 300;   // 2100 master clocks: 140 Z80 cycles
        cpuz80_sync();
        const int loads = std::min<int>(context().pc, 30) / 3;
        if (c.all_run) {
            EXPECT_EQ(context().pc, 31);
            EXPECT_EQ(cpu68k_clocks, 300u);
        } else {
            EXPECT_GE(loads, 7);
            EXPECT_LT(loads, 10);
            EXPECT_EQ(cpu68k_clocks, 300u + 11u * static_cast<uint32_t>(loads));
        }
    }
}

// Thirty LD A,(nn) from one place, run in slices of one 68000 cycle: the
// cycles they take and the 68000 cycles they hold it off its bus. Z80 RAM
// and the FM chip answer at once; the VDP's ports wait about 2.5 cycles, the
// window about 3.2 (the remainders carried from one access to the next).
TEST_F(Z80Bus, EachPlaceTheZ80ReadsHasItsOwnWait) {
    struct wait_case {
        uint16_t address;
        uint32_t cycles;     // of the thirty loads (13 each without a wait)
        uint32_t held;       // 68000 cycles
    };
    const wait_case cases[] = {
        {0x1000, 390, 0},
        {0x4000, 390, 0},
        {0x7F08, 390 + 30 * 37 / 15, 330},
        {0x8000, 390 + 30 * 48 / 15, 330},
    };
    frame_timing_reset();   // the HV counter comes from the line's timing
    vdp_reset();
    for (const wait_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        cpuz80_reset();
        for (int i = 0; i < 9; ++i) memz80_write(0x6000, 1);   // the window onto work RAM
        for (uint16_t k = 0; k < 30; ++k)
            put(static_cast<uint16_t>(3 * k), {0x3A, static_cast<uint8_t>(c.address), static_cast<uint8_t>(c.address >> 8)});
        put(90, {0x76});
        release();
        cpu68k_clocks = 0;
        z80_sync_clock = 0;
        uint32_t held = 0;
        for (int step = 0; step < 2000 && context().pc != 90; ++step) {
            const uint32_t before = ++cpu68k_clocks;
            cpuz80_sync();
            held += cpu68k_clocks - before;
        }
        ASSERT_EQ(context().pc, 90);
        EXPECT_EQ(context().cycles_total, c.cycles);
        EXPECT_EQ(held, c.held);
    }
}
