// Instruction templates shared by the dispatch tables. XY selects what H, L
// and (HL) mean: 0 the HL pair, 1 IX (IXH, IXL, (IX+d)), 2 IY. Each routine
// charges its T-states after its memory and port accesses, writes F through
// setf (which marks the flags as written for SCF/CCF) and keeps MEMPTR (wz)
// as the chip does.
#pragma once
#include "z80/z80_internal.h"

namespace z80ops {

constexpr uint8_t FS = Z80_FS, FZ = Z80_FZ, F5 = Z80_F5, FH = Z80_FH, F3 = Z80_F3, FPV = Z80_FPV, FN = Z80_FN, FC = Z80_FC;
constexpr uint8_t F53 = F5 | F3;

inline uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v); }
inline uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
inline uint16_t with_hi(uint16_t p, uint8_t v) { return static_cast<uint16_t>((p & 0x00FF) | (v << 8)); }
inline uint16_t with_lo(uint16_t p, uint8_t v) { return static_cast<uint16_t>((p & 0xFF00) | v); }

inline void charge(z80_live& z, int cycles) { z.remaining -= cycles; }

// Every instruction that writes F goes through here.
inline void setf(z80_live& z, uint32_t f) {
    z.f = static_cast<uint8_t>(f);
    z.q_at = z.m1;
}

template <int XY> inline uint16_t& index_pair(z80_live& z) {
    if constexpr (XY == 0) return z.hl;
    else if constexpr (XY == 1) return z.ix;
    else return z.iy;
}

// 8-bit register R (0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A); never 6.
template <int XY, int R> inline uint8_t get8(z80_live& z) {
    static_assert(R != 6);
    if constexpr (R == 0) return hi(z.bc);
    else if constexpr (R == 1) return lo(z.bc);
    else if constexpr (R == 2) return hi(z.de);
    else if constexpr (R == 3) return lo(z.de);
    else if constexpr (R == 4) return hi(index_pair<XY>(z));
    else if constexpr (R == 5) return lo(index_pair<XY>(z));
    else return z.a;
}
template <int XY, int R> inline void set8(z80_live& z, uint8_t v) {
    static_assert(R != 6);
    if constexpr (R == 0) z.bc = with_hi(z.bc, v);
    else if constexpr (R == 1) z.bc = with_lo(z.bc, v);
    else if constexpr (R == 2) z.de = with_hi(z.de, v);
    else if constexpr (R == 3) z.de = with_lo(z.de, v);
    else if constexpr (R == 4) index_pair<XY>(z) = with_hi(index_pair<XY>(z), v);
    else if constexpr (R == 5) index_pair<XY>(z) = with_lo(index_pair<XY>(z), v);
    else z.a = v;
}

// Register pair P (0 BC, 1 DE, 2 HL/IX/IY, 3 SP).
template <int XY, int P> inline uint16_t& pair(z80_live& z) {
    if constexpr (P == 0) return z.bc;
    else if constexpr (P == 1) return z.de;
    else if constexpr (P == 2) return index_pair<XY>(z);
    else return z.sp;
}

// The address of (HL) or (IX+d)/(IY+d); the latter reads the displacement
// and leaves the address in MEMPTR.
template <int XY> inline uint16_t operand_address(z80_live& z) {
    if constexpr (XY == 0) return z.hl;
    else {
        int8_t d = static_cast<int8_t>(z80_imm8(z));
        z.wz = static_cast<uint16_t>(index_pair<XY>(z) + d);
        return z.wz;
    }
}

// ---- 8-bit arithmetic and logic -------------------------------------------

// K: 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP. Bits 3 and 5 come
// from the result, for CP from the operand.
template <int K> inline void alu(z80_live& z, uint8_t v) {
    uint32_t a = z.a;
    if constexpr (K == 0 || K == 1) {
        uint32_t c = (K == 1) ? (z.f & FC) : 0;
        uint32_t r = a + v + c;
        setf(z, z80_flags.sz53[r & 0xFF] | ((a ^ v ^ r) & FH) | (((a ^ ~static_cast<uint32_t>(v)) & (a ^ r) & 0x80) >> 5) |
                    (r >> 8));
        z.a = static_cast<uint8_t>(r);
    } else if constexpr (K == 2 || K == 3 || K == 7) {
        uint32_t c = (K == 3) ? (z.f & FC) : 0;
        uint32_t r = a - v - c;
        uint32_t f = ((a ^ v ^ r) & FH) | (((a ^ v) & (a ^ r) & 0x80) >> 5) | FN | ((r >> 8) & 1);
        if constexpr (K == 7) {
            setf(z, f | (z80_flags.sz53[r & 0xFF] & (FS | FZ)) | (v & F53));
        } else {
            setf(z, f | z80_flags.sz53[r & 0xFF]);
            z.a = static_cast<uint8_t>(r);
        }
    } else if constexpr (K == 4) {
        z.a = static_cast<uint8_t>(a & v);
        setf(z, z80_flags.sz53p[z.a] | FH);
    } else if constexpr (K == 5) {
        z.a = static_cast<uint8_t>(a ^ v);
        setf(z, z80_flags.sz53p[z.a]);
    } else {
        z.a = static_cast<uint8_t>(a | v);
        setf(z, z80_flags.sz53p[z.a]);
    }
}

