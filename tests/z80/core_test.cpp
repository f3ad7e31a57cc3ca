// The Z80 core's slice mechanics, interrupts, block resumption and range
// lists, and the chip's state that spans instructions and slices (R, MEMPTR,
// Q, the EI delay), which single-instruction vectors cannot show.
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <vector>
#include "z80/z80.h"

namespace {

// Recorded by the test handlers.
int write_counts[65536];
int32_t elapsed_seen;
int32_t end_slice_result;
uint32_t port_seen;

uint32_t read_probe(uint32_t, const z80_range*) {
    elapsed_seen = z80_elapsed(0);
    return 0x5A;
}
uint32_t read_end_slice(uint32_t, const z80_range*) {
    end_slice_result = z80_end_slice();
    return 0;
}
void write_counter(uint32_t address, uint32_t value, const z80_range* r) {
    ++write_counts[address];
    static_cast<uint8_t*>(r->user)[address] = static_cast<uint8_t>(value);
}
z80_context context_seen;
uint32_t read_context(uint32_t, const z80_range*) {
    z80_get_context(&context_seen);
    return 0;
}
uint32_t read_interrupt(uint32_t, const z80_range*) {
    z80_interrupt(0);
    return 0x11;
}
uint32_t port_echo(uint32_t port, const z80_port_range*) {
    port_seen = port;
    return 0x77;
}

class Z80Core : public ::testing::Test {
protected:
    uint8_t mem[65536];
    uint8_t window[256];
    z80_range reads[4];
    z80_range writes[4];
    z80_port_range ins[3];
    z80_port_range outs[2];

    void SetUp() override {
        std::memset(mem, 0, sizeof mem);
        std::memset(window, 0, sizeof window);
        std::memset(write_counts, 0, sizeof write_counts);
        end_of_list(reads[0]);
        end_of_list(writes[0]);
        ins[0] = {0xFFFF, 0, {nullptr}, nullptr};
        outs[0] = {0xFFFF, 0, {nullptr}, nullptr};
        z80_context c{};
        c.memory = mem;
        c.read_ranges = reads;
        c.write_ranges = writes;
        c.in_ranges = ins;
        c.out_ranges = outs;
        z80_set_context(&c);
        z80_reset();
        z80_elapsed(1);
    }
    static void end_of_list(z80_range& r) { r = {0xFFFF, 0, {nullptr}, nullptr}; }

    void put(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) mem[at++] = b;
    }
    z80_context get() {
        z80_context c;
        z80_get_context(&c);
        return c;
    }
    template <typename F> void edit(F f) {
        z80_context c = get();
        f(c);
        z80_set_context(&c);
    }
};

// ---- Slices ------------------------------------------------------------------

struct slice_case {
    const char* what;
    std::vector<uint8_t> program;
    int32_t budget;
    uint16_t pc;
    int32_t elapsed;
    uint8_t r;
};

TEST_F(Z80Core, SliceEnds) {
    const slice_case cases[] = {
        {"budget 0 runs one instruction", {0x00, 0x00}, 0, 1, 4, 1},
        {"runs until the budget is negative", {0x00, 0x00, 0x00}, 7, 2, 8, 2},
        // NOP, HALT, then 92 cycles left: 24 NOPs of the halted chip.
        {"HALT idles in NOPs", {0x00, 0x76}, 100, 2, 8 + 24 * 4, 2 + 24},
        {"HALT with nothing left idles no further", {0x76}, 0, 1, 4, 1},
        // NOP, then JR $ rounds of 12 until the budget is spent: 50-4 = 46 -> 4 rounds.
        {"JR to itself runs whole rounds", {0x00, 0x18, 0xFE}, 50, 1, 4 + 4 * 12, 1 + 4},
        {"conditional JR to itself", {0x37, 0x38, 0xFE}, 20, 1, 28, 3},
        {"DD prefix before NOP", {0xDD, 0x00}, 0, 2, 8, 2},
        {"DD CB d op counts two fetches", {0xDD, 0xCB, 0x01, 0x06}, 0, 4, 23, 2},
    };
    for (const slice_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t i = 0; i < c.program.size(); ++i) mem[i] = c.program[i];
        EXPECT_EQ(z80_execute(c.budget), Z80_SLICE_DONE);
        EXPECT_EQ(get().pc, c.pc);
        EXPECT_EQ(z80_elapsed(1), c.elapsed);
        EXPECT_EQ(get().r, c.r);
    }
}

