// A flat 16 MB test memory installed in every page of mem68k_map (the real
// map is saved and put back), for the 68000 module's tests.
#pragma once
#include "memory/mem68k.h"
#include <cstdint>
#include <cstring>
#include <memory>

namespace flat_memory {
inline constexpr uint32_t kBytes = 0x1000000;
inline uint8_t* bytes() {
    static std::unique_ptr<uint8_t[]> mem(new uint8_t[kBytes + 16]());  // padding read by a decode at the top
    return mem.get();
}
inline uint8_t* code(uint32_t a) { return bytes() + (a & 0xFFFFFF); }
inline uint32_t fetch_byte(uint32_t a) { return bytes()[a & 0xFFFFFF]; }
inline uint32_t fetch_word(uint32_t a) { return (fetch_byte(a) << 8) | fetch_byte(a + 1); }
inline uint32_t fetch_long(uint32_t a) { return (fetch_word(a) << 16) | fetch_word(a + 2); }
inline void store_byte(uint32_t a, uint32_t v) { bytes()[a & 0xFFFFFF] = static_cast<uint8_t>(v); }
inline void store_word(uint32_t a, uint32_t v) { store_byte(a, v >> 8); store_byte(a + 1, v); }
inline void store_long(uint32_t a, uint32_t v) { store_word(a, v >> 16); store_word(a + 2, v); }

// Writes big-endian words from address a on.
inline void put_words(uint32_t a, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) { store_word(a, w); a += 2; }
}

// Installs the flat memory for the life of the object and clears it.
struct scope {
    mem68k_tables saved;
    scope() {
        std::memcpy(&saved, &mem68k_map, sizeof saved);
        std::memset(bytes(), 0, kBytes + 16);
        mem68k_install(mem68k_region{0, 4096, code, fetch_byte, fetch_word, fetch_long, store_byte, store_word, store_long});
    }
    ~scope() { std::memcpy(&mem68k_map, &saved, sizeof saved); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;
};
}  // namespace flat_memory
