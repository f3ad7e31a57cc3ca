// The DD and FD tables: the instructions on IX and IY, their (IX+d)/(IY+d)
// forms, the IXH/IXL/IYH/IYL register forms and the DD CB / FD CB prefix.
// Where the prefix changes nothing the unprefixed instruction runs 4 T-states
// later; a prefix followed by another prefix is a 4 T-state step of its own.
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

// DD CB d op / FD CB d op: the displacement comes before the operation byte,
// neither of them an opcode fetch.
template <int XY> void op_index_cb(z80_live& z) {
    int8_t d = static_cast<int8_t>(z80_imm8(z));
    uint8_t op = z80_imm8(z);
    z.wz = static_cast<uint16_t>(index_pair<XY>(z) + d);
    z80_table_xycb[op](z);
}

// The unprefixed instruction after a prefix it ignores. SCF and CCF see
// through the prefix to the instruction before it.
template <int OP> void op_ignored_prefix(z80_live& z) {
    if constexpr (OP == 0x37 || OP == 0x3F) {
        if (z.q_at == z.m1 - 2) z.q_at = z.m1 - 1;
    }
    charge(z, 4);
    z80_table_base[OP](z);
}

// DD or FD followed by DD, FD: the first prefix is a step of its own, after
// which no interrupt is taken; the next one starts afresh.
void op_lone_prefix(z80_live& z) {
    --z.pc;
    --z.m1;
    if (z.q_at == z.m1 - 1) z.q_at = z.m1;
    z80_hold_interrupts(z, 4);
}

// Whether an opcode names HL, H, L or (HL), so that the prefix applies.
constexpr bool uses_hl(int op) {
    const int x = op >> 6, y = (op >> 3) & 7, zf = op & 7;
    if (op == 0x76) return false;   // HALT
    if (x == 1) return y >= 4 && y <= 6 ? true : (zf >= 4 && zf <= 6);
    if (x == 2) return zf >= 4 && zf <= 6;
    if (x == 0) {
        if (zf == 1) return (y >> 1) == 2 || (y & 1);   // LD HL,nn; ADD HL,rr
        if (zf == 2) return op == 0x22 || op == 0x2A;
        if (zf == 3) return (y >> 1) == 2;
        if (zf >= 4 && zf <= 6) return y >= 4 && y <= 6;
        return false;
    }
    return op == 0xE1 || op == 0xE3 || op == 0xE5 || op == 0xE9 || op == 0xF9;
}

template <int XY, int OP> constexpr z80_routine index_routine() {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, zf = OP & 7, p = y >> 1, q = y & 1;
    if constexpr (OP == 0xDD || OP == 0xFD) return op_lone_prefix;
    else if constexpr (OP == 0xCB) return op_index_cb<XY>;
    else if constexpr (!uses_hl(OP)) return op_ignored_prefix<OP>;
    else if constexpr (OP == 0xE1) return pop_qq<XY, 2>;
    else if constexpr (OP == 0xE3) return ex_sp_hl<XY>;
    else if constexpr (OP == 0xE5) return push_qq<XY, 2>;
    else if constexpr (OP == 0xE9) return jp_hl<XY>;
    else if constexpr (OP == 0xF9) return ld_sp_hl<XY>;
    else if constexpr (x == 1) return ld_r_r<XY, y, zf>;
    else if constexpr (x == 2) return alu_r<XY, y, zf>;
    else if constexpr (zf == 1) {
        if constexpr (q == 0) return ld_rr_nn<XY, p>;
        else return add_hl_rr<XY, p>;
    } else if constexpr (OP == 0x22) return ld_nn_hl<XY>;
    else if constexpr (OP == 0x2A) return ld_hl_nn<XY>;
    else if constexpr (zf == 3) return incdec_rr<XY, p, q == 1>;
    else if constexpr (zf == 4) return incdec_r<XY, y, false>;
    else if constexpr (zf == 5) return incdec_r<XY, y, true>;
    else return ld_r_n<XY, y>;
}

template <int XY, std::size_t... I> constexpr std::array<z80_routine, 256> make_index(std::index_sequence<I...>) {
    return {index_routine<XY, static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace z80ops

constinit const std::array<z80_routine, 256> z80_table_dd = z80ops::make_index<1>(std::make_index_sequence<256>{});
constinit const std::array<z80_routine, 256> z80_table_fd = z80ops::make_index<2>(std::make_index_sequence<256>{});
