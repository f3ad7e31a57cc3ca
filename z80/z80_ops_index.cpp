// The DD and FD tables: the instructions on IX and IY, their (IX+d)/(IY+d)
// forms and the IXH/IXL/IYH/IYL register forms, plus the DD CB / FD CB
// prefix. Opcodes outside the implemented set take the unimplemented exit.
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

constexpr bool index_implemented(int op) {
    auto in = [op](int lo, int hi) { return op >= lo && op <= hi; };
    return op == 0x09 || op == 0x19 || in(0x21, 0x26) || in(0x29, 0x2E) || in(0x34, 0x36) || op == 0x39 ||
           in(0x44, 0x46) || in(0x4C, 0x4E) || in(0x54, 0x56) || in(0x5C, 0x5E) || in(0x60, 0x75) ||
           op == 0x77 || in(0x7C, 0x7E) || (op >= 0x80 && op <= 0xBF && (op & 7) >= 4 && (op & 7) <= 6) ||
           op == 0xCB || op == 0xE1 || op == 0xE3 || op == 0xE5 || op == 0xE9 || op == 0xF9;
}

void op_index_unimplemented(z80_live& z) { z80_unimplemented(z, 2); }

// DD CB d op / FD CB d op: the displacement comes before the operation byte.
template <int XY> void op_index_cb(z80_live& z) {
    int8_t d = static_cast<int8_t>(z80_imm8(z));
    uint8_t op = z80_imm8(z);
    z.ea = static_cast<uint16_t>(index_pair<XY>(z) + d);
    z80_table_xycb[op](z);
}

template <int XY, int OP> constexpr z80_routine index_routine() {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, zf = OP & 7, p = y >> 1, q = y & 1;
    if constexpr (!index_implemented(OP)) return op_index_unimplemented;
    else if constexpr (OP == 0xCB) return op_index_cb<XY>;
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
