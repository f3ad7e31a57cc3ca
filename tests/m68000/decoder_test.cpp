// The decoder: stored operand values per operand type, lengths, branch
// targets and PC-relative addresses.
#include "m68000/cpu68k.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {
// Preloaded into src and dst before decoding; a field that still holds it afterwards was never
// written by the decoder.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Decodes the words at address through the opcode map.
cpu68k_insn decode(uint32_t address, std::initializer_list<uint16_t> words) {
    // Lays the words out as big-endian bytes, as they would sit in 68000 memory.
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
    }
    // Sixteen zero bytes of padding let the decoder read beyond the last word given without
    // leaving the vector.
    bytes.resize(bytes.size() + 16, 0);
    cpu68k_insn insn{};
    insn.src = insn.dst = kUntouched;
    // The first word is the opcode, and it picks the map entry passed to cpu68k_decode; that entry
    // is null for an undefined opcode.
    uint16_t op = static_cast<uint16_t>(*words.begin());
    cpu68k_decode(address, bytes.data(), cpu68k_opcode_map[op], &insn);
    return insn;
}

class Decoder : public testing::Test {
protected:
    // Runs once for the whole suite; it fills cpu68k_opcode_map, which decode() reads.
    static void SetUpTestSuite() { ASSERT_EQ(cpu68k_init(), 0); }
};

struct decode_case {
    const char* what;
    uint32_t address;
    std::initializer_list<uint16_t> words;
    // length counts words, the opcode word included.
    uint32_t src, dst, length;
};

// Branch targets are the opcode's address plus 2 plus the displacement: BRA.W +0x10 at 0x2000
// gives 0x2012. Indexed forms keep the extension word in the high half and its sign-extended 8-bit
// displacement in the low half: 0x1080 gives 0x10FFFF80. At 0x10, (d8,PC,Xn) gives 0x12 - 0x80,
// which cut to 24 bits is 0xFFFF92. With two slots, the destination's PC is its own extension
// word's address: BTST at 0x3000 gives 0x3004 + 0x10 = 0x3014.
const decode_case kCases[] = {
    // Branches.
    {"BRA.S -2 at 0x1000", 0x1000, {0x60FE}, 0x1000, kUntouched, 1},
    {"BRA.W +0x10 at 0x2000", 0x2000, {0x6000, 0x0010}, 0x2012, kUntouched, 2},
    {"BSR.W backwards", 0x2000, {0x6100, 0xFFFE}, 0x2000, kUntouched, 2},
    {"BNE.S +6", 0x400, {0x6606}, 0x408, kUntouched, 1},
    {"DBRA -2 at 0x4000", 0x4000, {0x51C8, 0xFFFE}, 0x4000, kUntouched, 2},
    {"DBEQ D3,+4", 0x4000, {0x57CB, 0x0004}, 0x4006, kUntouched, 2},
    // Register forms 0-4 store nothing.
    {"0 Dn: MOVE.W D1,D0", 0x100, {0x3001}, kUntouched, kUntouched, 1},
    {"1 An: ADDA.W A1,A0", 0x100, {0xD0C9}, kUntouched, kUntouched, 1},
    {"2/3 (A1),(A0)+", 0x100, {0x30D1}, kUntouched, kUntouched, 1},
    {"4 -(A1)", 0x100, {0x3021}, kUntouched, kUntouched, 1},
    // Extension-word forms.
    {"5 (d16,An) negative", 0x100, {0x3029, 0xFFFC}, 0xFFFFFFFC, kUntouched, 2},
    {"6 (d8,A0,D1.W)", 0x100, {0x3030, 0x1080}, 0x10FFFF80, kUntouched, 2},
    {"6 (d8,A0,A2.L) positive", 0x100, {0x3030, 0xA87F}, 0xA800007F, kUntouched, 2},
    {"7 abs.W sign-extended", 0x100, {0x3038, 0x8000}, 0xFFFF8000, kUntouched, 2},
    {"8 abs.L", 0x100, {0x3039, 0x00FF, 0x1234}, 0x00FF1234, kUntouched, 3},
    {"9 (d16,PC) at 0x1000", 0x1000, {0x303A, 0xFFFE}, 0x1000, kUntouched, 2},
    {"9 (d16,PC) not cut to 24 bits", 0xFFFFF0, {0x303A, 0x7FFE}, 0x01007FF0, kUntouched, 2},
    {"10 (d8,PC,D1.W)", 0x1000, {0x303B, 0x10FE}, 0x10001000, kUntouched, 2},
    {"10 (d8,PC,Xn) base cut to 24 bits", 0x10, {0x303B, 0x1080}, 0x10FFFF92, kUntouched, 2},
    {"11 immediate byte", 0x100, {0x0000, 0x12AB}, 0xAB, 0xDEADBEEF, 2},
    {"12 immediate word zero-extended", 0x100, {0x0040, 0x8001}, 0x8001, kUntouched, 2},
    {"13 immediate long", 0x100, {0x0080, 0x8000, 0x0001}, 0x80000001, kUntouched, 3},
    {"14 implied: ADDQ.B #8,D0", 0x100, {0x5000}, kUntouched, kUntouched, 1},
    {"15 3-bit field: ADDQ.W #3,D2", 0x100, {0x5642}, 3, kUntouched, 1},
    {"15 3-bit field: LSL.W #5,D0", 0x100, {0xEB48}, 5, kUntouched, 1},
    {"16 4-bit field: TRAP #14", 0x100, {0x4E4E}, 14, kUntouched, 1},
    {"18 signed field: MOVEQ #-1,D3", 0x100, {0x76FF}, 0xFFFFFFFF, kUntouched, 1},
    {"18 signed field: MOVEQ #127,D0", 0x100, {0x707F}, 127, kUntouched, 1},
    {"19 line 1010", 0x100, {0xA123}, kUntouched, kUntouched, 1},
    {"20 none: NOP", 0x100, {0x4E71}, kUntouched, kUntouched, 1},
    // Two slots: the destination's words follow the source's.
    {"BTST #5,(d16,PC) at 0x3000", 0x3000, {0x083A, 0x0005, 0x0010}, 5, 0x3014, 3},
    {"MOVE.L #imm,abs.L", 0x100, {0x23FC, 0x1234, 0x5678, 0x00FF, 0x0000}, 0x12345678, 0x00FF0000, 5},
    {"MOVE.W (d16,A0),(d16,A1)", 0x100, {0x3368, 0x0010, 0xFF20}, 0x10, 0xFFFFFF20, 3},
    {"MOVE.B abs.W,(d8,A1,Xn)", 0x100, {0x13B8, 0x1234, 0x2005}, 0x1234, 0x20000005, 3},
    {"MOVEM.L D0-D1/A0,-(A7)", 0x100, {0x48E7, 0xC080}, 0xC080, kUntouched, 2},
    {"MOVEM.W (d16,PC),regs", 0x200, {0x4CBA, 0x0003, 0x0010}, 0x0003, 0x214, 3},
    {"LINK A6,#-8", 0x100, {0x4E56, 0xFFF8}, 0xFFF8, kUntouched, 2},
};

