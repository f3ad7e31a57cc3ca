// The Z80 core's slice mechanics, interrupts, block resumption, range lists
// and the flag and cycle rules particular to this core.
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
    uint32_t result;
    uint16_t pc;
    int32_t elapsed;
};

TEST_F(Z80Core, SliceEndsAndUnimplementedExits) {
    const slice_case cases[] = {
        {"budget 0 runs one instruction", {0x00, 0x00}, 0, Z80_SLICE_DONE, 1, 4},
        {"runs until the budget is negative", {0x00, 0x00, 0x00}, 7, Z80_SLICE_DONE, 2, 8},
        {"HALT counts the whole budget", {0x00, 0x76}, 100, Z80_SLICE_DONE, 2, 100},
        {"JR to itself stays on the JR", {0x00, 0x18, 0xFE}, 50, Z80_SLICE_DONE, 1, 50},
        {"conditional JR to itself is an ordinary jump", {0x37, 0x38, 0xFE}, 20, Z80_SLICE_DONE, 1, 28},
        {"DD 40 stops at the DD byte", {0x00, 0xDD, 0x40}, 100, 1, 1, 0},
        {"ED 70 stops at the ED byte", {0xED, 0x70}, 100, 0, 0, 0},
        {"ED 6B is not LD HL,(nn)", {0xED, 0x6B, 0, 0}, 100, 0, 0, 0},
        {"DD CB d 00 stops at the DD byte", {0xDD, 0xCB, 0x05, 0x00}, 100, 0, 0, 0},
        {"FD CB d 36 stops at the FD byte", {0xFD, 0xCB, 0x05, 0x36}, 100, 0, 0, 0},
    };
    for (const slice_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t i = 0; i < c.program.size(); ++i) mem[i] = c.program[i];
        EXPECT_EQ(z80_execute(c.budget), c.result);
        EXPECT_EQ(get().pc, c.pc);
        EXPECT_EQ(z80_elapsed(1), c.elapsed);
    }
}

TEST_F(Z80Core, HaltedAndFrozenCoresStayPut) {
    put(0, {0x76});
    z80_execute(10);
    EXPECT_EQ(get().halted, 1u);
    z80_elapsed(1);
    EXPECT_EQ(z80_execute(33), Z80_SLICE_DONE);
    EXPECT_EQ(z80_elapsed(1), 33);
    EXPECT_EQ(get().pc, 1);

    SetUp();
    put(0, {0x00, 0xDD, 0x00});
    EXPECT_EQ(z80_execute(100), 1u);
    EXPECT_EQ(z80_execute(100), 1u);
    EXPECT_EQ(get().halted, 0u);
    EXPECT_EQ(get().cycles_total, 0u);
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
    EXPECT_EQ(c.int_target, 0x0038);
    EXPECT_EQ(c.nmi_target, 0x0066);
}

// ---- Interrupts ----------------------------------------------------------------

struct mode_case {
    uint32_t im;
    uint8_t i;
    uint8_t vector;
    uint16_t target;
    int32_t cost;
};

TEST_F(Z80Core, AcceptanceByModeBetweenSlices) {
    const mode_case cases[] = {
        {0, 0, 0xFF, 0x0038, 13},
        {1, 0, 0xFF, 0x0038, 11},
        {2, 0x12, 0x35, 0xBEEF, 11},
    };
    for (const mode_case& m : cases) {
        SCOPED_TRACE(m.im);
        SetUp();
        put(0x1235, {0xEF, 0xBE});
        edit([&](z80_context& c) { c.iff = 3; c.im = m.im; c.i = m.i; c.pc = 0x4321; c.sp = 0x8000; c.halted = 1; });
        EXPECT_EQ(z80_interrupt(m.vector), 0);
        z80_context c = get();
        EXPECT_EQ(c.pc, m.target);
        EXPECT_EQ(c.iff, 0u);
        EXPECT_EQ(c.halted, 0u);
        EXPECT_EQ(c.sp, 0x7FFE);
        EXPECT_EQ(mem[0x7FFE], 0x21);
        EXPECT_EQ(mem[0x7FFF], 0x43);
        EXPECT_EQ(z80_elapsed(1), m.cost);
        EXPECT_EQ(c.cycles_total, static_cast<uint32_t>(m.cost));
    }
}