inline uint8_t inc8(z80_live& z, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    setf(z, (z.f & FC) | z80_flags.sz53[r] | ((r & 0x0F) == 0 ? FH : 0) | (r == 0x80 ? FPV : 0));
    return r;
}
inline uint8_t dec8(z80_live& z, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    setf(z, (z.f & FC) | z80_flags.sz53[r] | FN | ((r & 0x0F) == 0x0F ? FH : 0) | (r == 0x7F ? FPV : 0));
    return r;
}

// ---- CB rotates, shifts and bit operations --------------------------------

// K: 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA, 6 SLL, 7 SRL.
template <int K> inline uint8_t rot(z80_live& z, uint8_t v) {
    uint32_t r, c;
    if constexpr (K == 0) { c = v >> 7; r = (v << 1) | c; }
    else if constexpr (K == 1) { c = v & 1; r = (v >> 1) | (c << 7); }
    else if constexpr (K == 2) { c = v >> 7; r = (v << 1) | (z.f & FC); }
    else if constexpr (K == 3) { c = v & 1; r = (v >> 1) | ((z.f & FC) << 7); }
    else if constexpr (K == 4) { c = v >> 7; r = v << 1; }
    else if constexpr (K == 5) { c = v & 1; r = (v >> 1) | (v & 0x80); }
    else if constexpr (K == 6) { c = v >> 7; r = (v << 1) | 1; }
    else { c = v & 1; r = v >> 1; }
    uint8_t res = static_cast<uint8_t>(r);
    setf(z, z80_flags.sz53p[res] | c);
    return res;
}

// BIT n: Z and P/V = the bit clear, S = bit 7 tested and set; bits 5 and 3
// from `x`: the register itself, or for (HL)/(IX+d) MEMPTR's high byte.
template <int B> inline void bit(z80_live& z, uint8_t v, uint8_t x) {
    uint32_t m = v & (1u << B);
    setf(z, (z.f & FC) | FH | (x & F53) | (m ? 0 : FZ | FPV) | (m & 0x80));
}

// ---- 16-bit arithmetic ----------------------------------------------------

inline uint16_t add16(z80_live& z, uint16_t a, uint16_t v) {
    uint32_t r = static_cast<uint32_t>(a) + v;
    z.wz = static_cast<uint16_t>(a + 1);
    setf(z, (z.f & (FS | FZ | FPV)) | ((r >> 8) & F53) | (((a ^ v ^ r) >> 8) & FH) | (r >> 16));
    return static_cast<uint16_t>(r);
}
inline void adc16(z80_live& z, uint16_t v) {
    uint32_t a = z.hl, c = z.f & FC;
    uint32_t r = a + v + c;
    z.wz = static_cast<uint16_t>(a + 1);
    setf(z, ((r >> 8) & (FS | F53)) | ((r & 0xFFFF) == 0 ? FZ : 0) | (((a ^ v ^ r) >> 8) & FH) |
                (((a ^ ~static_cast<uint32_t>(v)) & (a ^ r) & 0x8000) >> 13) | (r >> 16));
    z.hl = static_cast<uint16_t>(r);
}
inline void sbc16(z80_live& z, uint16_t v) {
    uint32_t a = z.hl, c = z.f & FC;
    uint32_t r = a - v - c;
    z.wz = static_cast<uint16_t>(a + 1);
    setf(z, ((r >> 8) & (FS | F53)) | ((r & 0xFFFF) == 0 ? FZ : 0) | (((a ^ v ^ r) >> 8) & FH) |
                (((a ^ v) & (a ^ r) & 0x8000) >> 13) | FN | ((r >> 16) & 1));
    z.hl = static_cast<uint16_t>(r);
}

// Condition codes 0-7: NZ, Z, NC, C, PO, PE, P, M.
template <int CC> inline bool cond(const z80_live& z) {
    if constexpr (CC == 0) return !(z.f & FZ);
    else if constexpr (CC == 1) return (z.f & FZ) != 0;
    else if constexpr (CC == 2) return !(z.f & FC);
    else if constexpr (CC == 3) return (z.f & FC) != 0;
    else if constexpr (CC == 4) return !(z.f & FPV);
    else if constexpr (CC == 5) return (z.f & FPV) != 0;
    else if constexpr (CC == 6) return !(z.f & FS);
    else return (z.f & FS) != 0;
}

// ---- Operations shared by the unprefixed and DD/FD tables -----------------
// An index prefix costs 4 T-states of its own: the DD/FD forms below are the
// unprefixed cost plus 4, plus 8 more where (IX+d) replaces (HL).

