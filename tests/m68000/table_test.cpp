// The definitions table and the opcode map against facts of the 68000's
// opcode space and instruction timing, and cpu68k_init's checks.
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "m68000/definitions.h"
#include "tests/support/log_capture.h"
#include <gtest/gtest.h>
#include <array>
#include <string>
#include <vector>

namespace {

class Table : public testing::Test {
protected:
    void SetUp() override {
        log_capture::clear();
        ASSERT_EQ(cpu68k_init(), 0);
    }
    void TearDown() override {
        // Runs cpu68k_init again without checking its result, because cpu68k_build_tables in the
        // faulty-row test leaves the opcode map pointing at that test's local rows, which go out
        // of scope.
        cpu68k_init();   // broken-table tests leave the map pointing at their rows
    }
    // Returns the definition row the map holds for an opcode, or null when the opcode is not
    // defined.
    static const cpu68k_def* at(uint32_t op) { return cpu68k_opcode_map[op]; }
    log_capture log{6};
};

TEST_F(Table, InitLogsTheCoverage) {
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().level, 3);
    // The last message must be at level 3, and its instruction count must match the number of
    // non-null map entries counted below.
    EXPECT_EQ(log.back().text, "CPU: 54008 instructions supported by 1604 routines");
    int defined = 0;
    for (const cpu68k_def* d : cpu68k_opcode_map) defined += d != nullptr;
    EXPECT_EQ(defined, 54008);
}

// The 68000's own opcode space, written from its encoding tables line by
// line (instead of instruction by instruction as the table is built): the
// map must cover exactly these opcodes.
bool ea_exists(uint32_t mode, uint32_t reg) { return mode < 7 || reg <= 4; }
// Among mode 7, only absolute short and long (reg 0 and 1) are alterable; the PC-relative and
// immediate forms (reg 2 to 4) exist but are not.
bool alterable(uint32_t mode, uint32_t reg) { return mode < 7 || reg <= 1; }
bool data_alterable(uint32_t m, uint32_t r) { return m != 1 && alterable(m, r); }
bool memory_alterable(uint32_t m, uint32_t r) { return m >= 2 && alterable(m, r); }
bool data(uint32_t m, uint32_t r) { return m != 1 && ea_exists(m, r); }
// Control modes are (An), (d16,An), (d8,An,Xn) and mode 7 reg 0 to 3; that excludes Dn, An, (An)+,
// -(An) and immediate.
bool control(uint32_t m, uint32_t r) { return m == 2 || m == 5 || m == 6 || (m == 7 && r <= 3); }

