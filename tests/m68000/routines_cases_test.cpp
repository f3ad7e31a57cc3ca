// Instruction routines, one instruction at a time, as tables of cases: the
// flag classes, shifts and rotates at their edges, the single-bit and
// decimal instructions, MOVEM and MOVEP, and the control and system
// instructions with their exceptions and stack swaps.
#include "machine/machine.h"
#include "tests/m68000/routines_fixture.h"
#include <vector>
#include "platform/platform.h"

using namespace routines_fixture;

namespace {

struct reg_value { int reg; uint32_t value; };
struct mem_value { uint32_t address; int size; uint32_t value; };

// Used as the base SR of most cases, so a case's flags can be written as kS | N and so on, and the
// supervisor bit stays set unless a case clears it.
constexpr uint32_t kS = 0x2700;   // supervisor, mask 7, flags clear
constexpr uint32_t X = SR_X, N = SR_N, Z = SR_Z, V = SR_V, C = SR_C;
// Uses int64_t so that -1 cannot collide with any 32-bit pc a case names; check() turns it into
// the address just after the case's words.
constexpr int64_t kNext = -1;     // pc_out: the next instruction

// Lists one instruction's case: its opcode words, the registers and SR it starts with, the
// registers and SR expected afterwards, and optional memory before and after. Registers left out
// of regs_out must keep their starting values.
struct insn_case {
    const char* name;
    std::vector<uint16_t> words;
    std::vector<reg_value> regs_in;
    uint32_t sr_in;
    std::vector<reg_value> regs_out;   // every register not listed keeps its value
    uint32_t sr_out;
    std::vector<mem_value> mem_in = {};
    std::vector<mem_value> mem_out = {};
    int64_t pc_out = kNext;
    // In supervisor mode sp_other holds the user stack, so kUsp is the default. Cases that leave
    // supervisor mode, or that move a new value into USP, name their own value here (kSsp or
    // 0x5000).
    uint32_t usp_out = kUsp;           // sp_other afterwards
};

class routine_cases : public routines_test {
protected:
    // Runs each case on a fresh fixture, since SetUp() is called again for every entry; then it
    // applies the inputs, runs the words and compares all sixteen registers, SR, pc, sp_other and
    // any listed memory against the expected values.
    void check(const std::vector<insn_case>& cases) {
        for (const insn_case& k : cases) {
            SetUp();
            SCOPED_TRACE(k.name);
            // A user-mode case needs A7 to be the user stack and the supervisor stack parked in
            // sp_other. This is set before regs_in is applied, so a case can still list A7 itself.
            if (!(k.sr_in & SR_S)) {   // user mode: A7 is the user stack
                reg(A7) = kUsp;
                cpu68k_regs_state.sp_other = kSsp;
            }
            // Registers and memory are written before SR. The snapshot of registers is taken after
            // all inputs, so regs_out only needs to name the registers the instruction changes.
            for (auto [r, v] : k.regs_in) reg(r) = v;
            for (auto [a, s, v] : k.mem_in) poke(a, s, v);
            sr() = k.sr_in;
            uint32_t before[16];
            std::memcpy(before, cpu68k_regs_state.regs, sizeof before);
            // The words are handed to run as a braced list, so each length needs its own call. A
            // case with no words, or with more than three, hits FAIL(); that returns from check()
            // and skips the remaining cases of the table.
            switch (k.words.size()) {
            case 1: run({k.words[0]}); break;
            case 2: run({k.words[0], k.words[1]}); break;
            case 3: run({k.words[0], k.words[1], k.words[2]}); break;
            default: FAIL() << "bad case";
            }
            uint32_t expect[16];
            std::memcpy(expect, before, sizeof expect);
            for (auto [r, v] : k.regs_out) expect[r] = v;
            // Every one of the 16 registers is compared, not only the listed ones. A register an
            // instruction touches by mistake shows up here with its number.
            for (int r = 0; r < 16; ++r) EXPECT_EQ(reg(r), expect[r]) << "register " << r;
            EXPECT_EQ(sr(), k.sr_out);
            // For example, "ADDI.B #1,D0" has two words, so the pc is expected at kPc + 4. "JMP
            // abs.l" has three words but names 0x123456 directly.
            uint32_t want_pc = k.pc_out == kNext ? kPc + 2 * uint32_t(k.words.size()) : uint32_t(k.pc_out);
            EXPECT_EQ(pc(), want_pc);
            EXPECT_EQ(cpu68k_regs_state.sp_other, k.usp_out);
            for (auto [a, s, v] : k.mem_out) EXPECT_EQ(peek(a, s), v) << "memory at " << std::hex << a;
        }
    }
};

TEST_F(routine_cases, move_and_logic_class) {
    check({
        {"MOVEQ #-1,D3", {0x76FF}, {}, kS | X | V | C, {{D3, 0xFFFFFFFF}}, kS | X | N},
        {"MOVE.B D1,D0 keeps bits 8-31", {0x1001}, {{D0, 0x12345678}, {D1, 0x80}}, kS, {{D0, 0x12345680}}, kS | N},
        {"MOVEA.W D1,A0 sign-extends", {0x3041}, {{D1, 0x00008000}}, kS | Z, {{A0, 0xFFFF8000}}, kS | Z},
        {"MOVE.B (A7)+,D0 steps A7 by 2", {0x101F}, {}, kS, {{A7, kSsp + 2}}, kS | Z, {{kSsp, 1, 0}}},
        {"MOVE.B (A6)+,D0 steps A6 by 1", {0x101E}, {{A6, 0x3000}}, kS, {{A6, 0x3001}, {D0, 0x7F}}, kS,
         {{0x3000, 1, 0x7F}}},
        {"MOVE.B (A0)+,(A0)+ reads at A0, writes at A0+1", {0x10D8}, {{A0, 0x3000}}, kS, {{A0, 0x3002}}, kS | N,
         {{0x3000, 2, 0x9911}}, {{0x3000, 2, 0x9999}}},
        {"AND.L #imm,D0", {0x0280, 0xF0F0, 0xF0F0}, {{D0, 0x8F0F00FF}}, kS | C, {{D0, 0x800000F0}}, kS | N},
        {"OR.B D1,(A0)", {0x8310}, {{D1, 0x01}, {A0, 0x3000}}, kS, {}, kS | N, {{0x3000, 1, 0x80}},
         {{0x3000, 1, 0x81}}},
        {"EOR.W D1,D0 to zero", {0xB340}, {{D0, 0x1234FFFF}, {D1, 0xFFFF}}, kS | N, {{D0, 0x12340000}}, kS | Z},
        {"NOT.W D0", {0x4640}, {{D0, 0xFFFF00FF}}, kS, {{D0, 0xFFFFFF00}}, kS | N},
        {"CLR.L D0", {0x4280}, {{D0, 0x12345678}}, kS | X | N | V | C, {{D0, 0}}, kS | X | Z},
        {"SWAP D0", {0x4840}, {{D0, 0x12345678}}, kS, {{D0, 0x56781234}}, kS},
        {"EXT.W D0", {0x4880}, {{D0, 0x12345680}}, kS, {{D0, 0x1234FF80}}, kS | N},
        {"EXT.L D0", {0x48C0}, {{D0, 0x12348000}}, kS, {{D0, 0xFFFF8000}}, kS | N},
        {"TAS D0 on zero", {0x4AC0}, {{D0, 0x100}}, kS, {{D0, 0x180}}, kS | Z},
        {"MULS.W D1,D0", {0xC1C1}, {{D0, 0xFFFF}, {D1, 0x0002}}, kS, {{D0, 0xFFFFFFFE}}, kS | N},
        {"MULU.W D1,D0", {0xC0C1}, {{D0, 0xFFFF}, {D1, 0xFFFF}}, kS, {{D0, 0xFFFE0001}}, kS | N},
    });
}

// CMP keeps X while ADD and SUB set it with C. ADDX, SUBX and NEGX only clear Z and never set it,
// so a zero result leaves Z as it was. In the ADDX.W case 0xFFFF + 0 + X wraps to 0 with C and X
// set.
TEST_F(routine_cases, add_subtract_compare_extended_classes) {
    check({
        {"ADDI.B #1,D0", {0x0600, 0x0001}, {{D0, 0x123456FF}}, kS, {{D0, 0x12345600}}, kS | X | Z | C},
        {"ADDQ.W #1,A0 on 32 bits", {0x5248}, {{A0, 0x0000FFFF}}, kS, {{A0, 0x00010000}}, kS},
        {"ADD overflow", {0xD041}, {{D0, 0x7FFF}, {D1, 1}}, kS, {{D0, 0x8000}}, kS | N | V},
        {"SUB.L D1,D0 borrow", {0x9081}, {{D0, 0}, {D1, 1}}, kS, {{D0, 0xFFFFFFFF}}, kS | X | N | C},
        {"SUBQ.L #8,D2", {0x5182}, {{D2, 8}}, kS | C, {{D2, 0}}, kS | Z},
        {"CMP.L D0,D1 keeps X", {0xB280}, {{D0, 1}, {D1, 1}}, kS | X, {}, kS | X | Z},
        {"CMP.W D0,D1 overflow", {0xB240}, {{D0, 1}, {D1, 0x8000}}, kS | X | C, {}, kS | X | V},
        {"CMPA.W D1,A0 on 32 bits", {0xB0C1}, {{D1, 0xFFFF}, {A0, 0xFFFFFFFF}}, kS, {}, kS | Z},
        {"ADDA.W D1,A0", {0xD0C1}, {{D1, 0x8000}, {A0, 0x10000}}, kS, {{A0, 0x8000}}, kS},
        {"CMPM.B (A0)+,(A1)+", {0xB308}, {{A0, 0x3000}, {A1, 0x3010}}, kS, {{A0, 0x3001}, {A1, 0x3011}}, kS | N | C,
         {{0x3000, 1, 0x02}, {0x3010, 1, 0x01}}},
        {"ADDX.W with X, zero result keeps Z clear", {0xD141}, {{D0, 0xFFFF}}, kS | X, {{D0, 0}}, kS | X | C},
        {"ADDX.W with X, zero result keeps Z set", {0xD141}, {{D0, 0xFFFF}}, kS | X | Z, {{D0, 0}},
         kS | X | Z | C},
        {"SUBX.L non-zero clears Z", {0x9181}, {{D0, 5}, {D1, 2}}, kS | X | Z, {{D0, 2}}, kS},
        {"ADDX.B -(A1),-(A0)", {0xD109}, {{A0, 0x3002}, {A1, 0x3012}}, kS, {{A0, 0x3001}, {A1, 0x3011}}, kS,
         {{0x3001, 1, 0x10}, {0x3011, 1, 0x05}}, {{0x3001, 1, 0x15}}},
        {"NEG.B 0x80", {0x4400}, {{D0, 0x80}}, kS, {}, kS | X | N | V | C},
        {"NEG.B 0", {0x4400}, {{D0, 0}}, kS | X | C, {}, kS | Z},
        {"NEGX.B 0 with X", {0x4000}, {{D0, 0}}, kS | X | Z, {{D0, 0xFF}}, kS | X | N | C},
    });
}

// Covers DIVU and DIVS. The quotient goes in the low word of D0 and the remainder in the high
// word: 100 / 7 gives 14 remainder 2, so 0x0002000E. For DIVS the remainder takes the sign of the
// dividend: 7 / -2 gives -3 remainder 1, so 0x0001FFFD. On overflow D0 is kept. Division by zero
// stacks SR and the address after the DIVU word, then jumps to handler(5).
TEST_F(routine_cases, divisions) {
    check({
        {"DIVU.W overflow: Dn kept, N and V set, Z and C cleared", {0x80FC, 0x0010}, {{D0, 0x00100000}},
         kS | X | Z | C, {}, kS | X | N | V},
        {"DIVU.W", {0x80C1}, {{D0, 100}, {D1, 7}}, kS, {{D0, (2u << 16) | 14}}, kS},
        {"DIVS.W 7 / -2: remainder takes the dividend's sign", {0x81FC, 0xFFFE}, {{D0, 7}}, kS,
         {{D0, 0x0001FFFD}}, kS | N},
        {"DIVS.W -7 / 2", {0x81C1}, {{D0, uint32_t(-7)}, {D1, 2}}, kS, {{D0, 0xFFFFFFFD}}, kS | N},
        {"DIVS.W -7 / -2", {0x81C1}, {{D0, uint32_t(-7)}, {D1, 0xFFFE}}, kS, {{D0, 0xFFFF0003}}, kS},
        {"DIVS.W 0x80000000 / -1 overflows", {0x81C1}, {{D0, 0x80000000}, {D1, 0xFFFF}}, kS, {}, kS | N | V},
        {"DIVS.W 0 / 5", {0x81C1}, {{D1, 5}}, kS | N, {}, kS | Z},
        {"DIVU.W by zero traps", {0x80C1}, {{D0, 100}}, kS | Z,
         {{A7, kSsp - 6}}, kS | Z, {}, {{kSsp - 6, 2, kS | Z}, {kSsp - 4, 4, kPc + 2}}, handler(5)},
    });
}

// Register counts are taken modulo 64, so "by 64" acts as "by 0" and leaves C clear. With a count
// of 0, ROXR and ROXL copy X into C. ROX rotates a byte through 9 bits, so a count of 10 is one
// step and 9 is a full turn. LSL.W by 17 pushes the last bit out past C, which leaves X and C
// clear.
TEST_F(routine_cases, shifts_and_rotates) {
    check({
        {"LSL.B #8 of 0x81", {0xE108}, {{D0, 0x81}}, kS, {{D0, 0}}, kS | X | Z | C},
        {"LSR.B #8 of 0x81", {0xE008}, {{D0, 0x81}}, kS, {{D0, 0}}, kS | X | Z | C},
        {"LSL.W D1,D0 by 16", {0xE368}, {{D0, 0xAAAA0001}, {D1, 16}}, kS, {{D0, 0xAAAA0000}}, kS | X | Z | C},
        {"LSL.W D1,D0 by 17", {0xE368}, {{D0, 0xAAAA0001}, {D1, 17}}, kS | X | C, {{D0, 0xAAAA0000}}, kS | Z},
        {"LSR.L D1,D0 by 33", {0xE2A8}, {{D0, 0xFFFFFFFF}, {D1, 33}}, kS | X, {{D0, 0}}, kS | Z},
        {"ASL.B #2 of 0x40", {0xE500}, {{D0, 0x40}}, kS, {{D0, 0}}, kS | X | Z | V | C},
        {"ASL.L D1,D0 by 31: V over all 32 bits", {0xE3A0}, {{D0, 0x18088425}, {D1, 0x1F}}, kS,
         {{D0, 0x80000000}}, kS | N | V},
        {"ASL.L D1,D0 by 40", {0xE3A0}, {{D0, 1}, {D1, 40}}, kS, {{D0, 0}}, kS | Z | V},
        {"ASL.W (A0) memory", {0xE1D0}, {{A0, 0x3000}}, kS, {}, kS | N | V, {{0x3000, 2, 0x4000}},
         {{0x3000, 2, 0x8000}}},
        {"ASR.L D1,D0 by 64 is by 0", {0xE2A0}, {{D0, 0x80000000}, {D1, 64}}, kS | X | C, {}, kS | X | N},
        {"ASR.B #8 of 0x80", {0xE000}, {{D0, 0x80}}, kS, {{D0, 0xFF}}, kS | X | N | C},
        {"ROXL.W #1 through X", {0xE350}, {{D0, 0x8000}}, kS | X, {{D0, 0x0001}}, kS | X | C},
        {"ROXL.B D1,D0 by 10 is one step", {0xE330}, {{D0, 0x80}, {D1, 10}}, kS, {{D0, 0}}, kS | X | Z | C},
        {"ROXR.W #1 through X", {0xE250}, {{D0, 0x0001}}, kS | X, {{D0, 0x8000}}, kS | X | N | C},
        {"ROXR.B D1,D0 by 9 is a full turn", {0xE230}, {{D0, 0x5A}, {D1, 9}}, kS | X, {}, kS | X | C},
        {"ROXR.B D1,D0 by 0: C from X", {0xE230}, {{D0, 0x80}}, kS | X, {}, kS | X | N | C},
        {"ROL.L D1,D0 by 0", {0xE3B8}, {{D0, 0x80000001}}, kS | X | C, {}, kS | X | N},
        {"ROR.B #1 of 1", {0xE218}, {{D0, 0x101}}, kS | X, {{D0, 0x180}}, kS | X | N | C},
    });
}

// Bit numbers are taken modulo 32 for a data register and modulo 8 for memory. BTST #33 tests bit
// 1, BCHG with 63 flips bit 31, BSET #9,(A0) sets bit 1, and BCLR with 12 clears bit 4, turning
// 0xFF into 0xEF. In the decimal cases, 0x45 + 0x38 gives 0x7D, which the adjust makes 0x83.
TEST_F(routine_cases, single_bit_and_decimal) {
    check({
        {"BTST #33,D0 tests bit 1", {0x0800, 0x0021}, {{D0, 2}}, kS | Z, {}, kS},
        {"BTST #33,D0 clear bit", {0x0800, 0x0021}, {{D0, 1}}, kS, {}, kS | Z},
        {"BSET #9,(A0) sets bit 1", {0x08D0, 0x0009}, {{A0, 0x3000}}, kS, {}, kS | Z, {}, {{0x3000, 1, 0x02}}},
        {"BCHG D1,D0 bit 31", {0x0340}, {{D0, 0x80000000}, {D1, 63}}, kS, {{D0, 0}}, kS},
        {"BCLR D1,(A0) modulo 8", {0x0390}, {{D1, 12}, {A0, 0x3000}}, kS, {}, kS, {{0x3000, 1, 0xFF}},
         {{0x3000, 1, 0xEF}}},
        {"ABCD 0x45 + 0x38: the adjust sets bit 7 (N, V)", {0xC101}, {{D0, 0x45}, {D1, 0x38}}, kS | C | Z,
         {{D0, 0x83}}, kS | N | V},
        {"ABCD 0x99 + 0x01, Z kept", {0xC101}, {{D0, 0x99}, {D1, 0x01}}, kS | Z, {{D0, 0x00}}, kS | X | Z | C},
        {"ABCD 0x99 + 0x01, Z stays clear", {0xC101}, {{D0, 0x99}, {D1, 0x01}}, kS, {{D0, 0x00}}, kS | X | C},
        {"ABCD with X in", {0xC101}, {{D0, 0x19}, {D1, 0x01}}, kS | X | N | V, {{D0, 0x21}}, kS},
        {"ABCD 0x4A + 0x4A + X: digits above 9", {0xC101}, {{D0, 0x4A}, {D1, 0x4A}}, kS | X, {{D0, 0x9B}}, kS | N},
        {"SBCD 0x10 - 0x0F - X: the adjust borrows", {0x8101}, {{D0, 0x10}, {D1, 0x0F}}, kS | X, {{D0, 0xFA}},
         kS | X | N | C},
        {"SBCD 0x42 - 0x13", {0x8101}, {{D0, 0x42}, {D1, 0x13}}, kS, {{D0, 0x29}}, kS},
        {"SBCD 0x00 - 0x01", {0x8101}, {{D0, 0x00}, {D1, 0x01}}, kS, {{D0, 0x99}}, kS | X | N | C},
        {"NBCD 0x00", {0x4800}, {{D0, 0x00}}, kS | Z, {}, kS | Z},
        {"NBCD 0x01", {0x4800}, {{D0, 0x01}}, kS, {{D0, 0x99}}, kS | X | N | C},
        {"ABCD -(A1),-(A0)", {0xC109}, {{A0, 0x3001}, {A1, 0x3011}}, kS, {{A0, 0x3000}, {A1, 0x3010}}, kS,
         {{0x3000, 1, 0x27}, {0x3010, 1, 0x15}}, {{0x3000, 1, 0x42}}},
    });
}

// MOVEM to -(An) stores registers from the highest down, so A0 lands at kSsp-4 and D0 at kSsp-12;
// the predecremented A0 case stores its old value 0x3010. A MOVEM.W load sign-extends 0x8000 to
// 0xFFFF8000. In the (A0)+ load that lists A0, A0 ends at 0x3008 rather than the loaded
// 0x55555555.
TEST_F(routine_cases, movem_movep_lea_pea_exg) {
    check({
        {"MOVEM.L D0-D1/A0,-(A7)", {0x48E7, 0xC080}, {{D0, 0xD0D0D0D0}, {D1, 0xD1D1D1D1}, {A0, 0xA0A0A0A0}}, kS,
         {{A7, kSsp - 12}}, kS, {},
         {{kSsp - 4, 4, 0xA0A0A0A0}, {kSsp - 8, 4, 0xD1D1D1D1}, {kSsp - 12, 4, 0xD0D0D0D0}}},
        {"MOVEM.L D0/A0,-(A0) stores the old A0", {0x48E0, 0x8080}, {{D0, 0x11111111}, {A0, 0x3010}}, kS,
         {{A0, 0x3008}}, kS, {}, {{0x300C, 4, 0x3010}, {0x3008, 4, 0x11111111}}},
        {"MOVEM.W (A0)+,D0/A1", {0x4C98, 0x0201}, {{D0, 0x12345678}, {A0, 0x3000}}, kS,
         {{D0, 0xFFFF8000}, {A1, 1}, {A0, 0x3004}}, kS, {{0x3000, 2, 0x8000}, {0x3002, 2, 0x0001}}},
        {"MOVEM.L (A0)+,D0/A0: A0 ends past the data", {0x4CD8, 0x0101}, {{A0, 0x3000}}, kS,
         {{D0, 0x11112222}, {A0, 0x3008}}, kS, {{0x3000, 4, 0x11112222}, {0x3004, 4, 0x55555555}}},
        {"MOVEM.L D0-D1,(A0)", {0x48D0, 0x0003}, {{D0, 1}, {D1, 2}, {A0, 0x3000}}, kS, {}, kS, {},
         {{0x3000, 4, 1}, {0x3004, 4, 2}}},
        {"MOVEP.W D0,(0,A0)", {0x0188, 0x0000}, {{D0, 0x1234}, {A0, 0x3000}}, kS, {}, kS, {{0x3000, 4, 0xAAAAAAAA}},
         {{0x3000, 4, 0x12AA34AA}}},
        {"MOVEP.L (2,A0),D1", {0x0348, 0x0002}, {{A0, 0x3000}}, kS, {{D1, 0x11335577}}, kS,
         {{0x3002, 4, 0x11223344}, {0x3006, 4, 0x55667788}}},
        {"LEA (4,A0,D1.W),A2", {0x45F0, 0x1004}, {{A0, 0x3000}, {D1, 0x1234FFFE}}, kS, {{A2, 0x3002}}, kS},
        {"LEA (-128,A0,A1.L),A2 on 32 bits", {0x45F0, 0x9880}, {{A0, 0x10}, {A1, 0x00000010}}, kS,
         {{A2, 0xFFFFFFA0}}, kS},
        {"PEA (A1)", {0x4851}, {{A1, 0x123456}}, kS, {{A7, kSsp - 4}}, kS, {}, {{kSsp - 4, 4, 0x123456}}},
        {"EXG D0,A1", {0xC189}, {{D0, 1}, {A1, 2}}, kS, {{D0, 2}, {A1, 1}}, kS},
        {"LINK A6,#-8", {0x4E56, 0xFFF8}, {{A6, 0xABCD}, {A7, 0x00FFF000}}, kS, {{A6, 0x00FFEFFC}, {A7, 0x00FFEFF4}},
         kS, {}, {{0x00FFEFFC, 4, 0xABCD}}},
        {"UNLK A6", {0x4E5E}, {{A6, 0x3000}}, kS, {{A6, 0x12345678}, {A7, 0x3004}}, kS, {{0x3000, 4, 0x12345678}}},
    });
}

// Branch targets count from kPc + 2. BEQ.S 0x0E gives kPc + 0x10, BRA.W 0x00FE gives kPc + 0x100,
// and DBRA 0x001E gives kPc + 0x20. DBRA only uses D0's low word: 0 wraps to 0xFFFF and falls
// through, while the high word 0x1234 stays.
TEST_F(routine_cases, program_control) {
    check({
        {"BEQ.S not taken", {0x670E}, {}, kS, {}, kS},
        {"BEQ.S taken", {0x670E}, {}, kS | Z, {}, kS | Z, {}, {}, kPc + 0x10},
        {"BRA.W", {0x6000, 0x00FE}, {}, kS, {}, kS, {}, {}, kPc + 0x100},
        {"BSR.S", {0x610E}, {}, kS, {{A7, kSsp - 4}}, kS, {}, {{kSsp - 4, 4, kPc + 2}}, kPc + 0x10},
        {"DBRA D0 at 0 falls through", {0x51C8, 0x001E}, {{D0, 0x12340000}}, kS, {{D0, 0x1234FFFF}}, kS},
        {"DBRA D0 at 1 branches", {0x51C8, 0x001E}, {{D0, 0x12340001}}, kS, {{D0, 0x12340000}}, kS, {}, {},
         kPc + 0x20},
        {"DBEQ with Z set falls through", {0x57C8, 0x001E}, {{D0, 5}}, kS | Z, {}, kS | Z},
        {"SEQ D0 with Z clear", {0x57C0}, {{D0, 0x123456FF}}, kS, {{D0, 0x12345600}}, kS},
        {"SF (A0)+", {0x51D8}, {{A0, 0x3000}}, kS, {{A0, 0x3001}}, kS, {{0x3000, 1, 0xFF}}, {{0x3000, 1, 0}}},
        {"ST (4,A0)", {0x50E8, 0x0004}, {{A0, 0x3000}}, kS, {}, kS, {}, {{0x3004, 1, 0xFF}}},
        {"JMP abs.l", {0x4EF9, 0x0012, 0x3456}, {}, kS, {}, kS, {}, {}, 0x123456},
        {"JSR (A7) uses the old A7", {0x4E97}, {}, kS, {{A7, kSsp - 4}}, kS, {}, {{kSsp - 4, 4, kPc + 2}}, kSsp},
        {"RTS", {0x4E75}, {}, kS, {{A7, kSsp + 4}}, kS, {{kSsp, 4, 0x2468}}, {}, 0x2468},
        {"RTR sets the five condition codes", {0x4E77}, {}, kS, {{A7, kSsp + 6}}, kS | 0x1F,
         {{kSsp, 2, 0x00FF}, {kSsp + 2, 4, 0x2468}}, {}, 0x2468},
        {"NOP", {0x4E71}, {}, kS | C, {}, kS | C},
    });
}

TEST_F(routine_cases, traps_and_checks) {
    // This is the frame a two-word CHK leaves when N ends clear: SR kS at kSsp-6 and the address
    // after the bound word, kPc + 4, above it.
    const std::vector<mem_value> frame_s = {{kSsp - 6, 2, kS}, {kSsp - 4, 4, kPc + 4}};
    check({
        {"CHK.W #10,D0 with 11: N clear", {0x41BC, 0x000A}, {{D0, 11}}, kS | N, {{A7, kSsp - 6}}, kS, {},
         {{kSsp - 6, 2, kS}, {kSsp - 4, 4, kPc + 4}}, handler(6)},
        {"CHK.W #10,D0 with 0xFFFF: negative, N set", {0x41BC, 0x000A}, {{D0, 0xFFFF}}, kS | Z | C,
         {{A7, kSsp - 6}}, kS | N, {}, {{kSsp - 6, 2, kS | N}, {kSsp - 4, 4, kPc + 4}}, handler(6)},
        {"CHK.W #-16,D0 with 0: above the bound, N clear", {0x41BC, 0xFFF0}, {{D0, 0}}, kS | N, {{A7, kSsp - 6}},
         kS, {}, frame_s, handler(6)},
        {"CHK.W #10,D0 within bounds clears N Z V C", {0x41BC, 0x000A}, {{D0, 10}}, kS | X | N | V, {}, kS | X},
        {"TRAPV with V", {0x4E76}, {}, kS | V, {{A7, kSsp - 6}}, kS | V, {},
         {{kSsp - 6, 2, kS | V}, {kSsp - 4, 4, kPc + 2}}, handler(7)},
        {"TRAPV without V", {0x4E76}, {}, kS, {}, kS},
        {"TRAP #2", {0x4E42}, {}, kS | 0x8000, {{A7, kSsp - 6}}, kS, {}, {{kSsp - 4, 4, kPc + 2}}, handler(34)},
        {"line 1010 stacks its own address", {0xA123}, {}, kS, {{A7, kSsp - 6}}, kS, {}, {{kSsp - 4, 4, kPc}},
         handler(10)},
        {"line 1111", {0xF000}, {}, kS, {{A7, kSsp - 6}}, kS, {}, {{kSsp - 4, 4, kPc}}, handler(11)},
    });
}

// User-mode entries: A7 is the user stack, sp_other the supervisor stack.
TEST_F(routine_cases, privilege_and_status_register) {
    // In these user-mode cases a privilege violation swaps stacks: A7 becomes kSsp - 6 and the
    // user stack moves to sp_other. That is why usp_out stays kUsp there, while cases that drop
    // into user mode expect A7 = kUsp and sp_other = kSsp.
    constexpr uint32_t kU = 0x0300;   // user mode, mask 3
    check({
        {"ORI #0x0700,SR in user mode stacks its own address", {0x007C, 0x0700}, {{A7, kUsp}}, kU | C,
         {{A7, kSsp - 6}}, kU | C | SR_S, {}, {{kSsp - 6, 2, kU | C}, {kSsp - 4, 4, kPc}}, handler(8), kUsp},
        {"MOVE (A0)+,SR in user mode leaves (A0)+ alone", {0x46D8}, {{A7, kUsp}, {A0, 0x3000}}, kU,
         {{A7, kSsp - 6}}, kU | SR_S, {}, {{kSsp - 4, 4, kPc}}, handler(8), kUsp},
        {"MOVE #0xFFFF,SR keeps the implemented bits", {0x46FC, 0xFFFF}, {}, kS, {}, 0xA71F},
        {"MOVE #0x0700,SR leaves supervisor mode", {0x46FC, 0x0700}, {}, kS, {{A7, kUsp}}, 0x0700, {}, {},
         kNext, kSsp},
        {"ORI #0x0700,SR in supervisor mode", {0x007C, 0x0700}, {}, 0x2000, {}, 0x2700},
        {"EORI #0x2000,SR swaps stacks", {0x0A7C, 0x2000}, {}, kS, {{A7, kUsp}}, 0x0700, {}, {}, kNext, kSsp},
        {"RTE into user mode", {0x4E73}, {}, kS, {{A7, kUsp}}, 0x0015, {{kSsp, 2, 0x0015}, {kSsp + 2, 4, 0x2468}},
         {}, 0x2468, kSsp + 6},
        {"RTE in user mode", {0x4E73}, {{A7, kUsp}}, 0, {{A7, kSsp - 6}}, SR_S, {}, {{kSsp - 4, 4, kPc}},
         handler(8)},
        {"MOVE (A0)+,CCR reads a word, its low byte", {0x44D8}, {{A0, 0x3000}}, kS, {{A0, 0x3002}}, kS | 0x15,
         {{0x3000, 2, 0xE5F5}}},
        {"MOVE -(A7),CCR steps A7 by 2", {0x44E7}, {}, kS, {{A7, kSsp - 2}}, kS | 0x1F, {{kSsp - 2, 2, 0x00FF}}},
        {"ANDI #0x0F,CCR", {0x023C, 0x000F}, {}, kS | 0x1F, {}, kS | 0x0F},
        {"EORI #0xE0,CCR leaves bits 5-7 clear", {0x0A3C, 0x00E0}, {}, kS | C, {}, kS | C},
        {"MOVE SR,D0 in user mode", {0x40C0}, {{A7, kUsp}, {D0, 0xFFFFFFFF}}, kU | N,
         {{D0, 0xFFFF0000 | kU | N}}, kU | N, {}, {}, kNext, kSsp},
        {"MOVE A1,USP", {0x4E61}, {{A1, 0x5000}}, kS, {}, kS, {}, {}, kNext, 0x5000},
        {"MOVE USP,A2", {0x4E6A}, {}, kS, {{A2, kUsp}}, kS},
        {"MOVE USP,A2 in user mode", {0x4E6A}, {{A7, kUsp}}, 0, {{A7, kSsp - 6}}, SR_S, {}, {{kSsp - 4, 4, kPc}},
         handler(8)},
    });
}

// The variant without condition codes changes no flag but keeps every other
// effect; single-bit Z and status-register writes happen in both.
TEST_F(routines_test, plain_variant_keeps_flags) {
    // Each op is run with 0x0000 as its second word. ANDI to CCR therefore ANDs with 0, clearing
    // all five flags, and single-word ops do not read that word. With D0 = 0x00010000 and D1 = 1,
    // BCHG tests bit 1, which is clear, so Z is set even in this variant.
    struct plain_case { const char* name; uint16_t op; uint32_t sr_in, sr_out; };
    const plain_case cases[] = {
        {"ADD.W D1,D0", 0xD041, kS | Z, kS | Z},
        {"SUB.L D1,D0", 0x9081, kS, kS},
        {"LSL.B #8,D0", 0xE108, kS | N, kS | N},
        {"TST.W D0", 0x4A40, kS | C, kS | C},
        {"BCHG D1,D0 sets Z", 0x0340, kS, kS | Z},
        {"ANDI to CCR", 0x023C, kS | 0x1F, kS},
    };
    for (const plain_case& k : cases) {
        SetUp();
        SCOPED_TRACE(k.name);
        reg(D0) = 0x00010000;
        reg(D1) = 0x00000001;
        sr() = k.sr_in;
        // The false argument selects the variant without condition codes, which every case here is
        // meant to test.
        run({k.op, 0x0000}, false);
        EXPECT_EQ(sr(), k.sr_out);
    }
}

// The first run leaves no SetUp() before the second, so SR, pc and the address registers are reset
// by hand before CMPM. The second expectation names only CMPM's two byte reads.
TEST_F(routines_test, plain_variant_keeps_memory_reads_and_updates) {
    reg(A0) = 0x3000;
    run({0x4A58}, false);   // TST.W (A0)+
    EXPECT_EQ(reg(A0), 0x3002u);
    EXPECT_EQ(accesses(), (std::vector<bus_access>{{'r', 0x3000, 2}}));
    sr() = kS;
    pc() = kPc;
    reg(A0) = 0x3000;
    reg(A1) = 0x3010;
    run({0xB308}, false);   // CMPM.B (A0)+,(A1)+
    EXPECT_EQ(reg(A0), 0x3001u);
    EXPECT_EQ(reg(A1), 0x3011u);
    EXPECT_EQ(accesses(), (std::vector<bus_access>{{'r', 0x3000, 1}, {'r', 0x3010, 1}}));
    EXPECT_EQ(sr(), kS);
}

// Each instruction runs with A0 = 0x3000, and the recorded bus accesses must match in order, size
// and direction. Read-modify-write instructions read once and write once. ST writes without
// reading, MOVEP writes alternate bytes, and TAS reads without a write-back.
TEST_F(routines_test, bus_accesses_in_order) {
    struct bus_case { const char* name; std::vector<uint16_t> words; std::vector<bus_access> expected; };
    const bus_case cases[] = {
        {"CLR.W (A0) reads before writing", {0x4250}, {{'r', 0x3000, 2}, {'w', 0x3000, 2}}},
        {"ST (4,A0) writes without reading", {0x50E8, 0x0004}, {{'w', 0x3004, 1}}},
        {"MOVEP.W D0,(0,A0) byte by byte", {0x0188, 0x0000}, {{'w', 0x3000, 1}, {'w', 0x3002, 1}}},
        {"ADD.W D1,(A0) once each way", {0xD350}, {{'r', 0x3000, 2}, {'w', 0x3000, 2}}},
        {"TAS (A0) reads and never writes back", {0x4AD0}, {{'r', 0x3000, 1}}},
    };
    for (const bus_case& k : cases) {
        SetUp();
        SCOPED_TRACE(k.name);
        reg(A0) = 0x3000;
        if (k.words.size() == 1) run({k.words[0]});
        else run({k.words[0], k.words[1]});
        EXPECT_EQ(accesses(), k.expected);
    }
}

// 0x01FF0000 reaches the bus as 0xFF0000 after masking to 24 bits. The post-increment is applied
// to the full 32-bit register, giving 0x01FF0002.
TEST_F(routines_test, addresses_are_masked_but_registers_keep_32_bits) {
    reg(A0) = 0x01FF0000;
    poke(0xFF0000, 2, 0x1234);
    run({0x3018});   // MOVE.W (A0)+,D0
    EXPECT_EQ(reg(D0), 0x1234u);
    EXPECT_EQ(reg(A0), 0x01FF0002u);
    EXPECT_EQ(accesses(), (std::vector<bus_access>{{'r', 0xFF0000, 2}}));
}

// Whole instruction times where they depend on the data (the 68000's
// published timing: 2 clocks a multiplier bit or shift step, taken and
// untaken branches, DBcc ending, Scc setting, bit changes in a register's
// upper half, MOVEM per register) and of exceptions.
TEST_F(routines_test, clocks_that_depend_on_the_data) {
    // As a worked example, MULU #0xFFFF has 16 one bits, so 42 + 2 × 16 = 74 clocks. MULS counts
    // changes between adjacent multiplier bits, so 0xFFFF has one change and takes 44. LSL.L by 63
    // takes 8 + 2 × 63 = 134, and a count of 64 wraps to 0 for 8. ASR.W #8 takes 6 + 16 = 22.
    struct clock_case { const char* name; std::vector<uint16_t> words; std::vector<std::pair<int, uint32_t>> in;
                        uint32_t sr; uint32_t clocks; };
    const clock_case cases[] = {
        {"MULU #0,D0", {0xC0FC, 0x0000}, {}, 0x2700, 42},
        {"MULU #0xFFFF,D0: 16 bits", {0xC0FC, 0xFFFF}, {}, 0x2700, 74},
        {"MULS #0x5555,D0: 16 changes", {0xC1FC, 0x5555}, {}, 0x2700, 74},
        {"MULS #0xFFFF,D0: one change", {0xC1FC, 0xFFFF}, {}, 0x2700, 44},
        {"DIVU #1,D0 overflowing", {0x80FC, 0x0001}, {{D0, 0x10000}}, 0x2700, 14},
        {"DIVU #0,D0 traps", {0x80FC, 0x0000}, {}, 0x2700, 42},
        {"LSL.L D1,D0 by 63", {0xE3A8}, {{D1, 63}}, 0x2700, 134},
        {"LSL.L D1,D0 by 64 (0)", {0xE3A8}, {{D1, 64}}, 0x2700, 8},
        {"ASR.W #8,D0", {0xE040}, {}, 0x2700, 22},
        {"BEQ.S taken", {0x6702}, {}, 0x2704, 10},
        {"BEQ.S not taken", {0x6702}, {}, 0x2700, 8},
        {"BEQ.W taken", {0x6700, 0x0002}, {}, 0x2704, 10},
        {"BEQ.W not taken", {0x6700, 0x0002}, {}, 0x2700, 12},
        {"DBRA D0 branching", {0x51C8, 0xFFFE}, {{D0, 5}}, 0x2700, 10},
        {"DBRA D0 ending", {0x51C8, 0xFFFE}, {{D0, 0}}, 0x2700, 14},
        {"DBEQ D0 with Z", {0x57C8, 0xFFFE}, {{D0, 5}}, 0x2704, 12},
        {"SEQ D0 true", {0x57C0}, {}, 0x2704, 6},
        {"SEQ D0 false", {0x57C0}, {}, 0x2700, 4},
        {"BSET D1,D0 bit 20", {0x03C0}, {{D1, 20}}, 0x2700, 8},
        {"BSET D1,D0 bit 3", {0x03C0}, {{D1, 3}}, 0x2700, 6},
        {"MOVEM.L (A0)+,D0-D7", {0x4CD8, 0x00FF}, {{A0, 0x3000}}, 0x2700, 76},
        {"MOVEM.W D0-D1,-(A7)", {0x48A7, 0xC000}, {}, 0x2700, 16},
        {"TRAP #0", {0x4E40}, {}, 0x2700, 34},
        {"ILLEGAL", {0x4AFC}, {}, 0x2700, 34},
        {"RESET", {0x4E70}, {}, 0x2700, 132},
        {"STOP", {0x4E72, 0x2700}, {}, 0x2700, 4},
        {"MOVE.L D0,-(A1)", {0x2300}, {{A1, 0x3004}}, 0x2700, 12},
        {"MOVE USP,A0", {0x4E68}, {}, 0x2700, 4},
    };
    // SR is set before the run because the branch, DBcc and Scc timings depend on Z; SR 0x2704
    // sets Z. The in_illegal flag is cleared after every case.
    for (const clock_case& k : cases) {
        SetUp();
        SCOPED_TRACE(k.name);
        for (auto [r, v] : k.in) reg(r) = v;
        sr() = k.sr;
        if (k.words.size() == 1) run({k.words[0]});
        else run({k.words[0], k.words[1]});
        EXPECT_EQ(clocks, k.clocks);
        cpu68k_regs_state.in_illegal = 0;
    }
}

// Word and long accesses to odd addresses: the group-0 frame on the
// supervisor stack (access word, address, IR, SR, pc), vector 3, and the
// register updates the chip has made by then. Both variants, and the
// decoder's choice for a known odd address.
TEST_F(routines_test, address_errors) {
    // Describes one odd-address fault. The access word is the opcode's upper bits over a low
    // field. For example, 0x3015 is IR 0x3010 with read and function code 5. A write clears R/W,
    // as in 0x3085, and a program-space fetch uses function code 6, as in 0x3036.
    struct fault_case {
        const char* name;
        std::vector<uint16_t> words;
        std::vector<std::pair<int, uint32_t>> in;
        bool cc;
        uint16_t access;                 // the frame's first word
        uint32_t address;
        // This is an offset added to kPc before comparison, not an absolute address.
        uint32_t pc;                     // stacked, from the instruction's address
        uint16_t sr;                     // stacked
        std::vector<std::pair<int, uint32_t>> out;   // registers afterwards (besides A7)
        uint32_t clocks;
    };
    const fault_case cases[] = {
        {"MOVE.W (A0),D0", {0x3010}, {{A0, 0x3001}}, true, 0x3015, 0x3001, 2, 0x2700, {}, 58},
        {"MOVE.W D0,(A0) sets its flags first, plain variant too", {0x3080}, {{A0, 0x3001}, {D0, 0x8000}}, false,
         0x3085, 0x3001, 4, 0x2708, {}, 58},
        {"MOVE.L D0,(A0) sets none before its first write", {0x2080}, {{A0, 0x3001}, {D0, 0x8000}}, true, 0x2085,
         0x3001, 4, 0x2700, {}, 58},
        {"ADDQ.W #1,(A0)+ keeps the step", {0x5258}, {{A0, 0x3001}}, true, 0x5255, 0x3001, 2, 0x2700,
         {{A0, 0x3003}}, 58},
        {"ADDQ.L #1,(A0)+ has not stepped", {0x5298}, {{A0, 0x3001}}, true, 0x5295, 0x3001, 2, 0x2700,
         {{A0, 0x3001}}, 58},
        {"SUB.W -(A0),D0", {0x9060}, {{A0, 0x3003}}, true, 0x9075, 0x3001, 4, 0x2700, {{A0, 0x3001}}, 60},
        {"MOVE.W abs.W odd, known when decoded", {0x3038, 0x3001}, {}, false, 0x3035, 0x3001, 4, 0x2700, {}, 62},
        {"MOVE.W (d16,PC) odd: program space", {0x303A, 0x0001}, {}, false, 0x3036, 0x1003, 2, 0x2700, {}, 62},
        {"JMP (A0) to odd", {0x4ED0}, {{A0, 0x2001}}, true, 0x4ED6, 0x2001, 2, 0x2700, {}, 58},
        {"BRA.S to odd, known when decoded", {0x6001}, {}, false, 0x6016, 0x1003, 2, 0x2700, {}, 60},
        {"RTS to odd", {0x4E75}, {}, true, 0x4E76, 0x2001, 2, 0x2700, {{A7, kSsp + 4}}, 66},
    };
    for (const fault_case& k : cases) {
        SetUp();
        SCOPED_TRACE(k.name);
        for (auto [r, v] : k.in) reg(r) = v;
        // RTS pops this odd address from the stack, giving its address error at 0x2001. The other
        // cases ignore it.
        poke(kSsp, 4, 0x2001);           // RTS's return address
        if (k.words.size() == 1) run({k.words[0]}, k.cc);
        else run({k.words[0], k.words[1]}, k.cc);
        // The frame sits at the new A7, from the lowest address up: access word, fault address,
        // opcode, SR, then pc. That gives offsets 0, 2, 6, 8 and 10.
        EXPECT_EQ(pc(), handler(3));
        const uint32_t sp = reg(A7);
        EXPECT_EQ(peek(sp, 2), k.access);
        EXPECT_EQ(peek(sp + 2, 4), k.address);
        EXPECT_EQ(peek(sp + 6, 2), k.words[0]);
        EXPECT_EQ(peek(sp + 8, 2), k.sr);
        EXPECT_EQ(peek(sp + 10, 4), kPc + k.pc);
        for (auto [r, v] : k.out) {
            // A7 is skipped because the frame has already moved it; the stack is checked through
            // the frame reads above.
            if (r != A7) {
                EXPECT_EQ(reg(r), v) << "register " << r;
            }
        }
        EXPECT_EQ(clocks, k.clocks);
    }
}

// A stack at 0 pushes to the top of the address space.
TEST_F(routines_test, stack_at_zero_pushes_to_the_top) {
    // Pushing from A7 = 0 wraps the register to 0xFFFFFFFC. The bus sees 0xFFFFFC, where the
    // return address kPc + 4 is stored, and the branch lands at kPc + 2 + 0x10.
    reg(A7) = 0;
    run({0x6100, 0x0010});   // BSR.W
    EXPECT_EQ(reg(A7), 0xFFFFFFFCu);
    EXPECT_EQ(peek(0xFFFFFC, 4), kPc + 4);
    EXPECT_EQ(pc(), kPc + 2 + 0x10);
}

// STOP, RESET and ILLEGAL never end the program.
TEST_F(routines_test, stop_loads_sr_and_stops) {
    // STOP loads SR from its second word and leaves the pc after both words, at kPc + 4. An
    // interrupt that wakes the processor stacks that address.
    run({0x4E72, 0x2015});
    EXPECT_EQ(sr(), 0x2015u);
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_STOPPED);
    EXPECT_EQ(pc(), kPc + 4);
}

