// Battery RAM: the header's declaration, the handlers over its pages, and
// the 0xA130F1 register (see sram.h); the page's bank registers are the
// mapper's (cartridge.h).
//
// Pages the range covers get handlers that answer for the range and hand
// every other address to the page's previous handler, so ROM and unmapped
// space around the RAM behave as before, and no other page pays anything.
// Code is never decoded from the RAM: the code pointers stay the ROM's.
#include "cartridge/sram.h"
#include "cartridge/cartridge.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "memory/access.h"
#include "memory/mem68k.h"
#include <cstring>

sram_layout_t sram_layout;
uint32_t sram_writes = 0;

namespace {
using namespace mem68k_access;

constexpr uint32_t kCartridgeArea = 0x400000;   // ROM window; the RAM must lie inside it
constexpr uint32_t kRegBase = 0xA13000;
constexpr uint32_t kRegAddress = 0xA130F1;
constexpr uint32_t kOpenBus = 0xFF;              // lanes the RAM is not wired to

constexpr invalid_texts kMem = MEM68K_INVALID_TEXTS("MEM", "memory");

// What the RAM's pages held before: every access outside the range goes there.
struct saved_page {
    mem68k_fetch_fn fetch[3];
    mem68k_store_fn store[3];
};
saved_page saved[kCartridgeArea >> 12];
uint32_t installed_first = 0, installed_end = 0;   // pages carrying our handlers

bool in_range(uint32_t a) { return a >= sram_layout.first && a <= sram_layout.last; }

bool ram_in() { return !sram_layout.switched || (machine.cart.sram_reg & 1); }

bool writable() { return !sram_layout.switched || !(machine.cart.sram_reg & 2); }

// Index of the RAM byte at a, or -1 for a lane the RAM is not wired to.
int32_t byte_index(uint32_t a) {
    const uint32_t o = a - sram_layout.first;
    switch (sram_layout.lanes) {
    case SRAM_BOTH: return static_cast<int32_t>(o);
    case SRAM_ODD: return (a & 1) ? static_cast<int32_t>(o >> 1) : -1;
    case SRAM_EVEN: return (a & 1) ? -1 : static_cast<int32_t>(o >> 1);
    default: return -1;
    }
}

uint32_t read_byte(uint32_t a) {
    const int32_t i = byte_index(a);
    return i < 0 ? kOpenBus : machine.cart.sram[i];
}

void write_byte(uint32_t a, uint32_t v) {
    const int32_t i = byte_index(a);
    if (i < 0) return;
    // Only a change counts: a game rewriting the same bytes has nothing new to keep.
    if (machine.cart.sram[i] == static_cast<uint8_t>(v)) return;
    machine.cart.sram[i] = static_cast<uint8_t>(v);
    ++sram_writes;
}

template <int N> uint32_t ram_fetch(uint32_t a) {
    if (ram_in() && in_range(a) && in_range(a + N - 1)) {
        uint32_t v = 0;
        for (uint32_t k = 0; k < N; ++k) v = v << 8 | read_byte(a + k);
        return v;
    }
    if (!ram_in() || (!in_range(a) && !in_range(a + N - 1)))
        return saved[a >> 12].fetch[width<N>](a);
    // Straddles an end of the range: byte by byte, each from its own side.
    uint32_t v = 0;
    for (uint32_t k = 0; k < N; ++k) {
        const uint32_t b = (a + k) & 0xFFFFFF;
        v = v << 8 | (in_range(b) ? read_byte(b) : (mem68k_fetch_byte(b) & 0xFF));
    }
    return v;
}

template <int N> void ram_store(uint32_t a, uint32_t v) {
    if (!ram_in() || (!in_range(a) && !in_range(a + N - 1))) {
        saved[a >> 12].store[width<N>](a, v);
        return;
    }
    for (uint32_t k = 0; k < N; ++k) {
        const uint32_t b = (a + k) & 0xFFFFFF;
        const uint32_t byte = (v >> (8 * (N - 1 - k))) & 0xFF;
        if (!in_range(b)) mem68k_store_byte(b, byte);
        else if (writable()) write_byte(b, byte);
    }
}

// Pages someone else has filled since (a test's own memory) are left alone.
void uninstall() {
    for (uint32_t page = installed_first; page < installed_end; ++page) {
        if (mem68k_map.fetch_byte[page] != ram_fetch<1>) continue;
        mem68k_map.fetch_byte[page] = saved[page].fetch[0];
        mem68k_map.fetch_word[page] = saved[page].fetch[1];
        mem68k_map.fetch_long[page] = saved[page].fetch[2];
        mem68k_map.store_byte[page] = saved[page].store[0];
        mem68k_map.store_word[page] = saved[page].store[1];
        mem68k_map.store_long[page] = saved[page].store[2];
    }
    installed_first = installed_end = 0;
}

void install() {
    installed_first = sram_layout.first >> 12;
    installed_end = (sram_layout.last >> 12) + 1;
    for (uint32_t page = installed_first; page < installed_end; ++page) {
        saved[page] = {{mem68k_map.fetch_byte[page], mem68k_map.fetch_word[page], mem68k_map.fetch_long[page]},
                       {mem68k_map.store_byte[page], mem68k_map.store_word[page], mem68k_map.store_long[page]}};
        mem68k_map.fetch_byte[page] = ram_fetch<1>;
        mem68k_map.fetch_word[page] = ram_fetch<2>;
        mem68k_map.fetch_long[page] = ram_fetch<4>;
        mem68k_map.store_byte[page] = ram_store<1>;
        mem68k_map.store_word[page] = ram_store<2>;
        mem68k_map.store_long[page] = ram_store<4>;
    }
}

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
}  // namespace