// The quick paths for HALT and JR $ must give what running the chip's
// instruction stream one step at a time gives.
TEST_F(Z80Core, HaltAndSelfJumpMatchSingleSteps) {
    for (uint8_t op : {uint8_t{0x76}, uint8_t{0x18}}) {
        for (int32_t budget : {0, 3, 4, 11, 12, 13, 95, 200}) {
            SCOPED_TRACE(testing::Message() << std::hex << int{op} << std::dec << " budget " << budget);
            SetUp();
            put(0, {op, 0xFE});
            z80_execute(budget);
            z80_context fast = get();
            int32_t ran = z80_elapsed(1);
            // One slice of budget 0 per step, as long as the steps fit the budget.
            SetUp();
            put(0, {op, 0xFE});
            int32_t steps = 0;
            while (steps <= budget) {
                z80_execute(0);
                steps += z80_elapsed(1);
            }
            z80_context slow = get();
            EXPECT_EQ(ran, steps);
            EXPECT_EQ(fast.r, slow.r);
            EXPECT_EQ(fast.pc, slow.pc);
            EXPECT_EQ(fast.halted, slow.halted);
            EXPECT_EQ(fast.wz, slow.wz);
        }
    }
}

TEST_F(Z80Core, HaltedCoreRunsNopsAndIgnoresRequestsWithInterruptsOff) {
    put(0, {0x76});
    z80_execute(0);
    ASSERT_EQ(get().halted, 1u);
    z80_elapsed(1);
    EXPECT_EQ(z80_execute(33), Z80_SLICE_DONE);
    EXPECT_EQ(z80_elapsed(1), 36);          // 9 NOPs
    EXPECT_EQ(get().r, 1 + 9);
    EXPECT_EQ(get().pc, 1);
    EXPECT_EQ(z80_interrupt(0xFF), -1);     // DI; HALT: the chip stays halted
    z80_execute(10);
    EXPECT_EQ(get().halted, 1u);
    EXPECT_EQ(get().pc, 1);
    EXPECT_EQ(get().int_pending, 1);
}

TEST_F(Z80Core, ResetKeepsLatchCountersAndLists) {
    put(0, {0x00});
    z80_execute(0);
    z80_interrupt(0);            // IFF1 is 0: latched
    z80_reset();
    z80_context c = get();
    EXPECT_EQ(c.int_pending, 1);
    EXPECT_EQ(c.cycles_total, 4u);
    EXPECT_EQ(c.memory, mem);
    EXPECT_EQ(c.read_ranges, reads);
    EXPECT_EQ(c.af, 0x0040);
    EXPECT_EQ(c.ix, 0xFFFF);
    EXPECT_EQ(c.iy, 0xFFFF);
    EXPECT_EQ(c.pc, 0);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.int_target, 0x0038);
    EXPECT_EQ(c.nmi_target, 0x0066);
}

// Opcodes that no vector covers: the ED no-ops and prefix chains.
TEST_F(Z80Core, EdNoOpsAndPrefixChains) {
    for (uint8_t op : {0x00, 0x3F, 0x77, 0x7F, 0x80, 0xA4, 0xA7, 0xBC, 0xC0, 0xED, 0xFF}) {
        SCOPED_TRACE(testing::Message() << "ED " << std::hex << int{op});
        SetUp();
        put(0, {0xED, op});
        edit([](z80_context& c) { c.af = 0x12D7; c.bc = 0x3456; c.hl = 0x789A; c.q = 0xD7; });
        z80_execute(0);
        z80_context c = get();
        EXPECT_EQ(c.pc, 2);
        EXPECT_EQ(z80_elapsed(1), 8);
        EXPECT_EQ(c.r, 2);
        EXPECT_EQ(c.af, 0x12D7);
        EXPECT_EQ(c.bc, 0x3456);
        EXPECT_EQ(c.hl, 0x789A);
        EXPECT_EQ(c.q, 0);
    }

    // FD DD 21 nn nn: the FD is a step of its own; LD IX,nn follows.
    SetUp();
    put(0, {0xFD, 0xDD, 0x21, 0x34, 0x12});
    edit([](z80_context& c) { c.iff = 3; c.sp = 0x9000; });
    z80_execute(0);
    EXPECT_EQ(get().pc, 1);
    EXPECT_EQ(z80_elapsed(1), 4);
    EXPECT_EQ(get().r, 1);
    EXPECT_EQ(z80_interrupt(0xFF), -1);     // not between a prefix and its instruction
    z80_execute(0);
    z80_context c = get();
    EXPECT_EQ(c.ix, 0x1234);
    EXPECT_EQ(c.iy, 0xFFFF);
    EXPECT_EQ(c.pc, 0x38);                   // taken right after it
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 5);
    EXPECT_EQ(z80_elapsed(1), 14 + 13);
    EXPECT_EQ(c.r, 1 + 2 + 1);

    // DD ED 44: the DD is ignored in front of an ED instruction.
    SetUp();
    put(0, {0xDD, 0xED, 0x44});
    edit([](z80_context& c) { c.af = 0x0100; });
    z80_execute(0);
    EXPECT_EQ(get().af >> 8, 0xFF);
    EXPECT_EQ(get().pc, 3);
    EXPECT_EQ(z80_elapsed(1), 12);
    EXPECT_EQ(get().r, 3);
}

