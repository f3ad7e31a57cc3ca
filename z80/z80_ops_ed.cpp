// The ED table: port I/O on (C), 16-bit ADC/SBC and loads, NEG, RETN/RETI,
// interrupt modes, the I and R registers, RLD/RRD and the block
// instructions, which repeat inside one dispatch until done or until the
// slice budget runs out (then pc winds back so the next slice resumes). The
// chip's mirrors of NEG, RETN and IM are here too; every other ED opcode is
// an 8 T-state no-op.
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

void op_ed_nop(z80_live& z) { charge(z, 8); }

// IN r,(C); r = 6 is IN F,(C), which only sets the flags.
template <int R> void op_in_r_c(z80_live& z) {
    uint8_t v = z80_in(z, z.bc);
    z.wz = static_cast<uint16_t>(z.bc + 1);
    if constexpr (R != 6) set8<0, R>(z, v);
    setf(z, (z.f & FC) | z80_flags.sz53p[v]);
    charge(z, 12);
}
// OUT (C),r; r = 6 sends 0.
template <int R> void op_out_c_r(z80_live& z) {
    uint8_t v = 0;
    if constexpr (R != 6) v = get8<0, R>(z);
    z80_out(z, z.bc, v);
    z.wz = static_cast<uint16_t>(z.bc + 1);
    charge(z, 12);
}
template <int P, bool ADC> void op_adc_sbc_hl(z80_live& z) {
    uint16_t v = pair<0, P>(z);
    if constexpr (ADC) adc16(z, v);
    else sbc16(z, v);
    charge(z, 15);
}
template <int P> void op_ld_nn_rr(z80_live& z) {
    uint16_t a = z80_imm16(z);
    z80_wr16(z, a, pair<0, P>(z));
    z.wz = static_cast<uint16_t>(a + 1);
    charge(z, 20);
}
template <int P> void op_ld_rr_nn(z80_live& z) {
    uint16_t a = z80_imm16(z);
    pair<0, P>(z) = z80_rd16(z, a);
    z.wz = static_cast<uint16_t>(a + 1);
    charge(z, 20);
}
void op_neg(z80_live& z) {
    uint8_t v = z.a;
    z.a = 0;
    alu<2>(z, v);
    charge(z, 8);
}
// RETN and RETI alike copy IFF2 into IFF1.
void op_retn(z80_live& z) {
    z.pc = z.wz = z80_pop_image(z);
    z.iff = (z.iff & 2) | ((z.iff >> 1) & 1);
    charge(z, 14);
}
template <int MODE> void op_im(z80_live& z) {
    z.im = MODE;
    if constexpr (MODE == 1) z.int_target = 0x0038;
    charge(z, 8);
}
void op_ld_i_a(z80_live& z) {
    z.i = z.a;
    charge(z, 9);
}
void op_ld_r_a(z80_live& z) {
    z.r = z80_r_base(z, z.a);
    charge(z, 9);
}
// LD A,I and LD A,R: P/V = IFF2, and an interrupt taken right after clears it.
template <bool R> void op_ld_a_ir(z80_live& z) {
    z.a = R ? z80_r_now(z) : z.i;
    setf(z, (z.f & FC) | z80_flags.sz53[z.a] | ((z.iff & 2) ? FPV : 0));
    z.p_at = z.m1;
    charge(z, 9);
}
template <bool LEFT> void op_rld_rrd(z80_live& z) {
    uint8_t v = z80_rd(z, z.hl);
    uint8_t m;
    if constexpr (LEFT) {
        m = static_cast<uint8_t>((v << 4) | (z.a & 0x0F));
        z.a = static_cast<uint8_t>((z.a & 0xF0) | (v >> 4));
    } else {
        m = static_cast<uint8_t>((z.a << 4) | (v >> 4));
        z.a = static_cast<uint8_t>((z.a & 0xF0) | (v & 0x0F));
    }
    z80_wr(z, z.hl, m);
    z.wz = static_cast<uint16_t>(z.hl + 1);
    setf(z, (z.f & FC) | z80_flags.sz53p[z.a]);
    charge(z, 18);
}

inline uint8_t parity(uint32_t v) { return z80_flags.sz53p[v & 0xFF] & FPV; }