// Splits the opcode into the effective-address mode and register (bits 5-3 and 2-0), the size
// field (bits 7-6) and bit 8, then decides by the top four bits, the opcode line.
bool is_68000_opcode(uint32_t op) {
    const uint32_t m = (op >> 3) & 7, r = op & 7, size = (op >> 6) & 3, bit8 = (op >> 8) & 1;
    switch (op >> 12) {
    case 0x0:
        // ORI, ANDI and EORI to CCR and SR use mode 7 reg 4, which data_alterable rejects, so
        // these six opcodes are accepted before the general rule.
        if (op == 0x003C || op == 0x007C || op == 0x023C || op == 0x027C || op == 0x0A3C || op == 0x0A7C) return true;
        if (bit8) {
            if (m == 1) return true;                                    // MOVEP
            return size == 0 ? data(m, r) : data_alterable(m, r);       // BTST/BCHG/BCLR/BSET Dn
        }
        switch ((op >> 9) & 7) {
        // BTST #n accepts every data mode except immediate; BCHG, BCLR and BSET with an immediate
        // bit number need a data-alterable destination.
        case 4: return size == 0 ? data(m, r) && !(m == 7 && r == 4) : data_alterable(m, r);   // static bit
        case 7: return false;
        default: return size != 3 && data_alterable(m, r);            // ORI ANDI SUBI ADDI EORI CMPI
        }
    case 0x1: case 0x2: case 0x3: {
        const uint32_t dm = (op >> 6) & 7, dr = (op >> 9) & 7;
        const bool byte = (op >> 12) == 1;
        if (!ea_exists(m, r) || (byte && m == 1)) return false;
        // The destination mode sits in bits 8-6 and its register in bits 11-9. Mode 1 is MOVEA,
        // which has no byte form; otherwise the destination must be data alterable.
        return dm == 1 ? !byte : data_alterable(dm, dr);
    }
    case 0x4: {
        if ((op & 0xF1C0) == 0x41C0) return control(m, r);             // LEA
        if ((op & 0xF1C0) == 0x4180) return data(m, r);                // CHK.W
        // Apart from LEA and CHK, no line-4 opcode with bit 8 set exists on the 68000.
        if (bit8) return false;
        switch ((op >> 6) & 0x3F) {
        case 0x03: return data_alterable(m, r);                        // MOVE from SR
        case 0x0B: return false;                                       // MOVE from CCR (68010)
        case 0x13: case 0x1B: return data(m, r);                       // MOVE to CCR, to SR
        case 0x00: case 0x01: case 0x02: case 0x08: case 0x09: case 0x0A:
        case 0x10: case 0x11: case 0x12: case 0x18: case 0x19: case 0x1A:
        case 0x28: case 0x29: case 0x2A: return data_alterable(m, r);   // NEGX CLR NEG NOT TST
        case 0x20: return data_alterable(m, r);                        // NBCD
        case 0x21: return m == 0 || control(m, r);                     // SWAP, PEA
        // Mode 0 here is EXT.W or EXT.L. MOVEM to memory needs a control-alterable address or
        // -(An); alterable drops the PC-relative forms that control would admit.
        case 0x22: case 0x23: return m == 0 || (alterable(m, r) && (control(m, r) || m == 4));   // EXT, MOVEM
        case 0x2B: return op == 0x4AFC || data_alterable(m, r);        // ILLEGAL, TAS
        // MOVEM to registers accepts control modes, including PC-relative, plus (An)+.
        case 0x32: case 0x33: return control(m, r) || m == 3;          // MOVEM to registers
        case 0x39:
            // 0x4E00 to 0x4E3F are empty; 0x4E40 to 0x4E6F hold TRAP, LINK, UNLK and MOVE USP in
            // full.
            if (op < 0x4E70) return op >= 0x4E40;                      // TRAP LINK UNLK MOVE USP
            // Only 0x4E70 to 0x4E77 remain, with 0x4E74 left out.
            return op <= 0x4E77 && op != 0x4E74;                       // RESET NOP STOP RTE RTS TRAPV RTR
        case 0x3A: case 0x3B: return control(m, r);                    // JSR, JMP
        default: return false;
        }
    }
    case 0x5:
        // With size bits 11, mode 1 selects DBcc on a data register, and every other
        // data-alterable mode is Scc.
        if (size == 3) return m == 1 || data_alterable(m, r);         // DBcc, Scc
        // ADDQ and SUBQ may target An except in byte size.
        return alterable(m, r) && !(size == 0 && m == 1);              // ADDQ, SUBQ
    case 0x6: case 0xA: case 0xF: return true;
    // MOVEQ requires bit 8 clear.
    case 0x7: return !bit8;
    case 0x8: case 0xC: {
        // Opmode 3 (bits 8-6 = 011) is DIVU or MULU and opmode 7 is DIVS or MULS, all taking a
        // word from a data-mode source.
        if ((op & 0x1C0) == 0x0C0 || (op & 0x1C0) == 0x1C0) return data(m, r);   // DIVU DIVS / MULU MULS
        // With bit 8 set, size 0 and mode 0 or 1, the opcode is the register or -(An) form of SBCD
        // or ABCD.
        if (bit8 && size == 0 && m <= 1) return true;                  // SBCD, ABCD
        // Bits 8-3 select the EXG form. For 0xC141 (EXG D0,D1), (op >> 3) & 0x3F gives 0x28; 0x29
        // pairs two address registers and 0x31 pairs a data register with an address register.
        if ((op >> 12) == 0xC && bit8 && (((op >> 3) & 0x3F) == 0x28 || ((op >> 3) & 0x3F) == 0x29 ||
                                          ((op >> 3) & 0x3F) == 0x31))
            return true;                                               // EXG
        // OR and AND with bit 8 set write memory, so they need memory-alterable modes; otherwise
        // they read any data mode into Dn.
        return bit8 ? memory_alterable(m, r) : data(m, r);            // OR, AND
    }
    case 0x9: case 0xD:
        if (size == 3) return ea_exists(m, r);                         // SUBA, ADDA
        // With bit 8 set, modes 0 and 1 are SUBX and ADDX on registers or -(An); the remaining
        // modes write the result to memory.
        if (bit8) return m <= 1 || memory_alterable(m, r);             // SUBX/ADDX, SUB/ADD Dn,<ea>
        return ea_exists(m, r) && !(size == 0 && m == 1);              // SUB/ADD <ea>,Dn
    case 0xB:
        if (size == 3) return ea_exists(m, r);                         // CMPA
        if (!bit8) return ea_exists(m, r) && !(size == 0 && m == 1);   // CMP
        // With bit 8 set, mode 1 is CMPM and every data-alterable mode is EOR.
        return m == 1 || data_alterable(m, r);                         // CMPM, EOR
    case 0xE:
        // A memory shift has size bits 11 and bit 11 clear, and it takes only memory-alterable
        // addresses; register shifts accept every other encoding.
        if (size == 3) return !(op & 0x800) && memory_alterable(m, r); // shifts of memory
        return true;
    }
    return false;
}