sram_layout_t sram_parse_header(const uint8_t* image, uint32_t image_size, const char** why) {
    sram_layout_t l{};
    const char* reason = "";
    if (why != nullptr) *why = reason;
    if (image == nullptr || image_size < 0x1BC || image[0x1B0] != 'R' || image[0x1B1] != 'A') return l;
    const uint8_t type = image[0x1B2];
    if (image[0x1B3] == 0x40) return l;   // a serial EEPROM (eeprom.h), not RAM
    uint32_t start = be32(image + 0x1B4), end = be32(image + 0x1B8);
    if (start > end || start >= kCartridgeArea) {
        if (why != nullptr) *why = "a range outside the cartridge area";
        return l;
    }
    if (end >= kCartridgeArea) {
        end = kCartridgeArea - 1;
        reason = "a range cut at the end of the cartridge area";
    }
    switch (type & 0x18) {
    case 0x18: l.lanes = SRAM_ODD; break;
    case 0x10: l.lanes = SRAM_EVEN; break;
    default: l.lanes = SRAM_BOTH; break;   // 00, and 01 which no cartridge uses
    }
    l.first = start & ~1u;
    l.last = end | 1u;
    uint32_t span = l.last - l.first + 1;
    const uint32_t most = l.lanes == SRAM_BOTH ? kSramMax : 2 * kSramMax;
    if (span > most) {
        span = most;
        l.last = l.first + span - 1;
        reason = "a range cut to 64 KB of RAM";
    }
    l.size = l.lanes == SRAM_BOTH ? span : span / 2;
    l.battery = (type & 0x40) ? 1 : 0;
    l.switched = l.first < image_size ? 1 : 0;
    if (why != nullptr) *why = reason;
    return l;
}

void sram_detach() {
    uninstall();
    sram_layout = sram_layout_t{};
}

void sram_attach(const sram_layout_t& layout) {
    uninstall();
    sram_layout = layout;
    std::memset(machine.cart.sram, 0, sizeof machine.cart.sram);
    machine.cart.sram_reg = 0;
    if (sram_layout.size == 0 || sram_layout.lanes == SRAM_NONE) return;
    log_message(3, "[SRAM] %u bytes at 0x%06X-0x%06X%s", sram_layout.size, sram_layout.first, sram_layout.last,
                sram_layout.switched ? ", switched by 0xA130F1" : "");
    install();
}

void sram_reset() { machine.cart.sram_reg = 0; }

uint32_t sram_reg_fetch_byte(uint32_t a) { return invalid_fetch<kMem, 1>(a); }
uint32_t sram_reg_fetch_word(uint32_t a) { return invalid_fetch<kMem, 2>(a); }
uint32_t sram_reg_fetch_long(uint32_t a) { return invalid_fetch<kMem, 4>(a); }

void sram_reg_store_byte(uint32_t a, uint32_t v) {
    if (a == kRegAddress) {
        machine.cart.sram_reg = static_cast<uint8_t>(v & 3);
        return;
    }
    if (cartridge_bank_store(a, v)) return;
    invalid_store<kMem, 1>(a);
}

void sram_reg_store_word(uint32_t a, uint32_t v) {
    if (a >= kRegBase + 0xF0 && a <= kRegBase + 0xFE) {
        sram_reg_store_byte(a + 1, v & 0xFF);
        return;
    }
    invalid_store<kMem, 2>(a);
}

void sram_reg_store_long(uint32_t a, uint32_t v) {
    if (a >= kRegBase + 0xF0 && a <= kRegBase + 0xFC) {
        sram_reg_store_word(a, v >> 16);
        sram_reg_store_word(a + 2, v & 0xFFFF);
        return;
    }
    invalid_store<kMem, 4>(a);
}