// ---- Interrupts ----------------------------------------------------------------

struct mode_case {
    uint32_t im;
    uint16_t target;
    int32_t cost;
};

TEST_F(Z80Core, AcceptanceByModeWithTheBusAt0xFF) {
    const mode_case cases[] = {
        {0, 0x0038, 13},     // RST 38h from the data bus
        {1, 0x0038, 13},
        {2, 0xBEEF, 19},     // the word at I * 256 + 0xFF
    };
    for (const mode_case& m : cases) {
        SCOPED_TRACE(m.im);
        SetUp();
        put(0x12FF, {0xEF, 0xBE});
        edit([&](z80_context& c) { c.iff = 3; c.im = m.im; c.i = 0x12; c.pc = 0x4321; c.sp = 0x8000; c.r = 0x7F; });
        EXPECT_EQ(z80_interrupt(0xFF), 0);
        z80_context c = get();
        EXPECT_EQ(c.pc, m.target);
        EXPECT_EQ(c.wz, m.target);
        EXPECT_EQ(c.iff, 0u);
        EXPECT_EQ(c.r, 0x00);               // the acknowledge is a fetch; bit 7 stays
        EXPECT_EQ(c.sp, 0x7FFE);
        EXPECT_EQ(mem[0x7FFE], 0x21);
        EXPECT_EQ(mem[0x7FFF], 0x43);
        EXPECT_EQ(z80_elapsed(1), m.cost);
    }
}