// Every opcode is compared in both directions, so extra and missing entries are both caught; only
// the first ten are reported, but all of them are counted.
TEST_F(Table, CoversExactlyThe68000sOpcodes) {
    int mismatches = 0;
    for (uint32_t op = 0; op < 0x10000; ++op) {
        if ((at(op) != nullptr) != is_68000_opcode(op) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << op << (at(op) ? " is in the table" : " is missing");
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Table, RowCountsPerKind) {
    // The expected number of definition rows for each mnemonic kind, listed in enum order up to
    // M_COUNT.
    const int expected[M_COUNT] = {1,  78, 2,  78, 2,  48, 2,  132, 24, 6,  132, 24, 6,  11, 11, 74, 12, 21, 16,
                                   16, 16, 293, 12, 2, 2,  8,  22, 12, 16, 1,  1,  24, 24, 24, 24, 2,  2,  8,
                                   1,  7,  7,  2,  3,  24, 8,  11, 1,  1,  1,  9,  1,  1,  1,  1,  1,  1,  7,
                                   7,  120, 15, 1, 30, 2,  11, 11, 16, 16, 16, 16, 16, 16, 16, 16, 1,  1};
    int counts[M_COUNT] = {};
    for (const cpu68k_def& d : cpu68k_definitions) {
        ASSERT_LT(d.mnemonic, M_COUNT);
        ++counts[d.mnemonic];
    }
    for (int k = 0; k < int(M_COUNT); ++k) EXPECT_EQ(counts[k], expected[k]) << "kind " << k;
    // Each row's routine_index must equal its position in the definitions table.
    for (std::size_t i = 0; i < cpu68k_definitions.size(); ++i) EXPECT_EQ(cpu68k_definitions[i].routine_index, i);
}

TEST_F(Table, SpotChecksOfTheOpcodeMap) {
    ASSERT_NE(at(0x4AFC), nullptr);
    EXPECT_EQ(at(0x4AFC)->mnemonic, M_ILLEGAL);
    ASSERT_NE(at(0x6000), nullptr);
    // BRA.W (displacement 0) takes its offset from an extension word, so its row matches only
    // 0x6000 and reads an immediate word.
    EXPECT_EQ(at(0x6000)->mask, 0xFFFF);
    EXPECT_EQ(at(0x6000)->src_type, OP_IMMW);
    for (uint32_t op = 0x6001; op <= 0x60FF; ++op) {
        ASSERT_NE(at(op), nullptr);
        // The byte-displacement forms 0x6001 to 0x60FF all share one row; nonzero_field keeps
        // 0x6000 out of it.
        EXPECT_EQ(at(op), at(0x6001));
    }
    EXPECT_EQ(at(0x6001)->src_type, OP_FIELD8);
    EXPECT_EQ(at(0x6001)->condition, 0u);
    // The condition is taken from bits 11-8, so 0x67xx gives 7.
    EXPECT_EQ(at(0x6701)->condition, 7u);   // BEQ
    EXPECT_EQ(at(0x6101)->mnemonic, M_BSR);
    EXPECT_EQ(at(0x5000)->src_type, OP_IMPLIED);
    // ADDQ with a field of 0 adds 8, so that opcode becomes its own row with an implied value of
    // 8.
    EXPECT_EQ(at(0x5000)->implied_value, 8u);
    EXPECT_EQ(at(0x5200)->src_type, OP_FIELD3);
    // The row for a field of 1 to 7 reads the three-bit field and excludes 0.
    EXPECT_TRUE(at(0x5200)->nonzero_field);
    EXPECT_EQ(at(0x51C8)->mnemonic, M_DBRA);
    EXPECT_EQ(at(0x50C8)->mnemonic, M_DBcc);   // DBT
    EXPECT_EQ(at(0x51C0)->mnemonic, M_NOP);    // SF D0
    EXPECT_EQ(at(0x51C0)->size, 1u);
    EXPECT_EQ(at(0x4E71)->mnemonic, M_NOP);
    EXPECT_EQ(at(0x76FF)->mnemonic, M_MOVE);   // MOVEQ
    EXPECT_EQ(at(0x76FF)->src_type, OP_SFIELD8);
    EXPECT_EQ(at(0x2240)->mnemonic, M_MOVE);   // MOVEA.L D0,A1: a MOVE row without flags
    EXPECT_EQ(at(0x2240)->flags_set, 0u);
    EXPECT_EQ(at(0x3240)->mnemonic, M_MOVEA);
    EXPECT_EQ(at(0xB3C0)->mnemonic, M_CMP);    // CMPA.L D0,A1
    EXPECT_EQ(at(0xB3C0)->dst_type, OP_AREG);
    EXPECT_EQ(at(0xB2C0)->mnemonic, M_CMPA);
    EXPECT_EQ(at(0xB308)->mnemonic, M_CMP);    // CMPM.B
    EXPECT_EQ(at(0x0C00)->mnemonic, M_CMP);    // CMPI.B
    EXPECT_EQ(at(0xE1F9)->implied_value, 1u);  // ASL abs.L
    // Holes of the 68000 that stay holes.
    for (uint32_t op : {0x4AFBu, 0x4E74u, 0x4E7Au, 0x4848u, 0x0100u | 0x3Du, 0x4EC0u, 0x41C0u, 0x4808u, 0xC1C8u})
        EXPECT_EQ(at(op), nullptr) << std::hex << op;
}

TEST_F(Table, LinesTenAndFifteen) {
    // All 4096 opcodes of each of lines A and F must map to their trap kinds.
    for (uint32_t low = 0; low < 0x1000; ++low) {
        ASSERT_NE(at(0xA000 | low), nullptr);
        ASSERT_EQ(at(0xA000 | low)->mnemonic, M_LINE10);
        ASSERT_NE(at(0xF000 | low), nullptr);
        ASSERT_EQ(at(0xF000 | low)->mnemonic, M_LINE15);
    }
}

// ends_block must be set on exactly the listed kinds. privileged is allowed only on word-size
// writes to SR, RESET, STOP and RTE, and the privileged row total must be 17.
TEST_F(Table, EndsBlockAndPrivilegedAreSetOnExactlyTheirKinds) {
    std::array<bool, M_COUNT> ends{};
    for (uint32_t m : {M_ILLEGAL, M_TRAP, M_TRAPV, M_RESET, M_STOP, M_RTE, M_RTS, M_RTR, M_JSR, M_JMP, M_DBcc,
                       M_DBRA, M_Bcc, M_BSR, M_LINE10, M_LINE15})
        ends[m] = true;
    int privileged = 0;
    for (const cpu68k_def& d : cpu68k_definitions) {
        EXPECT_EQ(d.ends_block != 0, ends[d.mnemonic]) << d.routine_index;
        if (d.privileged) {
            ++privileged;
            const bool sr_logic = (d.mnemonic == M_ORSR || d.mnemonic == M_ANDSR || d.mnemonic == M_EORSR) && d.size == 2;
            const bool to_sr = d.mnemonic == M_MOVETSR && d.size == 2;
            EXPECT_TRUE(sr_logic || to_sr || d.mnemonic == M_RESET || d.mnemonic == M_STOP || d.mnemonic == M_RTE);
        }
        // nonzero_field is meaningful only for the field operand types.
        if (d.nonzero_field) {
            EXPECT_TRUE(d.src_type == OP_FIELD3 || d.src_type == OP_FIELD4 || d.src_type == OP_FIELD8);
        }
        // An implied operand can be only 1 or 8; every other row must leave implied_value at zero.
        if (d.src_type == OP_IMPLIED) EXPECT_TRUE(d.implied_value == 1 || d.implied_value == 8);
        else EXPECT_EQ(d.implied_value, 0u);
    }
    EXPECT_EQ(privileged, 3 + 11 + 3);
}

TEST_F(Table, RowsWithoutFlagsShareOneRoutine) {
    // Undefined opcodes have no routine. Every defined opcode has both the variant without
    // condition codes (index 0) and the one with them (index 1), and these must be the same
    // routine when the row sets no flags.
    for (uint32_t op = 0; op < 65536; ++op) {
        const cpu68k_def* d = at(op);
        if (!d) {
            EXPECT_EQ(cpu68k_routines[op][0], nullptr);
            continue;
        }
        ASSERT_NE(cpu68k_routines[op][0], nullptr);
        ASSERT_NE(cpu68k_routines[op][1], nullptr);
        if (d->flags_set == 0) {
            ASSERT_EQ(cpu68k_routines[op][0], cpu68k_routines[op][1]) << std::hex << op;
        }
    }
}

TEST_F(Table, LowestBitTable) {
    // The table gives the index of the lowest set bit, and 8 for zero. For example, 0x12 is binary
    // 10010, so its lowest set bit is 1.
    EXPECT_EQ(cpu68k_lowbit[0], 8);
    EXPECT_EQ(cpu68k_lowbit[0x80], 7);
    EXPECT_EQ(cpu68k_lowbit[0x12], 1);
    // For every nonzero byte, the bit at the reported index must be set.
    for (int b = 1; b < 256; ++b) EXPECT_EQ((b >> cpu68k_lowbit[b]) & 1, 1);
}

// Clocks and lengths of representative rows, worked out by hand from the
// families' figures (base + E of each operand). Where the time depends on
// the data (multiply, divide, register shifts, MOVEM, Bcc, DBcc, Scc and
// bit changes on Dn) the row holds the fixed part and the routine adds the
// rest; the single-instruction vectors check those against the chip.
struct timing_case { uint16_t op; uint32_t clocks, words; const char* what; };
// Clocks are the family base plus the operand time. For example, ADDI.L #,(A0) costs 20 plus 8 for
// a long at (A0), giving 28, and takes 3 words (opcode and two immediate words). Rows whose time
// depends on data hold only the fixed part.
const timing_case kTimings[] = {
    {0x0000, 8, 2, "ORI.B #,D0"},          {0x0080, 16, 3, "ORI.L #,D0"},
    {0x0690, 28, 3, "ADDI.L #,(A0)"},      {0x0650, 16, 2, "ADDI.W #,(A0)"},
    {0x0C18, 12, 2, "CMPI.B #,(A0)+"},      {0x0CB9, 28, 5, "CMPI.L #,abs.L"},
    {0x003C, 20, 2, "ORI #,CCR"},          {0x027C, 20, 2, "ANDI #,SR"},
    {0xD280, 8, 1, "ADD.L D0,D1"},         {0xD288, 8, 1, "ADD.L A0,D1"},
    {0xD2BC, 16, 3, "ADD.L #,D1"},         {0xD250, 8, 1, "ADD.W (A0),D1"},
    {0xD318, 12, 1, "ADD.B D1,(A0)+"},     {0xD3A0, 22, 1, "ADD.L D1,-(A0)"},
    {0x9268, 12, 2, "SUB.W (d16,A0),D1"},  {0xC2B0, 20, 2, "AND.L (d8,A0,Xn),D1"},
    {0x8378, 16, 2, "OR.W D1,abs.W"},      {0x5288, 8, 1, "ADDQ.L #1,A0"},
    {0x5040, 4, 1, "ADDQ.W #8,D0"},        {0x5480, 8, 1, "ADDQ.L #2,D0"},
    {0x5310, 12, 1, "SUBQ.B #1,(A0)"},     {0x5FB9, 28, 3, "SUBQ.L #7,abs.L"},
    {0xD0C0, 8, 1, "ADDA.W D0,A0"},        {0xD1C0, 8, 1, "ADDA.L D0,A0"},
    {0xD1D0, 14, 1, "ADDA.L (A0),A0"},     {0x91FC, 16, 3, "SUBA.L #,A0"},
    {0xB280, 6, 1, "CMP.L D0,D1"},         {0xB2D0, 10, 1, "CMPA.W (A0),A1"},
    {0xB3E8, 18, 2, "CMPA.L (d16,A0),A1"}, {0xB388, 20, 1, "CMPM.L"},
    {0xC2C0, 38, 1, "MULU D0,D1"},         {0xC3FC, 42, 2, "MULS #,D1"},
    {0x82D0, 4, 1, "DIVU (A0),D1"},      {0x83C0, 0, 1, "DIVS D0,D1"},
    {0xD388, 30, 1, "ADDX.L -(A0),-(A1)"}, {0x9340, 4, 1, "SUBX.W D0,D1"},
    {0x4480, 6, 1, "NEG.L D0"},            {0x4268, 16, 2, "CLR.W (d16,A0)"},
    {0x46B9, 28, 3, "NOT.L abs.L"},        {0x4098, 20, 1, "NEGX.L (A0)+"},
    {0x4A90, 12, 1, "TST.L (A0)"},         {0x4AD0, 14, 1, "TAS (A0)"},
    {0x4AC0, 4, 1, "TAS D0"},              {0xB181, 8, 1, "EOR.L D0,D1"},
    {0xB151, 12, 1, "EOR.W D0,(A1)"},      {0x0A79, 24, 4, "EORI.W #,abs.L"},
    {0x1001, 4, 1, "MOVE.B D1,D0"},        {0x2318, 20, 1, "MOVE.L (A0)+,-(A1)"},
    {0x33FC, 20, 4, "MOVE.W #,abs.L"},     {0x23FC, 28, 5, "MOVE.L #,abs.L"},
    {0x3250, 8, 1, "MOVEA.W (A0),A1"},     {0x227B, 18, 2, "MOVEA.L (d8,PC,Xn),A1"},
    {0x7001, 4, 1, "MOVEQ"},               {0x48E7, 8, 2, "MOVEM.L regs,-(A7)"},
    {0x4C98, 12, 2, "MOVEM.W (A0)+,regs"}, {0x4CFA, 16, 3, "MOVEM.L (d16,PC),regs"},
    {0x0148, 24, 2, "MOVEP.L (d16,A0),D0"}, {0x0188, 16, 2, "MOVEP.W D0,(d16,A0)"},
    {0x43F0, 12, 2, "LEA (d8,A0,Xn),A1"},  {0x43F9, 12, 3, "LEA abs.L,A1"},
    {0x4850, 12, 1, "PEA (A0)"},           {0xC141, 6, 1, "EXG D0,D1"},
    {0x4840, 4, 1, "SWAP"},                {0x48C0, 4, 1, "EXT.L"},
    {0x4280, 6, 1, "CLR.L D0"},            {0x4E56, 16, 2, "LINK A6"},
    {0x4E5E, 12, 1, "UNLK A6"},            {0xE348, 6, 1, "LSL.W #1,D0"},
    {0xE2A0, 8, 1, "ASR.L D1,D0"},         {0xE5D0, 12, 1, "ROXL (A0)"},
    {0xE1F9, 20, 3, "ASL abs.L"},          {0xE6E8, 16, 2, "ROR (d16,A0)"},
    {0x0101, 6, 1, "BTST D0,D1"},          {0x0801, 10, 2, "BTST #,D1"},
    {0x0110, 8, 1, "BTST D0,(A0)"},        {0x0810, 12, 2, "BTST #,(A0)"},
    {0x083A, 16, 3, "BTST #,(d16,PC)"},    {0x0181, 8, 1, "BCLR D0,D1"},
    {0x0881, 12, 2, "BCLR #,D1"},          {0x01D0, 12, 1, "BSET D0,(A0)"},
    {0x0878, 20, 3, "BCHG #,abs.W"},       {0x0141, 6, 1, "BCHG D0,D1"},
    {0xC308, 18, 1, "ABCD -(A0),-(A1)"},   {0x8300, 6, 1, "SBCD D0,D1"},
    {0x4810, 12, 1, "NBCD (A0)"},          {0x4800, 6, 1, "NBCD D0"},
    {0x6002, 8, 1, "BRA.S"},               {0x6000, 10, 2, "BRA.W"},
    {0x6102, 18, 1, "BSR.S"},              {0x6100, 18, 2, "BSR.W"},
    {0x51C8, 10, 2, "DBRA"},               {0x57C8, 10, 2, "DBEQ"},
    {0x57C0, 4, 1, "SEQ D0"},              {0x57E0, 14, 1, "SEQ -(A0)"},
    {0x5EF0, 18, 2, "SGT (d8,A0,Xn)"},     {0x51C0, 4, 1, "SF D0"},
    {0x51F9, 20, 3, "SF abs.L"},            {0x4ED0, 8, 1, "JMP (A0)"},
    {0x4EFB, 14, 2, "JMP (d8,PC,Xn)"},     {0x4EB9, 20, 3, "JSR abs.L"},
    {0x4E75, 16, 1, "RTS"},                {0x4E77, 20, 1, "RTR"},
    {0x4E73, 20, 1, "RTE"},                {0x4E41, 4, 1, "TRAP #1"},
    {0x4E76, 4, 1, "TRAPV"},               {0x4380, 10, 1, "CHK D0,D1"},
    {0x43BC, 14, 2, "CHK #,D1"},           {0x4AFC, 0, 1, "ILLEGAL"},
    {0xA123, 4, 1, "line 1010"},           {0xF000, 4, 1, "line 1111"},
    {0x4E70, 132, 1, "RESET"},             {0x4E72, 4, 2, "STOP"},
    {0x4E71, 4, 1, "NOP"},                 {0x40C0, 6, 1, "MOVE SR,D0"},
    {0x40D0, 12, 1, "MOVE SR,(A0)"},       {0x44FC, 16, 2, "MOVE #,CCR"},
    {0x46C0, 12, 1, "MOVE D0,SR"},         {0x4E60, 4, 1, "MOVE A0,USP"},
};

TEST_F(Table, ClocksAndLengthsOfRepresentativeRows) {
    for (const timing_case& c : kTimings) {
        // Every listed opcode must be defined before its clocks and word count are compared.
        const cpu68k_def* d = at(c.op);
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ(d->clocks, c.clocks) << c.what;
        EXPECT_EQ(d->words, c.words) << c.what;
    }
}

// The two example rows given for ORI and MOVE, field by field.
TEST_F(Table, ExampleRows) {
    // ORI.B #,D3 leaves only the register field (bits 2-0) out of its mask, so opcodes 0x0000 to
    // 0x0007 share this row.
    const cpu68k_def* ori = at(0x0003);
    EXPECT_EQ(ori->mask, 0xFFF8);
    EXPECT_EQ(ori->match, 0x0000);
    EXPECT_EQ(ori->mnemonic, M_OR);
    EXPECT_EQ(ori->flags_set, unsigned(CC_N | CC_Z | CC_V | CC_C));
    EXPECT_EQ(ori->size, 1u);
    EXPECT_EQ(ori->src_type, OP_IMMB);
    EXPECT_EQ(ori->dst_type, OP_DREG);
    EXPECT_EQ(ori->field_pos, 0u);
    const cpu68k_def* mv = at(0x1E07);
    // MOVE.B D7,D7 frees both register fields, bits 2-0 and 11-9, giving the mask 0xF1F8.
    EXPECT_EQ(mv->mask, 0xF1F8);
    EXPECT_EQ(mv->match, 0x1000);
    EXPECT_EQ(mv->field_pos, 0x90u);
    EXPECT_EQ(mv->clocks, 4u);
}

// cpu68k_build_tables on deliberately faulty rows.
struct broken_case { const char* what; std::vector<cpu68k_def> rows; const char* message; };

// Builds a row that sets only the mask, match, operand types and field position; every other
// member stays zero.
cpu68k_def row(uint16_t mask, uint16_t match, uint32_t src, uint32_t dst, uint32_t pos) {
    cpu68k_def d{};
    d.mask = mask;
    d.match = match;
    d.src_type = src;
    d.dst_type = dst;
    d.field_pos = pos;
    return d;
}

TEST_F(Table, FaultyRowsFailInitialisation) {
    // In the first case, the second row's mask 0xFFF0 together with a three-bit register field at
    // bit 0 covers 0xFFF7, which leaves bit 3 unaccounted for; in the overlap case, the first row
    // already claims 0x1000 to 0x1007, which includes 0x1003.
    const broken_case cases[] = {
        {"bit left uncovered", {row(0xFFFF, 0x4E71, OP_NONE, OP_NONE, 0), row(0xFFF0, 0x1000, OP_DREG, OP_NONE, 0)},
         "CPU definition #1 incorrect (0xfff7)"},
        {"bad type code", {row(0xFFF8, 0x1000, 21, OP_NONE, 0)}, "CPU definition #0 incorrect"},
        {"overlap", {row(0xFFF8, 0x1000, OP_DREG, OP_NONE, 0), row(0xFFFF, 0x1003, OP_NONE, OP_NONE, 0)},
         "CPU definition #1 conflicts (0x1003)"},
        {"field and mask overlap", {row(0xFFFF, 0x2000, OP_DREG, OP_NONE, 0)}, "CPU definition #0 incorrect (0xfff8)"},
    };
    for (const broken_case& c : cases) {
        log.clear();
        // Building a faulty table must return 1 and log a level-1 message naming the row index.
        EXPECT_EQ(cpu68k_build_tables(c.rows.data(), c.rows.size(), nullptr), 1) << c.what;
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.back().level, 1);
        EXPECT_EQ(log.back().text, c.message) << c.what;
    }
    // A well-formed table of two rows covers exactly their opcodes.
    std::vector<cpu68k_def> good = {row(0xFFF8, 0x1000, OP_DREG, OP_NONE, 0), row(0xFF00, 0x6000, OP_FIELD8, OP_NONE, 0)};
    good[1].nonzero_field = 1;
    log.clear();
    // The count 263 comes from 8 opcodes for 0x1000 to 0x1007 plus 255 for 0x6001 to 0x60FF.
    EXPECT_EQ(cpu68k_build_tables(good.data(), good.size(), nullptr), 0);
    EXPECT_EQ(log.back().text, "CPU: 263 instructions supported by 2 routines");
    // nonzero_field excludes the zero displacement, so 0x6000 stays unmapped.
    EXPECT_EQ(cpu68k_opcode_map[0x6000], nullptr);
}
}  // namespace
