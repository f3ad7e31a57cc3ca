// The built-in instruction-definition table, generated at compile time from
// a compact description of each instruction family (kind, sizes, operand
// forms, clocks as a base plus the effective-address time E), and shape_of,
// which reduces a row to what its routines are specialised on.
//
// Slot conventions the routines rely on:
// - A single effective-address operand sits in the source slot with no
//   destination (NEG, CLR, TST, Scc, JSR, MOVE to/from SR, NBCD, TAS, PEA,
//   UNLK, SWAP, EXT, MOVE USP), except the memory shifts (source: implied
//   count 1, destination: the memory operand) and the bit instructions
//   (source: bit number, destination: the operand).
// - MOVEM (both directions): source = register mask (immediate word),
//   destination = the memory operand. LINK: source = immediate word
//   displacement, destination = An at bit 0. DBcc/DBRA: source = immediate
//   word (the decoder stores the target), destination = Dn at bit 0.
// - EXG: source = Rx at bit 9, destination = Ry at bit 0.
// - MOVEP: MOVEPMR source (d16,An) at 0, destination Dn at 9; MOVEPRM
//   source Dn at 9, destination (d16,An) at 0.
#pragma once
#include "m68000/cpu68k.h"
#include <array>
#include <cstddef>
#include <cstdint>

namespace cpu68k_table {

// Room for the rows while they are made; the table keeps as many as were made.
constexpr std::size_t kRoom = 2048;

// Effective-address forms, named by operand type code.
enum : uint32_t {
    Dn = OP_DREG, An = OP_AREG, AI = OP_AIND, PI = OP_AINC, PD = OP_ADEC, DI = OP_ADIS, IX = OP_AIDX,
    AW = OP_ABSW, AL = OP_ABSL, PC = OP_PDIS, PX = OP_PIDX, IM = OP_IMMW /* sized per row */,
};

// Sets of forms as bit masks over the type codes.
constexpr uint32_t bit(uint32_t t) { return 1u << t; }
constexpr uint32_t kMemory = bit(AI) | bit(PI) | bit(PD) | bit(DI) | bit(IX) | bit(AW) | bit(AL);
constexpr uint32_t kDataAlt = bit(Dn) | kMemory;
constexpr uint32_t kData = kDataAlt | bit(PC) | bit(PX) | bit(IM);
constexpr uint32_t kAll = kData | bit(An);
constexpr uint32_t kControl = bit(AI) | bit(DI) | bit(IX) | bit(AW) | bit(AL) | bit(PC) | bit(PX);
// The order in which forms produce rows.
constexpr uint32_t kFormOrder[] = {Dn, An, AI, PI, PD, DI, IX, AW, AL, PC, PX, IM};

constexpr uint32_t imm_type(uint32_t size) { return size == 1 ? OP_IMMB : size == 2 ? OP_IMMW : OP_IMML; }
constexpr uint32_t form_type(uint32_t form, uint32_t size) { return form == IM ? imm_type(size) : form; }

// Bits 0-5 of an effective address of the given form (register bits zero).
constexpr uint32_t ea_bits(uint32_t t) {
    switch (t) {
    case OP_ABSW: return 0x38;
    case OP_ABSL: return 0x39;
    case OP_PDIS: return 0x3A;
    case OP_PIDX: return 0x3B;
    case OP_IMMB: case OP_IMMW: case OP_IMML: return 0x3C;
    default: return t << 3;
    }
}
// The same effective address in MOVE's destination layout (bits 6-11).
constexpr uint32_t move_dst_bits(uint32_t t) {
    uint32_t e = ea_bits(t);
    return ((e >> 3) << 6) | ((e & 7) << 9);
}
constexpr bool has_register_field(uint32_t t) { return t <= OP_AIDX; }

// Extension words of an operand.
constexpr uint32_t ext_words(uint32_t t) {
    switch (t) {
    case OP_ADIS: case OP_AIDX: case OP_ABSW: case OP_PDIS: case OP_PIDX: case OP_IMMB: case OP_IMMW: return 1;
    case OP_ABSL: case OP_IMML: return 2;
    default: return 0;
    }
}

// Effective-address time E (byte/word, long).
constexpr uint32_t ea_time(uint32_t t, uint32_t size) {
    bool l = size == 3;
    switch (t) {
    case OP_AIND: case OP_AINC: return l ? 8 : 4;
    case OP_ADEC: return l ? 10 : 6;
    case OP_ADIS: case OP_ABSW: case OP_PDIS: return l ? 12 : 8;
    case OP_AIDX: case OP_PIDX: return l ? 14 : 10;
    case OP_ABSL: return l ? 16 : 12;
    case OP_IMMB: case OP_IMMW: case OP_IMML: return l ? 8 : 4;
    default: return 0;
    }
}

// Time to form a control address without reading it (LEA; PEA adds to
// it) and that of a jump to it.
constexpr uint32_t control_time(uint32_t t) {
    switch (t) {
    case OP_AIND: return 4;
    case OP_ADIS: case OP_ABSW: case OP_PDIS: return 8;
    case OP_AIDX: case OP_PIDX: case OP_ABSL: return 12;
    default: return 0;
    }
}
constexpr uint32_t jump_time(uint32_t t) {
    switch (t) {
    case OP_AIND: return 8;
    case OP_ADIS: case OP_ABSW: case OP_PDIS: return 10;
    case OP_ABSL: return 12;
    case OP_AIDX: case OP_PIDX: return 14;
    default: return 0;
    }
}

// Opcode bits an operand field occupies.
constexpr uint32_t field_bits(uint32_t t, uint32_t pos) {
    if (t <= OP_AIDX || t == OP_FIELD3) return 7u << pos;
    if (t == OP_FIELD4) return 15u << pos;
    if (t == OP_FIELD8 || t == OP_SFIELD8) return 255u << pos;
    if (t == OP_FIELD12) return 0xFFF;
    return 0;
}

struct builder {
    std::array<cpu68k_def, kRoom> rows{};
    std::size_t n = 0;