TEST_F(routines_test, stop_without_s_in_its_word_enters_user_mode_stopped) {
    // Clearing S in SR through STOP swaps stacks just as any other SR write does: A7 becomes kUsp
    // and kSsp moves to sp_other.
    run({0x4E72, 0x0700});
    EXPECT_EQ(sr(), 0x0700u);
    EXPECT_EQ(reg(A7), kUsp);
    EXPECT_EQ(cpu68k_regs_state.sp_other, kSsp);
    EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_STOPPED);
}

TEST_F(routines_test, stop_and_reset_in_user_mode_are_privilege_violations) {
    // Both opcodes are privileged. In user mode they stack their own address kPc, jump to
    // handler(8), and leave the processor running. STOP's 0x2700 word is never loaded.
    for (uint16_t op : {uint16_t(0x4E72), uint16_t(0x4E70)}) {
        SetUp();
        sr() = 0;
        reg(A7) = kUsp;
        cpu68k_regs_state.sp_other = kSsp;
        run({op, 0x2700});
        EXPECT_EQ(pc(), handler(8));
        EXPECT_EQ(peek(kSsp - 4, 4), kPc);
        EXPECT_EQ(cpu68k_regs_state.stop, CPU68K_RUNNING);
    }
}

// The RESET instruction only advances the pc by its one word. SR and data registers stay as they
// were.
TEST_F(routines_test, reset_changes_nothing_but_pc) {
    reg(D3) = 0x1234;
    sr() = 0x2715;
    run({0x4E70});
    EXPECT_EQ(pc(), kPc + 2);
    EXPECT_EQ(sr(), 0x2715u);
    EXPECT_EQ(reg(D3), 0x1234u);
}

// Every opcode here stacks its own address kPc in a six-byte frame and jumps to handler(4).
// in_illegal is cleared before the next opcode runs.
TEST_F(routines_test, illegal_and_undefined_opcodes_take_vector_4_with_their_own_address) {
    // ILLEGAL, MOVEC (68010), BTST #n,#imm, MOVE.B A0,D0, ADD.B A0,D0: none is a 68000 instruction.
    for (uint16_t op : {uint16_t(0x4AFC), uint16_t(0x4E7A), uint16_t(0x083C), uint16_t(0x1008), uint16_t(0xD008)}) {
        SetUp();
        SCOPED_TRACE(op);
        run({op});
        EXPECT_EQ(pc(), handler(4));
        EXPECT_EQ(peek(kSsp - 4, 4), kPc);
        EXPECT_EQ(reg(A7), kSsp - 6);
        cpu68k_regs_state.in_illegal = 0;
    }
}

}  // namespace
