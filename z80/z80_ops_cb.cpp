// The CB table (rotates, shifts, BIT, RES, SET on registers and (HL)) and
// the table shared by the DD CB and FD CB forms on (IX+d)/(IY+d), whose
// address the prefix routine leaves in z80_live::ea.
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
            bit<y>(z, v);
            charge(z, 12);
            return;
        } else if constexpr (x == 0) v = rot<y>(z, v);
        else if constexpr (x == 2) v = static_cast<uint8_t>(v & ~(1u << y));
        else v = static_cast<uint8_t>(v | (1u << y));
        z80_wr(z, a, v);
        charge(z, 15);
    } else {
        uint8_t v = get8<0, r>(z);
        if constexpr (x == 1) bit<y>(z, v);
        else if constexpr (x == 0) set8<0, r>(z, rot<y>(z, v));
        else if constexpr (x == 2) set8<0, r>(z, static_cast<uint8_t>(v & ~(1u << y)));
        else set8<0, r>(z, static_cast<uint8_t>(v | (1u << y)));
        charge(z, 8);
    }
}

// Only the forms whose low three bits are 6 exist, and not 36.
void op_xycb_unimplemented(z80_live& z) { z80_unimplemented(z, 4); }

template <int OP> void op_xycb(z80_live& z) {
    constexpr int x = OP >> 6, y = (OP >> 3) & 7;
    uint16_t a = z.ea;
    uint8_t v = z80_rd(z, a);
    if constexpr (x == 1) {
        bit<y>(z, v);
        charge(z, 20);
        return;
    } else if constexpr (x == 0) v = rot<y>(z, v);
    else if constexpr (x == 2) v = static_cast<uint8_t>(v & ~(1u << y));
    else v = static_cast<uint8_t>(v | (1u << y));
    z80_wr(z, a, v);
    charge(z, 23);
}

template <int OP> constexpr z80_routine xycb_routine() {
    if constexpr ((OP & 7) != 6 || OP == 0x36) return op_xycb_unimplemented;
    else return op_xycb<OP>;
}

template <std::size_t... I> constexpr std::array<z80_routine, 256> make_cb(std::index_sequence<I...>) {
    return {op_cb<static_cast<int>(I)>...};
}
template <std::size_t... I> constexpr std::array<z80_routine, 256> make_xycb(std::index_sequence<I...>) {
    return {xycb_routine<static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace z80ops

constinit const std::array<z80_routine, 256> z80_table_cb = z80ops::make_cb(std::make_index_sequence<256>{});
constinit const std::array<z80_routine, 256> z80_table_xycb = z80ops::make_xycb(std::make_index_sequence<256>{});
