// The ED table: port I/O on (C), 16-bit ADC/SBC and loads, NEG, RETN/RETI,
// interrupt modes, the I and R registers, RLD/RRD and the block
// instructions, which repeat inside one dispatch until done or until the
// slice budget runs out (then pc winds back so the next slice resumes).
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

constexpr bool ed_implemented(int op) {
    auto in = [op](int lo, int hi) { return op >= lo && op <= hi; };
    return in(0x40, 0x4B) || op == 0x4D || op == 0x4F || in(0x50, 0x53) || in(0x56, 0x5B) || op == 0x5E ||
           op == 0x5F || in(0x60, 0x63) || in(0x67, 0x6A) || op == 0x6F || op == 0x72 || op == 0x73 ||
           in(0x78, 0x7B) || in(0xA0, 0xA3) || in(0xA8, 0xAB) || in(0xB0, 0xB3) || in(0xB8, 0xBB);
}

void op_ed_unimplemented(z80_live& z) { z80_unimplemented(z, 2); }

template <int R> void op_in_r_c(z80_live& z) {
    uint8_t v = z80_in(z, lo(z.bc));
    set8<0, R>(z, v);
    z.f = static_cast<uint8_t>((z.f & (FC | F5 | F3)) | z80_flags.szp[v]);
    charge(z, 12);
}
template <int R> void op_out_c_r(z80_live& z) {
    z80_out(z, lo(z.bc), get8<0, R>(z));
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
    charge(z, 20);
}
template <int P> void op_ld_rr_nn(z80_live& z) {
    uint16_t a = z80_imm16(z);
    pair<0, P>(z) = z80_rd16(z, a);
    charge(z, 20);
}
void op_neg(z80_live& z) {
    uint8_t v = z.a;
    z.a = 0;
    alu<2>(z, v);
    charge(z, 8);
}
void op_retn(z80_live& z) {
    z.pc = z80_pop_image(z);
    z.iff = (z.iff & 2) | ((z.iff >> 1) & 1);
    charge(z, 14);
}
void op_reti(z80_live& z) {
    z.pc = z80_pop_image(z);
    charge(z, 14);
}
template <int MODE> void op_im(z80_live& z) {
    z.im = MODE;
    if constexpr (MODE == 1) z.int_target = 0x0038;
    charge(z, 8);
}
void op_ld_i_a(z80_live& z) { z.i = z.a; charge(z, 9); }
void op_ld_r_a(z80_live& z) { z.r = z.a; charge(z, 9); }
void op_ld_a_i(z80_live& z) {
    z.a = z.i;
    z.f = static_cast<uint8_t>((z.f & (FC | F5 | F3)) | z80_flags.sz[z.a] | ((z.iff & 2) ? FPV : 0));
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
    z.f = static_cast<uint8_t>((z.f & (FC | F5 | F3)) | z80_flags.szp[z.a]);
    charge(z, 18);
}

// K: 0 LD, 1 CP, 2 IN, 3 OUT; DEC steps HL (and DE) down; REP repeats.
template <int K, bool DEC, bool REP> void op_block(z80_live& z) {
    constexpr int step = DEC ? -1 : 1;
    for (;;) {
        if constexpr (K == 0) {
            uint8_t v = z80_rd(z, z.hl);
            z80_wr(z, z.de, v);
            z.hl = static_cast<uint16_t>(z.hl + step);
            z.de = static_cast<uint16_t>(z.de + step);
            z.bc = static_cast<uint16_t>(z.bc - 1);
            z.f = static_cast<uint8_t>((z.f & (FS | FZ | F5 | F3 | FC)) | (z.bc ? FPV : 0));
            charge(z, 16);
            if (!REP || z.bc == 0) return;
        } else if constexpr (K == 1) {
            uint8_t v = z80_rd(z, z.hl);
            z.hl = static_cast<uint16_t>(z.hl + step);
            z.bc = static_cast<uint16_t>(z.bc - 1);
            uint32_t r = static_cast<uint32_t>(z.a) - v;
            z.f = static_cast<uint8_t>((z.f & FC) | z80_flags.sz[r & 0xFF] | ((z.a ^ v ^ r) & FH) |
                                       (z.bc ? FPV : 0) | FN);
            if (!REP || z.bc == 0 || (r & 0xFF) == 0) { charge(z, 16); return; }
            charge(z, 21);
        } else {
            if constexpr (K == 2) {
                uint8_t v = z80_in(z, lo(z.bc));
                z80_wr(z, z.hl, v);
                z.bc = static_cast<uint16_t>(z.bc - 0x100);
            } else {
                uint8_t v = z80_rd(z, z.hl);
                z.bc = static_cast<uint16_t>(z.bc - 0x100);
                z80_out(z, lo(z.bc), v);
            }
            z.hl = static_cast<uint16_t>(z.hl + step);
            bool done = (z.bc >> 8) == 0;
            if (!REP || done) {
                z.f = static_cast<uint8_t>((z.f & ~(FZ | FN)) | (done ? FZ : 0) | FN);
                charge(z, 16);
                return;
            }
            charge(z, 21);
        }
        if (z.remaining < 0) {
            // Out of budget with work left: resume here in the next slice.
            z.pc = static_cast<uint16_t>(z.pc - 2);
            return;
        }
    }
}

template <int OP> constexpr z80_routine ed_routine() {
    constexpr int y = (OP >> 3) & 7, zf = OP & 7, p = y >> 1, q = y & 1;
    if constexpr (!ed_implemented(OP)) return op_ed_unimplemented;
    else if constexpr (OP >= 0xA0) return op_block<OP & 3, (OP & 8) != 0, (OP & 0x10) != 0>;
    else if constexpr (zf == 0) return op_in_r_c<y>;
    else if constexpr (zf == 1) return op_out_c_r<y>;
    else if constexpr (zf == 2) return op_adc_sbc_hl<p, q == 1>;
    else if constexpr (zf == 3) {
        if constexpr (q == 0) return op_ld_nn_rr<p>;
        else return op_ld_rr_nn<p>;
    } else if constexpr (OP == 0x44) return op_neg;
    else if constexpr (OP == 0x45) return op_retn;
    else if constexpr (OP == 0x4D) return op_reti;
    else if constexpr (OP == 0x46) return op_im<0>;
    else if constexpr (OP == 0x56) return op_im<1>;
    else if constexpr (OP == 0x5E) return op_im<2>;
    else if constexpr (OP == 0x47) return op_ld_i_a;
    else if constexpr (OP == 0x4F) return op_ld_r_a;
    else if constexpr (OP == 0x57) return op_ld_a_i;
    else if constexpr (OP == 0x5F) return z80_op_ld_a_r;
    else if constexpr (OP == 0x67) return op_rld_rrd<false>;
    else return op_rld_rrd<true>;
}

template <std::size_t... I> constexpr std::array<z80_routine, 256> make_ed(std::index_sequence<I...>) {
    return {ed_routine<static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace z80ops

constinit const std::array<z80_routine, 256> z80_table_ed = z80ops::make_ed(std::make_index_sequence<256>{});