TEST_F(Z80Core, ImOneSetsTheTargetOthersOnlyTheMode) {
    edit([](z80_context& c) { c.int_target = 0x1234; });
    put(0, {0xED, 0x5E, 0xED, 0x46});
    z80_execute(8);
    EXPECT_EQ(get().im, 0u);
    EXPECT_EQ(get().int_target, 0x1234);
    put(4, {0xED, 0x56});
    z80_execute(0);
    EXPECT_EQ(get().im, 1u);
    EXPECT_EQ(get().int_target, 0x0038);
}

TEST_F(Z80Core, LatchedRequestWaitsForIffAndEndsHalt) {
    put(0, {0x76});
    z80_execute(0);
    ASSERT_EQ(get().halted, 1u);
    EXPECT_EQ(z80_interrupt(0x10), -1);
    EXPECT_EQ(get().int_pending, 1);
    EXPECT_EQ(get().halted, 0u);
    // IFF1 is still 0: the next slice runs on after the HALT, latch kept.
    put(1, {0x00, 0xFB, 0x00, 0x00, 0x00});
    put(0x38, {0x00});
    z80_execute(0);
    EXPECT_EQ(get().pc, 2);
    EXPECT_EQ(get().int_pending, 1);
    // EI opens the window; the request is taken after the following NOP.
    edit([](z80_context& c) { c.sp = 0x9000; });
    z80_execute(20);
    z80_context c = get();
    EXPECT_EQ(c.int_pending, 0);
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 4);   // after EI and one NOP
    EXPECT_GE(c.pc, 0x38);
}

TEST_F(Z80Core, EiWindowThatExhaustsTheBudgetDefersToTheNextSlice) {
    put(0, {0xFB, 0x00, 0x00});
    put(0x38, {0x00});
    edit([](z80_context& c) { c.sp = 0x9000; });
    z80_interrupt(0);                 // latched while IFF1 = 0
    EXPECT_EQ(z80_execute(4), Z80_SLICE_DONE);
    EXPECT_EQ(get().pc, 2);           // EI and exactly one more instruction
    EXPECT_EQ(get().int_pending, 1);
    EXPECT_EQ(z80_elapsed(1), 8);
    z80_execute(0);                   // accepted at the slice start, then one NOP
    EXPECT_EQ(get().pc, 0x39);
    EXPECT_EQ(mem[0x8FFE], 2);
    EXPECT_EQ(z80_elapsed(1), 13 + 4);
}

