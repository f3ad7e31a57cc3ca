// Work RAM's access routines for the 68000 map: 64 KB (cpu68k_ram), wherever
// the wiring repeats it. An access past the last byte of a copy goes on byte
// by byte in the next copy, or at 0 past the top of the address space (a
// long at 0xFFFFFE); a decode at the very top reads the buffer's zero
// padding for its extension words. Only the last page of each copy needs
// the _end routines, which test for that.
#pragma once
#include <cstdint>
#include "base/machine_state.h"
#include "memory/access.h"
#include "memory/mem68k.h"

namespace work_ram {
using mem68k_access::load_be;
using mem68k_access::store_be;
inline constexpr uint32_t kMask = 0xFFFF;

inline uint8_t* code(uint32_t a) { return cpu68k_ram + (a & kMask); }
// Kept out of line so that the common case stays a leaf.
template <int N> [[gnu::cold, gnu::noinline]] uint32_t fetch_bytewise(uint32_t a) {
    uint32_t v = 0;
    for (int i = 0; i < N; ++i) v = v << 8 | mem68k_fetch_byte(a + i);
    return v;
}
template <int N> [[gnu::cold, gnu::noinline]] void store_bytewise(uint32_t a, uint32_t v) {
    for (int i = 0; i < N; ++i) mem68k_store_byte(a + i, v >> (8 * (N - 1 - i)));
}
template <int N> uint32_t fetch(uint32_t a) { return load_be<N>(cpu68k_ram + (a & kMask)); }
template <int N> void store(uint32_t a, uint32_t v) { store_be<N>(cpu68k_ram + (a & kMask), v); }
template <int N> uint32_t end_fetch(uint32_t a) {
    const uint32_t o = a & kMask;
    if (o <= kMask + 1 - N) [[likely]] return load_be<N>(cpu68k_ram + o);
    return fetch_bytewise<N>(a);
}
template <int N> void end_store(uint32_t a, uint32_t v) {
    const uint32_t o = a & kMask;
    if (o <= kMask + 1 - N) [[likely]] {
        store_be<N>(cpu68k_ram + o, v);
        return;
    }
    store_bytewise<N>(a, v);
}
}  // namespace work_ram