// LD r,r' / LD r,(HL) / LD (HL),r. With an index register, the (IX+d) forms
// use the real H and L for the other operand.
template <int XY, int D, int S> void ld_r_r(z80_live& z) {
    if constexpr (S == 6) {
        uint16_t a = operand_address<XY>(z);
        set8<0, D>(z, z80_rd(z, a));
        charge(z, XY ? 19 : 7);
    } else if constexpr (D == 6) {
        uint16_t a = operand_address<XY>(z);
        z80_wr(z, a, get8<0, S>(z));
        charge(z, XY ? 19 : 7);
    } else {
        set8<XY, D>(z, get8<XY, S>(z));
        charge(z, XY ? 8 : 4);
    }
}

template <int XY, int D> void ld_r_n(z80_live& z) {
    if constexpr (D == 6) {
        uint16_t a = operand_address<XY>(z);
        uint8_t n = z80_imm8(z);
        z80_wr(z, a, n);
        charge(z, XY ? 19 : 10);
    } else {
        set8<XY, D>(z, z80_imm8(z));
        charge(z, XY ? 11 : 7);
    }
}

template <int XY, int K, int S> void alu_r(z80_live& z) {
    if constexpr (S == 6) {
        uint16_t a = operand_address<XY>(z);
        alu<K>(z, z80_rd(z, a));
        charge(z, XY ? 19 : 7);
    } else {
        alu<K>(z, get8<XY, S>(z));
        charge(z, XY ? 8 : 4);
    }
}

template <int XY, int R, bool DEC> void incdec_r(z80_live& z) {
    if constexpr (R == 6) {
        uint16_t a = operand_address<XY>(z);
        uint8_t v = z80_rd(z, a);
        z80_wr(z, a, DEC ? dec8(z, v) : inc8(z, v));
        charge(z, XY ? 23 : 11);
    } else {
        uint8_t v = get8<XY, R>(z);
        set8<XY, R>(z, DEC ? dec8(z, v) : inc8(z, v));
        charge(z, XY ? 8 : 4);
    }
}

template <int XY, int P> void ld_rr_nn(z80_live& z) {
    pair<XY, P>(z) = z80_imm16(z);
    charge(z, XY ? 14 : 10);
}
template <int XY, int P> void add_hl_rr(z80_live& z) {
    uint16_t& d = index_pair<XY>(z);
    d = add16(z, d, pair<XY, P>(z));
    charge(z, XY ? 15 : 11);
}
template <int XY, int P, bool DEC> void incdec_rr(z80_live& z) {
    uint16_t& r = pair<XY, P>(z);
    r = static_cast<uint16_t>(DEC ? r - 1 : r + 1);
    charge(z, XY ? 10 : 6);
}
template <int XY> void ld_nn_hl(z80_live& z) {
    uint16_t a = z80_imm16(z);
    z80_wr16(z, a, index_pair<XY>(z));
    z.wz = static_cast<uint16_t>(a + 1);
    charge(z, XY ? 20 : 16);
}
template <int XY> void ld_hl_nn(z80_live& z) {
    uint16_t a = z80_imm16(z);
    index_pair<XY>(z) = z80_rd16(z, a);
    z.wz = static_cast<uint16_t>(a + 1);
    charge(z, XY ? 20 : 16);
}
// PUSH and POP go through the lists (P: 0 BC, 1 DE, 2 HL/IX/IY, 3 AF).
template <int XY, int P> void push_qq(z80_live& z) {
    uint16_t v;
    if constexpr (P == 3) v = z.af;
    else v = pair<XY, P>(z);
    z.sp = static_cast<uint16_t>(z.sp - 2);
    z80_wr16(z, z.sp, v);
    charge(z, XY ? 15 : 11);
}
template <int XY, int P> void pop_qq(z80_live& z) {
    uint16_t v = z80_rd16(z, z.sp);
    z.sp = static_cast<uint16_t>(z.sp + 2);
    if constexpr (P == 3) z.af = v;
    else pair<XY, P>(z) = v;
    charge(z, XY ? 14 : 10);
}
template <int XY> void ex_sp_hl(z80_live& z) {
    uint16_t& r = index_pair<XY>(z);
    uint16_t s1 = static_cast<uint16_t>(z.sp + 1);
    uint16_t v = static_cast<uint16_t>(z.mem[z.sp] | (z.mem[s1] << 8));
    z.mem[z.sp] = lo(r);
    z.mem[s1] = hi(r);
    r = v;
    z.wz = v;
    charge(z, XY ? 23 : 19);
}
template <int XY> void jp_hl(z80_live& z) {
    z.pc = index_pair<XY>(z);
    charge(z, XY ? 8 : 4);
}
template <int XY> void ld_sp_hl(z80_live& z) {
    z.sp = index_pair<XY>(z);
    charge(z, XY ? 10 : 6);
}

}  // namespace z80ops