TEST_F(Z80Core, EiHaltWithAndWithoutALatchedRequest) {
    put(0, {0xFB, 0x76});
    put(0x38, {0x00, 0x00, 0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_execute(100);
    EXPECT_EQ(get().halted, 1u);
    EXPECT_EQ(get().pc, 2);
    EXPECT_EQ(z80_elapsed(1), 100);

    SetUp();
    put(0, {0xFB, 0x76});
    put(0x38, {0x00, 0x00, 0x00});
    edit([](z80_context& c) { c.sp = 0x9000; c.im = 1; });
    z80_interrupt(0);
    z80_execute(100);
    z80_context c = get();
    EXPECT_EQ(c.halted, 0u);
    EXPECT_EQ(mem[0x8FFE] | (mem[0x8FFF] << 8), 2);   // the address after HALT
    EXPECT_GT(c.pc, 0x38);
    EXPECT_GE(z80_elapsed(1), 100);
}

TEST_F(Z80Core, NmiAndRetnRestoreIff1) {
    put(0x66, {0xED, 0x45});
    edit([](z80_context& c) { c.iff = 3; c.pc = 0x1234; c.sp = 0x9000; c.halted = 1; });
    EXPECT_EQ(z80_nmi(), 0);
    z80_context c = get();
    EXPECT_EQ(c.pc, 0x66);
    EXPECT_EQ(c.iff, 2u);
    EXPECT_EQ(c.halted, 0u);
    EXPECT_EQ(z80_elapsed(1), 11);
    z80_execute(0);
    EXPECT_EQ(get().pc, 0x1234);
    EXPECT_EQ(get().iff, 3u);
}

// ---- Block instructions, R and ranges ------------------------------------------

TEST_F(Z80Core, LdirResumesAcrossSlicesAndMovesEachByteOnce) {
    writes[0] = {0x4000, 0x4FFF, {.write = write_counter}, mem};
    end_of_list(writes[1]);
    for (int i = 0; i < 1000; ++i) mem[0x1000 + i] = static_cast<uint8_t>(i * 7);
    put(0, {0xED, 0xB0, 0x76});
    edit([](z80_context& c) { c.hl = 0x1000; c.de = 0x4000; c.bc = 1000; });
    int slices = 0;
    while (get().pc < 2 && slices < 1000) {
        z80_execute(100);
        ++slices;
        if (get().pc < 2) {
            EXPECT_EQ(get().af & 0x16, Z80_FPV);   // H = 0, N = 0, P/V = 1 mid-run
            EXPECT_EQ(z80_elapsed(1), 7 * 16);     // 16 per byte; ends once negative
        }
    }
    EXPECT_GT(slices, 100);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(write_counts[0x4000 + i], 1) << i;
        ASSERT_EQ(mem[0x4000 + i], static_cast<uint8_t>(i * 7));
    }
    EXPECT_EQ(get().bc, 0);
    EXPECT_EQ(get().af & Z80_FPV, 0);
}

TEST_F(Z80Core, LdAROnlyChangesByItsOwnRule) {
    // NOP x4 (16 cycles), LD R,A is not used: r starts at 0x80 through the context.
    edit([](z80_context& c) { c.r = 0x80; });
    put(0, {0x00, 0x00, 0x00, 0x00, 0xED, 0x5F, 0xED, 0x5F});
    z80_execute(16 + 9);          // ends after the second LD A,R
    z80_context c = get();
    EXPECT_EQ(c.pc, 8);
    EXPECT_EQ(c.af >> 8, 0x84);   // the value the first one computed: 0x80 | 16/4
    EXPECT_EQ(c.r, 0x80 | (9 / 4));
}

TEST_F(Z80Core, RangesImageAndPorts) {
    writes[0] = {0x8000, 0x80FF, {nullptr}, window};
    end_of_list(writes[1]);
    reads[0] = {0x8000, 0x80FF, {nullptr}, window};
    end_of_list(reads[1]);
    ins[0] = {0x10, 0x10, {.in = port_echo}, nullptr};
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
    EXPECT_EQ(get().af >> 8, 0xFF);      // no range covers port 0x20
    z80_execute(10 + 12 - 1);
    EXPECT_EQ(port_seen, 0x10u);         // C only; B is not part of the port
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
    EXPECT_EQ(get().af >> 8, 0);
}

TEST_F(Z80Core, HandlersReadAndChangeTheContext) {
    reads[0] = {0x9002, 0x9002, {.read = read_context}, nullptr};
    end_of_list(reads[1]);
    // LD A,0x77; LD A,(0x9002): the handler sees A and pc past the operands.
    put(0, {0x3E, 0x77, 0x3A, 0x02, 0x90});
    z80_execute(7);
    EXPECT_EQ(context_seen.af >> 8, 0x77);
    EXPECT_EQ(context_seen.pc, 5);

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
    EXPECT_EQ(z80_elapsed(1), 13 + 11);
}

// ---- Flags and cycles particular to this core -----------------------------------

struct insn_case {
    const char* what;
    std::vector<uint8_t> code;
    uint16_t af, bc, hl, ix;
    uint16_t want_af;
    int32_t cycles;
};

TEST_F(Z80Core, FlagAndCycleRules) {
    const insn_case cases[] = {
        {"ADD A,B writes bits 3 and 5 as 0", {0x80}, 0x2F00, 0x0900, 0, 0, 0x3810, 4},
        {"CP n writes bits 3 and 5 as 0", {0xFE, 0x28}, 0x2800, 0, 0, 0, 0x2842, 7},
        {"RLCA clears bits 3 and 5", {0x07}, 0x2828, 0, 0, 0, 0x5000, 4},
        {"CPL keeps bits 3 and 5", {0x2F}, 0x0028, 0, 0, 0, 0xFF3A, 4},
        {"SCF keeps bits 3 and 5", {0x37}, 0x0028, 0, 0, 0, 0x0029, 4},
        {"BIT 7 sets S", {0xCB, 0x7F}, 0x8001, 0, 0, 0, 0x8091, 8},
        {"BIT 6 of 0xC0 leaves S clear and P/V 0", {0xCB, 0x77}, 0xC004, 0, 0, 0, 0xC010, 8},
        {"BIT 0 of zero sets Z, keeps bits 3/5", {0xCB, 0x47}, 0x0028, 0, 0, 0, 0x0078, 8},
        {"SLL B", {0xCB, 0x30}, 0x0000, 0x8100, 0, 0, 0x0005, 8},
        {"DAA after addition", {0x27}, 0x1A00, 0, 0, 0, 0x2010, 4},
        {"DAA after subtraction takes the borrow", {0x27}, 0x0312, 0, 0, 0, 0xFD93, 4},
        {"DAA above 0x99", {0x27}, 0x9A00, 0, 0, 0, 0x0055, 4},
        {"ADD HL,BC keeps S, Z, P/V and bits 3/5", {0x09}, 0x00EC, 0x0001, 0xFFFF, 0, 0x00FD, 11},
        {"ADC HL,BC writes bits 3/5 as 0", {0xED, 0x4A}, 0x0029, 0x0001, 0x7FFE, 0, 0x0094, 15},
        {"NEG", {0xED, 0x44}, 0x0100, 0, 0, 0, 0xFF93, 8},
        {"INC IXH costs 9", {0xDD, 0x24}, 0x0000, 0, 0, 0x7F00, 0x0094, 9},
        {"LD IXL,n costs 9", {0xDD, 0x2E, 0x12}, 0x0000, 0, 0, 0, 0x0000, 9},
        {"ADD A,IXH costs 9", {0xDD, 0x84}, 0x0100, 0, 0, 0x0200, 0x0300, 9},
        {"RLC (IX+d) sets S, Z, P/V from the result", {0xDD, 0xCB, 0xFF, 0x06}, 0x00FF, 0, 0, 0x1001, 0x0085, 23},
        {"BIT 7,(IX+d) of zero", {0xDD, 0xCB, 0x00, 0x7E}, 0x0004, 0, 0, 0x1002, 0x0050, 20},
    };
    for (const insn_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t i = 0; i < c.code.size(); ++i) mem[i] = c.code[i];
        mem[0x1000] = 0xC0;
        mem[0x1002] = 0x00;
        edit([&](z80_context& x) { x.af = c.af; x.bc = c.bc; x.hl = c.hl; x.ix = c.ix; });
        z80_execute(0);
        EXPECT_EQ(get().af, c.want_af) << std::hex << get().af;
        EXPECT_EQ(get().pc, c.code.size());
        EXPECT_EQ(z80_elapsed(1), c.cycles);
    }
}

