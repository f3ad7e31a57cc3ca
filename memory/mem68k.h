// The 68000's 24-bit address space as a mechanism: seven tables of 4096
// access routines, one entry per 4 KB page, and the calls through which a
// region's routines are installed over its pages. Which device answers
// where is the machine's wiring (machine/map.h: mem68k_regions,
// mem68k_init).
#pragma once
#include <cstdint>

using mem68k_code_fn = uint8_t* (*)(uint32_t address);
using mem68k_fetch_fn = uint32_t (*)(uint32_t address);
using mem68k_store_fn = void (*)(uint32_t address, uint32_t value);

struct mem68k_tables {
    mem68k_code_fn code_ptr[4096];
    mem68k_fetch_fn fetch_byte[4096];
    mem68k_fetch_fn fetch_word[4096];
    mem68k_fetch_fn fetch_long[4096];
    mem68k_store_fn store_byte[4096];
    mem68k_store_fn store_word[4096];
    mem68k_store_fn store_long[4096];
};
extern mem68k_tables mem68k_map;

struct mem68k_region {
    uint16_t first_page;
    uint16_t end_page;
    mem68k_code_fn code_ptr;
    mem68k_fetch_fn fetch_byte, fetch_word, fetch_long;
    mem68k_store_fn store_byte, store_word, store_long;
};

// Stores a region's seven routines into its pages (tests install their own
// flat memories the same way, over pages 0 to 4096).
void mem68k_install(const mem68k_region& region);

// The access convention: mask to 24 bits, page from bits 12-23.
inline uint32_t mem68k_page(uint32_t address) { return (address & 0xFFFFFF) >> 12; }
inline uint8_t* mem68k_code(uint32_t a) { a &= 0xFFFFFF; return mem68k_map.code_ptr[a >> 12](a); }
inline uint32_t mem68k_fetch_byte(uint32_t a) { a &= 0xFFFFFF; return mem68k_map.fetch_byte[a >> 12](a); }
inline uint32_t mem68k_fetch_word(uint32_t a) { a &= 0xFFFFFF; return mem68k_map.fetch_word[a >> 12](a); }
inline uint32_t mem68k_fetch_long(uint32_t a) { a &= 0xFFFFFF; return mem68k_map.fetch_long[a >> 12](a); }
inline void mem68k_store_byte(uint32_t a, uint32_t v) { a &= 0xFFFFFF; mem68k_map.store_byte[a >> 12](a, v); }
inline void mem68k_store_word(uint32_t a, uint32_t v) { a &= 0xFFFFFF; mem68k_map.store_word[a >> 12](a, v); }
inline void mem68k_store_long(uint32_t a, uint32_t v) { a &= 0xFFFFFF; mem68k_map.store_long[a >> 12](a, v); }