TEST_F(Z80Core, HaltedCoreResumesAfterTheHaltOnAnInterrupt) {
    put(0, {0xFB, 0x76});
    put(0x38, {0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_execute(100);
    EXPECT_EQ(get().halted, 1u);
    EXPECT_EQ(z80_interrupt(0xFF), 0);
    EXPECT_EQ(get().halted, 0u);
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 2);   // the address after HALT
    EXPECT_EQ(get().pc, 0x38);
}

TEST_F(Z80Core, EiDelaysAcceptanceByOneInstructionAcrossSlices) {
    put(0, {0xFB, 0x00, 0x00});
    put(0x38, {0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_execute(0);                   // EI alone: the slice is spent
    EXPECT_EQ(get().pc, 1);
    EXPECT_EQ(get().ei_delay, 1);
    EXPECT_EQ(z80_interrupt(0xFF), -1);
    z80_execute(0);                   // one NOP, then the latched request
    EXPECT_EQ(get().pc, 0x38);
    EXPECT_EQ(mem[0x8FFE], 2);
    EXPECT_EQ(z80_elapsed(1), 4 + 4 + 13);

    // A run of EIs keeps blocking; the request comes after the first other instruction.
    SetUp();
    put(0, {0xFB, 0xFB, 0xFB, 0x00, 0x00});
    put(0x38, {0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_interrupt(0xFF);              // latched while IFF1 = 0
    z80_execute(100);
    EXPECT_EQ(mem[0x8FFE], 4);
    EXPECT_EQ(get().int_pending, 0);
}

TEST_F(Z80Core, EiHaltWithALatchedRequestTakesItAfterTheHalt) {
    put(0, {0xFB, 0x76});
    put(0x38, {0x00, 0x00, 0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_interrupt(0xFF);
    z80_execute(100);
    z80_context c = get();
    EXPECT_EQ(c.halted, 0u);
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 2);
    EXPECT_GT(c.pc, 0x38);
}

TEST_F(Z80Core, InterruptRightAfterLdAIClearsPV) {
    for (bool nop_between : {false, true}) {
        SCOPED_TRACE(nop_between);
        SetUp();
        put(0, {0xED, 0x57, 0x00});
        edit([](z80_context& c) { c.iff = 3; c.sp = 0x9000; c.im = 1; });
        z80_execute(0);
        EXPECT_EQ(get().af & Z80_FPV, Z80_FPV);   // IFF2
        if (nop_between) z80_execute(0);
        z80_interrupt(0xFF);
        EXPECT_EQ(get().af & Z80_FPV, nop_between ? Z80_FPV : 0);
    }
}

TEST_F(Z80Core, RetiAndRetnRestoreIff1AndNmiKeepsIff2) {
    for (uint8_t op : {uint8_t{0x4D}, uint8_t{0x45}, uint8_t{0x5D}}) {
        SCOPED_TRACE(int{op});
        SetUp();
        put(0x66, {0xED, op});
        edit([](z80_context& c) { c.iff = 3; c.pc = 0x1234; c.sp = 0x9000; });
        EXPECT_EQ(z80_nmi(), 0);
        EXPECT_EQ(get().pc, 0x66);
        EXPECT_EQ(get().iff, 2u);
        EXPECT_EQ(z80_elapsed(1), 11);
        z80_execute(0);
        EXPECT_EQ(get().pc, 0x1234);
        EXPECT_EQ(get().iff, 3u);
    }
}

// ---- State that spans instructions and slices ---------------------------------

TEST_F(Z80Core, RCountsFetchesAndKeepsBit7) {
    // LD A,0xFF; LD R,A; NOP; LD A,R
    put(0, {0x3E, 0xFF, 0xED, 0x4F, 0x00, 0xED, 0x5F});
    for (int i = 0; i < 4; ++i) z80_execute(0);   // one instruction per slice
    EXPECT_EQ(get().af >> 8, 0x82);   // 0xFF, then 3 fetches: bits 0-6 wrap, bit 7 stays
    EXPECT_EQ(get().r, 0x82);
}

struct sequence_case {
    const char* what;
    std::vector<uint8_t> code;
    uint16_t af, hl;
    int steps;
    uint16_t want_af;
};

// MEMPTR and Q carry from one instruction to the next, also across slices.
TEST_F(Z80Core, MemptrAndQCarryOver) {
    const sequence_case cases[] = {
        // LD A,(0x2800) leaves MEMPTR 0x2801: BIT 0,(HL) takes bits 5 and 3 from 0x28.
        {"BIT n,(HL) after LD A,(nn)", {0x3A, 0x00, 0x28, 0xCB, 0x46}, 0x0000, 0x1000, 2, 0x007C},
        // JP 0x0003 leaves MEMPTR 3: no bits 5 and 3.
        {"BIT n,(HL) after JP", {0xC3, 0x03, 0x00, 0xCB, 0x46}, 0x0000, 0x1000, 2, 0x0054},
        // OR A writes the flags: SCF takes bits 5 and 3 from A (0).
        {"SCF after a flag-writing instruction", {0xB7, 0x37}, 0x0028, 0, 2, 0x0045},
        // LD B,B leaves them: SCF takes A OR F.
        {"SCF after LD", {0x40, 0x37}, 0x0028, 0, 2, 0x0029},
        {"CCF after LD", {0x40, 0x3F}, 0x00A9, 0, 2, 0x00B8},
        {"SCF through a DD prefix", {0x40, 0xDD, 0x37}, 0x0028, 0, 2, 0x0029},
    };
    for (const sequence_case& c : cases) {
        for (bool one_slice : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (one_slice ? " in one slice" : " across slices"));
            SetUp();
            for (size_t i = 0; i < c.code.size(); ++i) mem[i] = c.code[i];
            edit([&](z80_context& x) { x.af = c.af; x.hl = c.hl; });
            if (one_slice) {
                z80_execute(1);   // the first instruction leaves the budget negative
                if (get().pc != c.code.size()) z80_execute(0);
            } else {
                for (int i = 0; i < c.steps; ++i) z80_execute(0);
            }
            EXPECT_EQ(get().pc, c.code.size());
            EXPECT_EQ(get().af, c.want_af) << std::hex << get().af;
        }
    }
}

// ---- Block instructions and ranges ---------------------------------------------

TEST_F(Z80Core, LdirResumesAcrossSlicesAndMovesEachByteOnce) {
    writes[0] = {0x4000, 0x4FFF, {.write = write_counter}, mem};
    end_of_list(writes[1]);
    for (int i = 0; i < 1000; ++i) mem[0x1000 + i] = static_cast<uint8_t>(i * 7);
    put(0x0100, {0xED, 0xB0, 0x76});
    edit([](z80_context& c) { c.hl = 0x1000; c.de = 0x4000; c.bc = 1000; c.pc = 0x0100; });
    int slices = 0;
    uint8_t r = 0;
    while (get().pc < 0x102 && slices < 1000) {
        z80_execute(100);
        ++slices;
        r = static_cast<uint8_t>(r + 10);   // five steps, each a fetch of ED and B0
        if (get().pc < 0x102) {
            EXPECT_EQ(get().af & 0x3E, Z80_FPV);      // H, N clear, P/V set; bits 5/3 of 0x01
            EXPECT_EQ(z80_elapsed(1), 5 * 21);        // ends once negative
            EXPECT_EQ(get().wz, 0x0101);
            EXPECT_EQ(get().r & 0x7F, r & 0x7F);
        }
    }
    EXPECT_EQ(slices, 200);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(write_counts[0x4000 + i], 1) << i;
        ASSERT_EQ(mem[0x4000 + i], static_cast<uint8_t>(i * 7));
    }
    EXPECT_EQ(get().bc, 0);
    EXPECT_EQ(get().af & Z80_FPV, 0);
}

struct block_case {
    const char* what;
    uint8_t op;             // the byte after ED
    uint16_t af, bc, de, hl;
    int32_t budget;
    uint16_t want_pc, want_bc, want_hl;
    int32_t cycles;
};

TEST_F(Z80Core, BlockInstructionsStopMidSlice) {
    const block_case cases[] = {
        {"CPIR finds a match", 0xB1, 0x0300, 10, 0, 0x1000, 57, 2, 7, 0x1003, 21 + 21 + 16},
        {"CPIR runs out of budget", 0xB1, 0xFF00, 10, 0, 0x1000, 40, 0, 8, 0x1002, 42},
        {"INIR runs out of budget", 0xB2, 0x0000, 0x0510, 0, 0x2000, 30, 0, 0x0310, 0x2002, 42},
        {"OTIR to the end", 0xB3, 0x0000, 0x0210, 0, 0x1000, 36, 2, 0x0010, 0x1002, 37},
        {"LDDR runs out of budget", 0xB8, 0x00FF, 5, 0x3004, 0x1004, 21, 0, 3, 0x1002, 42},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        put(0, {0xED, c.op});
        put(0x1000, {0x01, 0x02, 0x03, 0x04, 0x05});
        edit([&](z80_context& x) { x.af = c.af; x.bc = c.bc; x.de = c.de; x.hl = c.hl; });
        z80_execute(c.budget);
        z80_context x = get();
        EXPECT_EQ(x.pc, c.want_pc);
        EXPECT_EQ(x.bc, c.want_bc);
        EXPECT_EQ(x.hl, c.want_hl);
        EXPECT_EQ(z80_elapsed(1), c.cycles);
    }
    EXPECT_EQ(mem[0x3004], 0x05);   // LDDR moved two bytes down
    EXPECT_EQ(mem[0x3003], 0x04);
    EXPECT_EQ(mem[0x3002], 0x00);
}

TEST_F(Z80Core, RangesImageAndSixteenBitPorts) {
    writes[0] = {0x8000, 0x80FF, {nullptr}, window};
    end_of_list(writes[1]);
    reads[0] = {0x8000, 0x80FF, {nullptr}, window};
    end_of_list(reads[1]);
    ins[0] = {0x3410, 0x3410, {.in = port_echo}, nullptr};
    ins[1] = {0xFFFF, 0, {nullptr}, nullptr};
    // LD (0x8005),A; LD (0x7000),A; LD (0x80FF),HL; LD A,(0x8005); IN A,(0x20); LD BC,0x3410; IN E,(C)
    put(0, {0x32, 0x05, 0x80, 0x32, 0x00, 0x70, 0x22, 0xFF, 0x80, 0x3E, 0x00, 0x3A, 0x05, 0x80, 0xDB, 0x20,
            0x01, 0x10, 0x34, 0xED, 0x58});
    edit([](z80_context& c) { c.af = 0x9900; c.hl = 0xBBCC; });
    z80_execute(13 + 13 + 16 + 7 + 13 - 1);
    EXPECT_EQ(window[5], 0x99);
    EXPECT_EQ(mem[0x8005], 0);
    EXPECT_EQ(mem[0x7000], 0x99);
    EXPECT_EQ(window[0xFF], 0xCC);
    EXPECT_EQ(mem[0x8100], 0xBB);        // past the byte range's end: the image
    EXPECT_EQ(get().af >> 8, 0x99);      // read back through the range
    z80_execute(11 - 1);
    EXPECT_EQ(get().af >> 8, 0xFF);      // no range covers port 0x9920
    z80_execute(10 + 12 - 1);
    EXPECT_EQ(port_seen, 0x3410u);       // B is the port's high byte
    EXPECT_EQ(get().de & 0xFF, 0x77);
}

TEST_F(Z80Core, HandlersSeeCountersUpToTheirInstructionAndCanEndTheSlice) {
    reads[0] = {0x9000, 0x9000, {.read = read_probe}, nullptr};
    reads[1] = {0x9001, 0x9001, {.read = read_end_slice}, nullptr};
    end_of_list(reads[2]);
    put(0, {0x00, 0x00, 0x3A, 0x00, 0x90, 0x00, 0x3A, 0x01, 0x90, 0x00, 0x00});
    z80_execute(1000);
    EXPECT_EQ(elapsed_seen, 8);
    // The second read ends the slice after its instruction: 4 + 4 + 13 + 4 + 13 ran.
    EXPECT_EQ(end_slice_result, 1000 - (4 + 4 + 13 + 4));
    EXPECT_EQ(get().pc, 9);
    EXPECT_EQ(z80_elapsed(1), 4 + 4 + 13 + 4 + 13);
    EXPECT_EQ(get().r, 5);
}

TEST_F(Z80Core, HandlersReadAndChangeTheContext) {
    reads[0] = {0x9002, 0x9002, {.read = read_context}, nullptr};
    end_of_list(reads[1]);
    // LD A,0x77; LD A,(0x9002): the handler sees A, pc past the operands and R.
    put(0, {0x3E, 0x77, 0x3A, 0x02, 0x90});
    z80_execute(7);
    EXPECT_EQ(context_seen.af >> 8, 0x77);
    EXPECT_EQ(context_seen.pc, 5);
    EXPECT_EQ(context_seen.r, 2);

    // An interrupt taken inside a handler redirects the core when it returns.
    SetUp();
    reads[0] = {0x9003, 0x9003, {.read = read_interrupt}, nullptr};
    end_of_list(reads[1]);
    put(0, {0x3A, 0x03, 0x90, 0x00});
    put(0x38, {0x00});
    edit([](z80_context& c) { c.iff = 3; c.im = 1; c.sp = 0x9000; });
    z80_execute(0);
    z80_context c = get();
    EXPECT_EQ(c.pc, 0x38);
    EXPECT_EQ(c.iff, 0u);
    EXPECT_EQ(c.af >> 8, 0x11);
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 3);
    EXPECT_EQ(z80_elapsed(1), 13 + 13);
    EXPECT_EQ(c.r, 2);
}

TEST_F(Z80Core, PopAfAndExAfCarryAllBits) {
    put(0, {0xF1, 0x08});
    put(0x9000, {0xFF, 0x12});
    edit([](z80_context& c) { c.sp = 0x9000; c.af_alt = 0x3428; });
    z80_execute(0);
    EXPECT_EQ(get().af, 0x12FF);
    z80_execute(0);
    EXPECT_EQ(get().af, 0x3428);
    EXPECT_EQ(get().af_alt, 0x12FF);
}

}  // namespace