struct block_case {
    const char* what;
    uint8_t op;             // the byte after ED
    uint16_t af, bc, de, hl;
    int32_t budget;
    uint16_t want_pc, want_af, want_bc, want_hl;
    int32_t cycles;
};

TEST_F(Z80Core, BlockInstructionsStopMidSliceWithTheirFlags) {
    const block_case cases[] = {
        {"CPIR finds a match", 0xB1, 0x0300, 10, 0, 0x1000, 57, 2, 0x0346, 7, 0x1003, 21 + 21 + 16},
        {"CPIR runs out of budget: flags of the last compare", 0xB1, 0xFF00, 10, 0, 0x1000, 40, 0, 0xFF86, 8,
         0x1002, 42},
        {"INIR runs out of budget: flags unchanged", 0xB2, 0x0000, 0x0510, 0, 0x2000, 30, 0, 0x0000, 0x0310,
         0x2002, 42},
        {"OTIR to the end: Z and N", 0xB3, 0x0000, 0x0210, 0, 0x1000, 36, 2, 0x0042, 0x0010, 0x1002, 37},
        {"LDDR runs out of budget: H, N clear, P/V set", 0xB8, 0x00FF, 5, 0x3004, 0x1004, 20, 0, 0x00ED, 3,
         0x1002, 32},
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
        EXPECT_EQ(x.af, c.want_af) << std::hex << x.af;
        EXPECT_EQ(x.bc, c.want_bc);
        EXPECT_EQ(x.hl, c.want_hl);
        EXPECT_EQ(z80_elapsed(1), c.cycles);
    }
    EXPECT_EQ(mem[0x3004], 0x05);   // LDDR moved two bytes down
    EXPECT_EQ(mem[0x3003], 0x04);
    EXPECT_EQ(mem[0x3002], 0x00);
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