// K: 0 LD, 1 CP, 2 IN, 3 OUT; DEC steps HL (and DE) down; REP repeats. A step
// that repeats takes bits 5 and 3 from the instruction's address (high
// byte), MEMPTR = that address + 1, and costs 21; the last step costs 16.
template <int K, bool DEC, bool REP> void op_block(z80_live& z) {
    constexpr int step = DEC ? -1 : 1;
    for (;;) {
        const uint16_t at = static_cast<uint16_t>(z.pc - 2);
        bool again;
        if constexpr (K == 0) {
            uint8_t v = z80_rd(z, z.hl);
            z80_wr(z, z.de, v);
            z.hl = static_cast<uint16_t>(z.hl + step);
            z.de = static_cast<uint16_t>(z.de + step);
            z.bc = static_cast<uint16_t>(z.bc - 1);
            uint32_t n = v + z.a;
            uint32_t f = (z.f & (FS | FZ | FC)) | (z.bc ? FPV : 0);
            again = REP && z.bc != 0;
            setf(z, f | (again ? hi(at) & F53 : (n & F3) | ((n << 4) & F5)));
        } else if constexpr (K == 1) {
            uint8_t v = z80_rd(z, z.hl);
            z.hl = static_cast<uint16_t>(z.hl + step);
            z.bc = static_cast<uint16_t>(z.bc - 1);
            z.wz = static_cast<uint16_t>(z.wz + step);
            uint32_t r = (z.a - v) & 0xFF;
            uint32_t h = (z.a ^ v ^ r) & FH;
            uint32_t n = r - (h >> 4);
            uint32_t f = (z.f & FC) | FN | (z80_flags.sz53[r] & (FS | FZ)) | h | (z.bc ? FPV : 0);
            again = REP && z.bc != 0 && r != 0;
            setf(z, f | (again ? hi(at) & F53 : (n & F3) | ((n << 4) & F5)));
        } else {
            uint8_t v;
            uint32_t k;
            if constexpr (K == 2) {
                v = z80_in(z, z.bc);
                z.wz = static_cast<uint16_t>(z.bc + step);
                z80_wr(z, z.hl, v);
                z.bc = static_cast<uint16_t>(z.bc - 0x100);
                z.hl = static_cast<uint16_t>(z.hl + step);
                k = v + ((z.bc + step) & 0xFF);
            } else {
                v = z80_rd(z, z.hl);
                z.bc = static_cast<uint16_t>(z.bc - 0x100);
                z80_out(z, z.bc, v);
                z.wz = static_cast<uint16_t>(z.bc + step);
                z.hl = static_cast<uint16_t>(z.hl + step);
                k = v + lo(z.hl);
            }
            const uint8_t b = hi(z.bc);
            uint32_t f = z80_flags.sz53[b] | ((v >> 6) & FN) | (k > 0xFF ? FH | FC : 0);
            uint32_t pv = parity((k & 7) ^ b);
            again = REP && b != 0;
            if (again) {
                // A repeating step: the chip's extra cycles change H and P/V.
                f = (f & ~(F53 | FH)) | (hi(at) & F53);
                if (k > 0xFF) {
                    if (v & 0x80) {
                        pv ^= parity((b - 1) & 7) ^ FPV;
                        f |= (b & 0x0F) == 0x00 ? FH : 0;
                    } else {
                        pv ^= parity((b + 1) & 7) ^ FPV;
                        f |= (b & 0x0F) == 0x0F ? FH : 0;
                    }
                } else {
                    pv ^= parity(b & 7) ^ FPV;
                }
            }
            setf(z, f | pv);
        }
        if (!again) {
            charge(z, 16);
            return;
        }
        z.wz = static_cast<uint16_t>(at + 1);
        charge(z, 21);
        if (z.remaining < 0) {
            // Out of budget with work left: resume here in the next slice.
            z.pc = at;
            return;
        }
        z.m1 += 2;   // the chip fetches the instruction again
    }
}

template <int OP> constexpr z80_routine ed_routine() {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, zf = OP & 7, p = y >> 1, q = y & 1;
    if constexpr (x == 2 && y >= 4 && zf < 4) return op_block<zf, (y & 1) != 0, (y & 2) != 0>;
    else if constexpr (x != 1) return op_ed_nop;
    else if constexpr (zf == 0) return op_in_r_c<y>;
    else if constexpr (zf == 1) return op_out_c_r<y>;
    else if constexpr (zf == 2) return op_adc_sbc_hl<p, q == 1>;
    else if constexpr (zf == 3) {
        if constexpr (q == 0) return op_ld_nn_rr<p>;
        else return op_ld_rr_nn<p>;
    } else if constexpr (zf == 4) return op_neg;
    else if constexpr (zf == 5) return op_retn;
    else if constexpr (zf == 6) {
        // 46/4E/66/6E IM 0, 56/76 IM 1, 5E/7E IM 2.
        if constexpr ((y & 3) < 2) return op_im<0>;
        else if constexpr ((y & 3) == 2) return op_im<1>;
        else return op_im<2>;
    } else if constexpr (y == 0) return op_ld_i_a;
    else if constexpr (y == 1) return op_ld_r_a;
    else if constexpr (y == 2) return op_ld_a_ir<false>;
    else if constexpr (y == 3) return op_ld_a_ir<true>;
    else if constexpr (y == 4) return op_rld_rrd<false>;
    else if constexpr (y == 5) return op_rld_rrd<true>;
    else return op_ed_nop;
}

template <std::size_t... I> constexpr std::array<z80_routine, 256> make_ed(std::index_sequence<I...>) {
    return {ed_routine<static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace z80ops

constinit const std::array<z80_routine, 256> z80_table_ed = z80ops::make_ed(std::make_index_sequence<256>{});
