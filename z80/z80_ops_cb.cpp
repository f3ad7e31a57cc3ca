// The CB table (rotates, shifts, BIT, RES, SET on registers and (HL)) and
// the table shared by the DD CB and FD CB forms on (IX+d)/(IY+d), whose
// address the prefix routine leaves in MEMPTR.
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

template <int OP> void op_cb(z80_live& z) {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, r = OP & 7;
    if constexpr (r == 6) {
        uint16_t a = z.hl;
        uint8_t v = z80_rd(z, a);
        if constexpr (x == 1) {
            bit<y>(z, v, hi(z.wz));
            charge(z, 12);
            return;
        } else if constexpr (x == 0) v = rot<y>(z, v);
        else if constexpr (x == 2) v = static_cast<uint8_t>(v & ~(1u << y));
        else v = static_cast<uint8_t>(v | (1u << y));
        z80_wr(z, a, v);
        charge(z, 15);
    } else {
        uint8_t v = get8<0, r>(z);
        if constexpr (x == 1) bit<y>(z, v, v);
        else if constexpr (x == 0) set8<0, r>(z, rot<y>(z, v));
        else if constexpr (x == 2) set8<0, r>(z, static_cast<uint8_t>(v & ~(1u << y)));
        else set8<0, r>(z, static_cast<uint8_t>(v | (1u << y)));
        charge(z, 8);
    }
}

// Every form works on (IX+d); BIT ignores the register field, the others
// also copy their result into the register it names (H and L, not IXH/IXL).
template <int OP> void op_xycb(z80_live& z) {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, r = OP & 7;
    uint16_t a = z.wz;
    uint8_t v = z80_rd(z, a);
    if constexpr (x == 1) {
        bit<y>(z, v, hi(a));
        charge(z, 20);
        return;
    } else if constexpr (x == 0) v = rot<y>(z, v);
    else if constexpr (x == 2) v = static_cast<uint8_t>(v & ~(1u << y));
    else v = static_cast<uint8_t>(v | (1u << y));
    z80_wr(z, a, v);
    if constexpr (r != 6) set8<0, r>(z, v);
    charge(z, 23);
}

template <std::size_t... I> constexpr std::array<z80_routine, 256> make_cb(std::index_sequence<I...>) {
    return {op_cb<static_cast<int>(I)>...};
}
template <std::size_t... I> constexpr std::array<z80_routine, 256> make_xycb(std::index_sequence<I...>) {
    return {op_xycb<static_cast<int>(I)>...};
}

}  // namespace
}  // namespace z80ops

constinit const std::array<z80_routine, 256> z80_table_cb = z80ops::make_cb(std::make_index_sequence<256>{});
constinit const std::array<z80_routine, 256> z80_table_xycb = z80ops::make_xycb(std::make_index_sequence<256>{});