// Each case must match both its own expected length and the word count recorded in the opcode map
// entry.
TEST_F(Decoder, OperandValuesAndLengths) {
    for (const decode_case& c : kCases) {
        cpu68k_insn insn = decode(c.address, c.words);
        EXPECT_EQ(insn.opcode, *c.words.begin()) << c.what;
        EXPECT_EQ(insn.src, c.src) << c.what;
        EXPECT_EQ(insn.dst, c.dst) << c.what;
        EXPECT_EQ(insn.words, c.length) << c.what;
        EXPECT_EQ(insn.words, cpu68k_opcode_map[insn.opcode]->words) << c.what;
    }
}

// The condition-code masks come from the map entry: ADDX reads X and Z and sets every flag, while
// BEQ reads every flag and sets none.
TEST_F(Decoder, CopiesTheConditionCodeMasks) {
    cpu68k_insn addx = decode(0x100, {0xD741});   // ADDX.W D1,D3
    EXPECT_EQ(addx.flags_used, CC_X | CC_Z);
    EXPECT_EQ(addx.flags_set, CC_ALL);
    cpu68k_insn beq = decode(0x100, {0x6702});
    EXPECT_EQ(beq.flags_used, CC_ALL);
    EXPECT_EQ(beq.flags_set, 0);
}

// With a null entry, only the opcode and a length of 1 are written; the preset 0x55 and the marker
// must survive, and the preset 9 words must be replaced.
TEST_F(Decoder, UndefinedOpcodeFillsOnlyOpcodeAndLength) {
    ASSERT_EQ(cpu68k_opcode_map[0x4AFB], nullptr);
    cpu68k_insn insn{};
    insn.src = insn.dst = kUntouched;
    insn.flags_used = 0x55;
    insn.words = 9;
    const uint8_t bytes[] = {0x4A, 0xFB, 0x12, 0x34};
    cpu68k_decode(0x100, bytes, nullptr, &insn);
    EXPECT_EQ(insn.opcode, 0x4AFB);
    EXPECT_EQ(insn.words, 1);
    EXPECT_EQ(insn.src, kUntouched);
    EXPECT_EQ(insn.flags_used, 0x55);
}
}  // namespace