    // One row. match holds the fixed bits; the mask is everything but the
    // operand fields, so rows are well formed by construction.
    constexpr void add(uint32_t mnemonic, uint32_t match, uint32_t size, uint32_t src, uint32_t spos,
                       uint32_t dst, uint32_t dpos, uint32_t clocks, uint8_t used, uint8_t set,
                       uint32_t extra = 0) {
        cpu68k_def d{};
        uint32_t fields = field_bits(src, spos) | field_bits(dst, dpos);
        d.mask = static_cast<uint16_t>(0xFFFF & ~fields);
        d.match = static_cast<uint16_t>(match & ~fields);
        d.mnemonic = mnemonic;
        d.privileged = (extra & kPriv) ? 1 : 0;
        d.ends_block = (extra & kEnds) ? 1 : 0;
        d.nonzero_field = (extra & kNonzero) ? 1 : 0;
        d.flags_used = used;
        d.flags_set = set;
        d.size = size;
        d.src_type = src;
        d.dst_type = dst;
        d.field_pos = (spos & 15) | ((dpos & 15) << 4);
        d.implied_value = (extra & kImplied8) ? 8 : (extra & kImplied1) ? 1 : 0;
        d.condition = (extra >> 8) & 15;
        d.routine_index = static_cast<uint32_t>(n);
        d.words = 1 + ext_words(src) + ext_words(dst);
        d.clocks = clocks;
        if (n == kRoom) throw "more rows than kRoom";
        rows[n++] = d;
    }
    static constexpr uint32_t kPriv = 1, kEnds = 2, kNonzero = 4, kImplied8 = 16, kImplied1 = 32;
    static constexpr uint32_t cond(uint32_t c) { return c << 8; }
};

constexpr uint8_t NZVC = CC_N | CC_Z | CC_V | CC_C;
constexpr uint8_t XNZVC = CC_ALL;
constexpr uint8_t XZ = CC_X | CC_Z;
constexpr uint8_t XZC = CC_X | CC_Z | CC_C;

// Calls f(form) for every form of a set, in table order.
template <typename F>
constexpr void each_form(uint32_t set, F f) {
    for (uint32_t form : kFormOrder)
        if (set & bit(form)) f(form);
}

constexpr builder build() {
    builder b;
    using B = builder;
    constexpr uint32_t sizes[] = {1, 2, 3};
    auto szbits = [](uint32_t s) { return (s - 1) << 6; };

    // Line 0: immediates to CCR/SR, immediates to data-alterable operands,
    // bit instructions, MOVEP.
    struct { uint32_t m, msr, base; } imm_logic[] = {{M_OR, M_ORSR, 0x0000}, {M_AND, M_ANDSR, 0x0200}};
    for (auto k : imm_logic) {
        b.add(k.msr, k.base | 0x003C, 1, OP_IMMB, 0, OP_NONE, 0, 20, CC_ALL, 0);
        b.add(k.msr, k.base | 0x007C, 2, OP_IMMW, 0, OP_NONE, 0, 20, CC_ALL, 0, B::kPriv);
    }
    b.add(M_EORSR, 0x0A3C, 1, OP_IMMB, 0, OP_NONE, 0, 20, CC_ALL, 0);
    b.add(M_EORSR, 0x0A7C, 2, OP_IMMW, 0, OP_NONE, 0, 20, CC_ALL, 0, B::kPriv);
    // ORI ANDI SUBI ADDI EORI: Dn form = base(imm) + E(imm); memory = 8/12 + E(imm) + E(dst).
    struct { uint32_t m, base; uint8_t set; } immediates[] = {
        {M_OR, 0x0000, NZVC}, {M_AND, 0x0200, NZVC}, {M_SUB, 0x0400, XNZVC},
        {M_ADD, 0x0600, XNZVC}, {M_EOR, 0x0A00, NZVC}};
    for (auto k : immediates)
        for (uint32_t s : sizes)
            each_form(kDataAlt, [&](uint32_t f) {
                uint32_t it = imm_type(s);
                uint32_t clocks = f == Dn ? (s == 3 ? 8 : 4) + ea_time(it, s)
                                          : (s == 3 ? 12 : 8) + ea_time(it, s) + ea_time(f, s);
                b.add(k.m, k.base | szbits(s) | ea_bits(f), s, it, 0, f, 0, clocks, 0, k.set);
            });
    for (uint32_t s : sizes)  // CMPI: 8 (B, W) or 14 (L) on Dn; 8 or 12 + E on memory
        each_form(kDataAlt, [&](uint32_t f) {
            b.add(M_CMP, 0x0C00 | szbits(s) | ea_bits(f), s, imm_type(s), 0, f, 0,
                  f == Dn ? (s == 3 ? 14 : 8) : (s == 3 ? 12 : 8) + ea_time(f, s), 0, NZVC);
        });
    // Single-bit: dynamic (Dx at bit 9) and static (immediate byte) bit number.
    // On a data register: the figure for bits 0-15 (the routine adds 2 for
    // a change in the upper half). BTST Dn also tests an immediate byte.
    struct { uint32_t m, op, dn_dyn, dn_imm, mem_dyn, mem_imm, forms; } bits[] = {
        {M_BTST, 0, 6, 10, 4, 8, kDataAlt | bit(PC) | bit(PX)},
        {M_BCHG, 1, 6, 10, 8, 12, kDataAlt},
        {M_BCLR, 2, 8, 12, 8, 12, kDataAlt},
        {M_BSET, 3, 6, 10, 8, 12, kDataAlt}};
    for (auto k : bits) {
        each_form(k.forms | (k.m == M_BTST ? bit(IM) : 0), [&](uint32_t f) {
            uint32_t t = form_type(f, 1);
            uint32_t s = f == Dn ? 3 : 1;
            uint32_t c = f == Dn ? k.dn_dyn : f == IM ? 10 : k.mem_dyn + ea_time(t, 1);
            b.add(k.m, 0x0100 | (k.op << 6) | ea_bits(t), s, Dn, 9, t, 0, c, 0, CC_Z);
        });
        each_form(k.forms, [&](uint32_t f) {
            uint32_t s = f == Dn ? 3 : 1;
            uint32_t c = f == Dn ? k.dn_imm : k.mem_imm + ea_time(f, 1);
            b.add(k.m, 0x0800 | (k.op << 6) | ea_bits(f), s, OP_IMMB, 0, f, 0, c, 0, CC_Z);
        });
    }
    b.add(M_MOVEPMR, 0x0108, 2, DI, 0, Dn, 9, 16, 0, 0);
    b.add(M_MOVEPMR, 0x0148, 3, DI, 0, Dn, 9, 24, 0, 0);
    b.add(M_MOVEPRM, 0x0188, 2, Dn, 9, DI, 0, 16, 0, 0);
    b.add(M_MOVEPRM, 0x01C8, 3, Dn, 9, DI, 0, 24, 0, 0);

    // Lines 1-3: MOVE, MOVEA. A -(An) destination costs what (An) does.
    struct { uint32_t s, line; } moves[] = {{1, 0x1000}, {2, 0x3000}, {3, 0x2000}};
    for (auto mv : moves)
        each_form(mv.s == 1 ? kData : kAll, [&](uint32_t sf) {
            uint32_t st = form_type(sf, mv.s);
            each_form(kDataAlt, [&](uint32_t df) {
                b.add(M_MOVE, mv.line | ea_bits(st) | move_dst_bits(df), mv.s, st, 0, df, 9,
                      4 + ea_time(st, mv.s) + ea_time(df == PD ? AI : df, mv.s), 0, NZVC);
            });
            if (mv.s != 1)
                b.add(mv.s == 2 ? M_MOVEA : M_MOVE, mv.line | ea_bits(st) | move_dst_bits(An), mv.s, st, 0, An, 9,
                      4 + ea_time(st, mv.s), 0, 0);
        });

    // Line 4: miscellaneous.
    for (uint32_t s : sizes)
        each_form(kDataAlt, [&](uint32_t f) {  // NEGX, CLR, NEG, NOT
            uint32_t c = f == Dn ? (s == 3 ? 6 : 4) : (s == 3 ? 12 : 8) + ea_time(f, s);
            b.add(M_NEGX, 0x4000 | szbits(s) | ea_bits(f), s, f, 0, OP_NONE, 0, c, XZ, XNZVC);
            b.add(M_CLR, 0x4200 | szbits(s) | ea_bits(f), s, f, 0, OP_NONE, 0, c, 0, NZVC);
            b.add(M_NEG, 0x4400 | szbits(s) | ea_bits(f), s, f, 0, OP_NONE, 0, c, 0, XNZVC);
            b.add(M_NOT, 0x4600 | szbits(s) | ea_bits(f), s, f, 0, OP_NONE, 0, c, 0, NZVC);
        });
    each_form(kDataAlt, [&](uint32_t f) {
        b.add(M_MOVEFSR, 0x40C0 | ea_bits(f), 2, f, 0, OP_NONE, 0, f == Dn ? 6 : 8 + ea_time(f, 2), CC_ALL, 0);
    });
    each_form(kData, [&](uint32_t f) {
        uint32_t t = form_type(f, 1);
        b.add(M_MOVETSR, 0x44C0 | ea_bits(t), 1, t, 0, OP_NONE, 0, 12 + ea_time(t, 1), 0, CC_ALL);
    });
    each_form(kData, [&](uint32_t f) {
        uint32_t t = form_type(f, 2);
        b.add(M_MOVETSR, 0x46C0 | ea_bits(t), 2, t, 0, OP_NONE, 0, 12 + ea_time(t, 2), 0, CC_ALL, B::kPriv);
    });
    each_form(kDataAlt, [&](uint32_t f) {
        b.add(M_NBCD, 0x4800 | ea_bits(f), 1, f, 0, OP_NONE, 0, f == Dn ? 6 : 8 + ea_time(f, 1), XZ, XNZVC);
    });
    b.add(M_SWAP, 0x4840, 3, Dn, 0, OP_NONE, 0, 4, 0, NZVC);
    each_form(kControl, [&](uint32_t f) {
        b.add(M_PEA, 0x4840 | ea_bits(f), 3, f, 0, OP_NONE, 0, 8 + control_time(f), 0, 0);
    });
    b.add(M_EXT, 0x4880, 2, Dn, 0, OP_NONE, 0, 4, 0, NZVC);
    b.add(M_EXT, 0x48C0, 3, Dn, 0, OP_NONE, 0, 4, 0, NZVC);
    // MOVEM: the fixed part (the routine adds 4 or 8 for every register).
    for (uint32_t s : {2u, 3u}) {
        each_form((kControl & ~(bit(PC) | bit(PX))) | bit(PD), [&](uint32_t f) {
            b.add(M_MOVEMRM, 0x4880 | ((s - 2) << 6) | ea_bits(f), s, OP_IMMW, 0, f, 0,
                  4 + ea_time(f == PD ? AI : f, 2), 0, 0);
        });
        each_form(kControl | bit(PI), [&](uint32_t f) {
            b.add(M_MOVEMMR, 0x4C80 | ((s - 2) << 6) | ea_bits(f), s, OP_IMMW, 0, f, 0,
                  8 + ea_time(f == PI ? AI : f, 2), 0, 0);
        });
    }
    for (uint32_t s : sizes)
        each_form(kDataAlt, [&](uint32_t f) {
            b.add(M_TST, 0x4A00 | szbits(s) | ea_bits(f), s, f, 0, OP_NONE, 0, 4 + ea_time(f, s), 0, NZVC);
        });
    each_form(kDataAlt, [&](uint32_t f) {
        b.add(M_TAS, 0x4AC0 | ea_bits(f), 1, f, 0, OP_NONE, 0, f == Dn ? 4 : 10 + ea_time(f, 1), 0, NZVC);
    });
    b.add(M_ILLEGAL, 0x4AFC, 0, OP_NONE, 0, OP_NONE, 0, 0, 0, 0, B::kEnds);
    b.add(M_TRAP, 0x4E40, 0, OP_FIELD4, 0, OP_NONE, 0, 4, CC_ALL, 0, B::kEnds);
    b.add(M_LINK, 0x4E50, 0, OP_IMMW, 0, An, 0, 16, 0, 0);
    b.add(M_UNLK, 0x4E58, 0, An, 0, OP_NONE, 0, 12, 0, 0);
    b.add(M_MOVETUSP, 0x4E60, 3, An, 0, OP_NONE, 0, 4, 0, 0);
    b.add(M_MOVEFUSP, 0x4E68, 3, An, 0, OP_NONE, 0, 4, 0, 0);
    b.add(M_RESET, 0x4E70, 0, OP_NONE, 0, OP_NONE, 0, 132, 0, 0, B::kPriv | B::kEnds);
    b.add(M_NOP, 0x4E71, 0, OP_NONE, 0, OP_NONE, 0, 4, 0, 0);
    b.add(M_STOP, 0x4E72, 0, OP_IMMW, 0, OP_NONE, 0, 4, 0, CC_ALL, B::kPriv | B::kEnds);
    b.add(M_RTE, 0x4E73, 0, OP_NONE, 0, OP_NONE, 0, 20, 0, CC_ALL, B::kPriv | B::kEnds);
    b.add(M_RTS, 0x4E75, 0, OP_NONE, 0, OP_NONE, 0, 16, 0, 0, B::kEnds);
    b.add(M_TRAPV, 0x4E76, 0, OP_NONE, 0, OP_NONE, 0, 4, CC_V, 0, B::kEnds);
    b.add(M_RTR, 0x4E77, 0, OP_NONE, 0, OP_NONE, 0, 20, 0, CC_ALL, B::kEnds);
    each_form(kControl, [&](uint32_t f) {
        b.add(M_JSR, 0x4E80 | ea_bits(f), 0, f, 0, OP_NONE, 0, 8 + jump_time(f), 0, 0, B::kEnds);
    });
    each_form(kControl, [&](uint32_t f) {
        b.add(M_JMP, 0x4EC0 | ea_bits(f), 0, f, 0, OP_NONE, 0, jump_time(f), 0, 0, B::kEnds);
    });
    each_form(kData, [&](uint32_t f) {
        uint32_t t = form_type(f, 2);
        b.add(M_CHK, 0x4180 | ea_bits(t), 2, t, 0, Dn, 9, 10 + ea_time(t, 2), 0, NZVC);
    });
    each_form(kControl, [&](uint32_t f) {
        b.add(M_LEA, 0x41C0 | ea_bits(f), 3, f, 0, An, 9, control_time(f), 0, 0);
    });

    // Line 5: ADDQ, SUBQ (field 1-7, and field 0 meaning 8), Scc, DBcc.
    struct { uint32_t m, base; } quick[] = {{M_ADD, 0x5000}, {M_SUB, 0x5100}};
    for (auto k : quick)
        for (uint32_t s : sizes)
            each_form(kDataAlt | (s == 1 ? 0 : bit(An)), [&](uint32_t f) {
                uint32_t c = f == Dn ? (s == 3 ? 8 : 4) : f == An ? 8 : (s == 3 ? 12 : 8) + ea_time(f, s);
                uint8_t set = f == An ? 0 : XNZVC;
                uint32_t op = k.base | szbits(s) | ea_bits(f);
                b.add(k.m, op, s, OP_FIELD3, 9, f, 0, c, 0, set, B::kNonzero);
                b.add(k.m, op, s, OP_IMPLIED, 0, f, 0, c, 0, set, B::kImplied8);
            });
    for (uint32_t c = 0; c < 16; ++c) {
        each_form(kDataAlt, [&](uint32_t f) {
            if (c == 1)  // SF: a NOP that writes 0 to its byte
                b.add(M_NOP, 0x51C0 | ea_bits(f), 1, f, 0, OP_NONE, 0, f == Dn ? 4 : 8 + ea_time(f, 1), CC_ALL, 0);
            else
                b.add(M_Scc, 0x50C0 | (c << 8) | ea_bits(f), 1, f, 0, OP_NONE, 0, f == Dn ? 4 : 8 + ea_time(f, 1),
                      CC_ALL, 0, B::cond(c));
        });
        if (c == 1)
            b.add(M_DBRA, 0x51C8, 0, OP_IMMW, 0, Dn, 0, 10, 0, 0, B::kEnds);
        else
            b.add(M_DBcc, 0x50C8 | (c << 8), 0, OP_IMMW, 0, Dn, 0, 10, CC_ALL, 0, B::kEnds | B::cond(c));
    }

    // Line 6: Bcc (BRA is condition T), BSR.
    for (uint32_t c = 0; c < 16; ++c) {
        uint32_t m = c == 1 ? M_BSR : M_Bcc;
        uint8_t used = c == 1 ? 0 : CC_ALL;
        uint32_t cs = c == 1 ? 18 : 8, cw = c == 1 ? 18 : 10;
        uint32_t cc = c == 1 ? 0 : B::cond(c);
        b.add(m, 0x6000 | (c << 8), 0, OP_FIELD8, 0, OP_NONE, 0, cs, used, 0, B::kEnds | B::kNonzero | cc);
        b.add(m, 0x6000 | (c << 8), 0, OP_IMMW, 0, OP_NONE, 0, cw, used, 0, B::kEnds | cc);
    }

    // Line 7: MOVEQ.
    b.add(M_MOVE, 0x7000, 3, OP_SFIELD8, 0, Dn, 9, 4, 0, NZVC);

    // Lines 8, 9, B, C, D: two-operand arithmetic and logic.
    // A long from a register or an immediate into Dn takes 8, from memory 6 + E.
    struct { uint32_t m, line, src_to_dn; bool arith; uint8_t set; } alu[] = {
        {M_OR, 0x8000, kData, false, NZVC}, {M_SUB, 0x9000, kAll, true, XNZVC},
        {M_AND, 0xC000, kData, false, NZVC}, {M_ADD, 0xD000, kAll, true, XNZVC}};
    for (auto k : alu) {
        for (uint32_t s : sizes)
            each_form(s == 1 ? k.src_to_dn & ~bit(An) : k.src_to_dn, [&](uint32_t f) {
                uint32_t t = form_type(f, s);
                uint32_t base = s == 3 ? ((f == Dn || f == An || f == IM) ? 8 : 6) : 4;
                b.add(k.m, k.line | szbits(s) | ea_bits(t), s, t, 0, Dn, 9, base + ea_time(t, s), 0, k.set);
            });
        for (uint32_t s : sizes)
            each_form(kMemory, [&](uint32_t f) {
                b.add(k.m, k.line | 0x100 | szbits(s) | ea_bits(f), s, Dn, 9, f, 0,
                      (s == 3 ? 12 : 8) + ea_time(f, s), 0, k.set);
            });
    }
    // DIVU DIVS MULU MULS: the fixed part; the routines add what depends on
    // the data (all of the division, 2 for each counted bit of a product).
    struct { uint32_t m, match, base; } muldiv[] = {
        {M_DIVU, 0x80C0, 0}, {M_DIVS, 0x81C0, 0}, {M_MULU, 0xC0C0, 38}, {M_MULS, 0xC1C0, 38}};
    for (auto k : muldiv)
        each_form(kData, [&](uint32_t f) {
            uint32_t t = form_type(f, 2);
            b.add(k.m, k.match | ea_bits(t), 2, t, 0, Dn, 9, k.base + ea_time(t, 2), 0, NZVC);
        });
    // SBCD ABCD, SUBX ADDX
    b.add(M_SBCD, 0x8100, 1, Dn, 0, Dn, 9, 6, XZ, XNZVC);
    b.add(M_SBCD, 0x8108, 1, PD, 0, PD, 9, 18, XZ, XNZVC);
    b.add(M_ABCD, 0xC100, 1, Dn, 0, Dn, 9, 6, XZ, XNZVC);
    b.add(M_ABCD, 0xC108, 1, PD, 0, PD, 9, 18, XZ, XNZVC);
    for (uint32_t m : {uint32_t(M_SUBX), uint32_t(M_ADDX)}) {
        uint32_t line = m == M_SUBX ? 0x9100 : 0xD100;
        for (uint32_t s : sizes) {
            b.add(m, line | szbits(s), s, Dn, 0, Dn, 9, s == 3 ? 8 : 4, XZ, XNZVC);
            b.add(m, line | szbits(s) | 8, s, PD, 0, PD, 9, s == 3 ? 30 : 18, XZ, XNZVC);
        }
    }
    // SUBA ADDA CMPA.W (own kinds) and CMPA.L (a CMP row with An destination)
    struct { uint32_t m, match, size, base_w; } addr[] = {
        {M_SUBA, 0x90C0, 2, 8}, {M_SUBA, 0x91C0, 3, 0}, {M_ADDA, 0xD0C0, 2, 8}, {M_ADDA, 0xD1C0, 3, 0},
        {M_CMPA, 0xB0C0, 2, 6}, {M_CMP, 0xB1C0, 3, 6}};
    for (auto k : addr)
        each_form(kAll, [&](uint32_t f) {
            uint32_t t = form_type(f, k.size);
            uint32_t base = k.base_w ? k.base_w : ((f == Dn || f == An || f == IM) ? 8 : 6);
            uint8_t set = (k.m == M_CMPA || k.m == M_CMP) ? NZVC : 0;
            b.add(k.m, k.match | ea_bits(t), k.size, t, 0, An, 9, base + ea_time(t, k.size), 0, set);
        });
    // Line B: CMP <ea>,Dn; EOR Dn,<ea>; CMPM
    for (uint32_t s : sizes)
        each_form(s == 1 ? kData : kAll, [&](uint32_t f) {
            uint32_t t = form_type(f, s);
            b.add(M_CMP, 0xB000 | szbits(s) | ea_bits(t), s, t, 0, Dn, 9, (s == 3 ? 6 : 4) + ea_time(t, s), 0, NZVC);
        });
    for (uint32_t s : sizes) {
        each_form(kDataAlt, [&](uint32_t f) {
            uint32_t c = f == Dn ? (s == 3 ? 8 : 4) : (s == 3 ? 12 : 8) + ea_time(f, s);
            b.add(M_EOR, 0xB100 | szbits(s) | ea_bits(f), s, Dn, 9, f, 0, c, 0, NZVC);
        });
        b.add(M_CMP, 0xB108 | szbits(s), s, PI, 0, PI, 9, s == 3 ? 20 : 12, 0, NZVC);
    }
    // EXG
    b.add(M_EXG, 0xC140, 3, Dn, 9, Dn, 0, 6, 0, 0);
    b.add(M_EXG, 0xC148, 3, An, 9, An, 0, 6, 0, 0);
    b.add(M_EXG, 0xC188, 3, Dn, 9, An, 0, 6, 0, 0);

    // Line E: shifts and rotates. Kinds by (direction, type).
    constexpr uint32_t shift_kind[2][4] = {{M_ASR, M_LSR, M_ROXR, M_ROR}, {M_ASL, M_LSL, M_ROXL, M_ROL}};
    for (uint32_t dir = 0; dir < 2; ++dir)
        for (uint32_t type = 0; type < 4; ++type) {
            uint32_t m = shift_kind[dir][type];
            uint8_t used = type == 2 ? CC_X : 0;
            uint8_t set = type == 3 ? NZVC : XNZVC;
            for (uint32_t s : sizes) {
                uint32_t op = 0xE000 | (dir << 8) | szbits(s) | (type << 3);
                // 2 clocks a step on top (the routine adds them).
                const uint32_t c = s == 3 ? 8 : 6;
                b.add(m, op, s, OP_FIELD3, 9, Dn, 0, c, used, set, B::kNonzero);
                b.add(m, op, s, OP_IMPLIED, 0, Dn, 0, c, used, set, B::kImplied8);
                b.add(m, op | 0x20, s, Dn, 9, Dn, 0, c, used, set);
            }
            each_form(kMemory, [&](uint32_t f) {
                b.add(m, 0xE0C0 | (type << 9) | (dir << 8) | ea_bits(f), 2, OP_IMPLIED, 0, f, 0, 8 + ea_time(f, 2),
                      used, set, B::kImplied1);
            });
        }

    // Lines A and F.
    b.add(M_LINE10, 0xA000, 0, OP_FIELD12, 0, OP_NONE, 0, 4, CC_ALL, 0, B::kEnds);
    b.add(M_LINE15, 0xF000, 0, OP_FIELD12, 0, OP_NONE, 0, 4, CC_ALL, 0, B::kEnds);

    return b;
}

inline constexpr builder kBuilt = build();
// The number of rows, as the description above makes them.
constexpr std::size_t kRows = kBuilt.n;

constexpr std::array<cpu68k_def, kRows> made_rows() {
    std::array<cpu68k_def, kRows> rows{};
    for (std::size_t i = 0; i < kRows; ++i) rows[i] = kBuilt.rows[i];
    return rows;
}

}  // namespace cpu68k_table

inline constexpr std::array<cpu68k_def, cpu68k_table::kRows> cpu68k_definitions = cpu68k_table::made_rows();

// What a row's routines are specialised on.
constexpr cpu68k_shape shape_of(const cpu68k_def& d) {
    return cpu68k_shape{d.mnemonic, d.size, d.src_type, d.dst_type, d.field_pos & 15u, (d.field_pos >> 4) & 15u,
                        d.implied_value, d.condition, d.words, static_cast<uint8_t>(d.flags_set)};
}
constexpr cpu68k_shape with_known_odd(cpu68k_shape s) {
    s.known_odd = true;
    return s;
}
