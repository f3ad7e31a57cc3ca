// Pieces shared by the 68000-side handlers: big-endian buffer access of one,
// two or four bytes, and the invalid-access messages of each region, one
// text per access width.
#pragma once
#include "base/report.h"
#include "m68000/cpu68k.h"
#include <bit>
#include <cstdint>
#include <cstring>

namespace mem68k_access {

// Index of an access width in the message tables: byte, word, long.
template <int N> constexpr int width = N == 1 ? 0 : N == 2 ? 1 : 2;

// Big-endian bytes at p; a byte swap of an unaligned host load on
// little-endian hosts.
template <int N> inline uint32_t load_be(const uint8_t* p) {
    if constexpr (N == 1 || std::endian::native != std::endian::little) {
        uint32_t v = 0;
        for (int i = 0; i < N; ++i) v = (v << 8) | p[i];
        return v;
    } else if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return __builtin_bswap16(v);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
    }
}

template <int N> inline void store_be(uint8_t* p, uint32_t v) {
    if constexpr (N == 1 || std::endian::native != std::endian::little) {
        for (int i = N - 1; i >= 0; --i) {
            p[i] = static_cast<uint8_t>(v);
            v >>= 8;
        }
    } else if constexpr (N == 2) {
        uint16_t w = __builtin_bswap16(static_cast<uint16_t>(v));
        std::memcpy(p, &w, 2);
    } else {
        uint32_t w = __builtin_bswap32(v);
        std::memcpy(p, &w, 4);
    }
}

struct invalid_texts {
    const char* fetch[3];
    const char* store[3];
};

// A region's six messages, "%08X [TAG] Invalid memory fetch (byte) 0x%X" and
// its siblings (store; word, long). BYTE names what a byte access was refused
// by: "memory", or the device where it answers bytes only.
#define MEM68K_INVALID_TEXTS(TAG, BYTE)                                                     \
    mem68k_access::invalid_texts {                                                          \
        {"%08X [" TAG "] Invalid " BYTE " fetch (byte) 0x%X",                               \
         "%08X [" TAG "] Invalid memory fetch (word) 0x%X",                                 \
         "%08X [" TAG "] Invalid memory fetch (long) 0x%X"},                                \
        {"%08X [" TAG "] Invalid " BYTE " store (byte) 0x%X",                               \
         "%08X [" TAG "] Invalid memory store (word) 0x%X",                                 \
         "%08X [" TAG "] Invalid memory store (long) 0x%X"},                                \
    }

// Logs the region's invalid fetch at level 1 and answers 0.
template <const invalid_texts& T, int N> uint32_t invalid_fetch(uint32_t shown) {
    log_message(1, T.fetch[width<N>], cpu68k_pc(), shown);
    return 0;
}

template <const invalid_texts& T, int N> void invalid_store(uint32_t shown) {
    log_message(1, T.store[width<N>], cpu68k_pc(), shown);
}

}  // namespace mem68k_access
