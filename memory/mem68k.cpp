// The 68000 memory map: mem68k_regions, the seven page tables filled from it
// by mem68k_init, and the handlers of the regions that are not devices of
// their own: cartridge ROM, unmapped space, Z80 RAM, the FM chip's ports and
// work RAM (64 KB, repeated through 0xE00000-0xFFFFFF). The I/O page's
// handlers live in io.cpp, those of the Z80 bank register and control ports
// in memz80.cpp, the VDP's with the VDP.
//
// Every region is a whole number of pages, so only a long whose second word
// lies in the next page can reach two regions; where that can happen (the
// top of work RAM, unmapped space before it) the long goes on in the next
// region, as the 68000's two word accesses do.
#include "memory/mem68k.h"
#include "memory/access.h"
#include "machine/machine.h"
#include "memory/io.h"
#include "memory/memz80.h"
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "z80/cpuz80.h"
#include "sound/ym2612.h"
#include "video/vdp.h"

mem68k_tables mem68k_map;

namespace {
using namespace mem68k_access;

constexpr uint32_t kZ80Base = 0xA00000;
constexpr uint32_t kYamBase = 0xA04000;
constexpr uint32_t kRamMask = 0xFFFF;
constexpr uint32_t kPageMask = 0xFFF;

constexpr invalid_texts kMem = MEM68K_INVALID_TEXTS("MEM", "memory");
constexpr invalid_texts kRom = MEM68K_INVALID_TEXTS("ROM", "memory");
// The FM ports' byte refusals name the chip; word and long ones name memory.
constexpr invalid_texts kYam = MEM68K_INVALID_TEXTS("YAM", "YAM");

// Stands in for the image before one is loaded, so that code_ptr never
// hands the decoder a null pointer.
uint8_t no_image[16];
uint8_t* image_start() { return cartridge_image != nullptr ? cartridge_image : no_image; }

// Unmapped space.
uint8_t* default_code(uint32_t a) {
    log_message(1, "%08X [MEM] Invalid memory access 0x%X", cpu68k_regs_state.pc, a);
    return image_start();
}
template <int N> uint32_t default_fetch(uint32_t a);
template <int N> void default_store(uint32_t a, uint32_t v);
// A long at the end of an unmapped page whose next page is mapped (work RAM
// after 0xDFFFFE): its second word is there.
bool long_reaches_next_region(uint32_t a) {
    return (a & kPageMask) == kPageMask - 1 && mem68k_map.fetch_word[mem68k_page(a + 2)] != &default_fetch<2>;
}
template <int N> uint32_t default_fetch(uint32_t a) {
    if (N == 4 && long_reaches_next_region(a)) return invalid_fetch<kMem, 2>(a) << 16 | mem68k_fetch_word(a + 2);
    return invalid_fetch<kMem, N>(a);
}
template <int N> void default_store(uint32_t a, uint32_t v) {
    if (N == 4 && long_reaches_next_region(a)) {
        invalid_store<kMem, 2>(a);
        mem68k_store_word(a + 2, v & 0xFFFF);
        return;
    }
    invalid_store<kMem, N>(a);
}

// Cartridge ROM. Only the first byte's address is compared with the length:
// the image buffer's zero padding covers the rest of a word or long.
uint8_t* rom_code(uint32_t a) {
    if (a < cartridge_size) return cartridge_image + a;
    log_message(1, "%08X [MEM] Invalid memory access to ROM 0x%X", cpu68k_regs_state.pc, a);
    return image_start();
}
template <int N> uint32_t rom_fetch(uint32_t a) {
    if (a < cartridge_size) return load_be<N>(cartridge_image + a);
    return invalid_fetch<kRom, N>(a);
}
template <int N> void rom_store(uint32_t a, uint32_t) { invalid_store<kRom, N>(a); }

// Z80 RAM, 8 KB at the start of the Z80's memory image, whatever the Z80's
// bus state. The Z80's bus is 8 bits wide: a word reads the byte at its even
// address in both halves and writes only its high byte there; a long is two
// words (the second wraps within the 8 KB).
template <int N> uint32_t z80_area_fetch(uint32_t a) {
    const uint32_t o = (a - kZ80Base) & 0x1FFE;
    if constexpr (N == 1) return z80_ram[(a - kZ80Base) & 0x1FFF];
    else if constexpr (N == 2) return z80_ram[o] * 0x0101u;
    else return z80_ram[o] * 0x01010000u | z80_ram[(o + 2) & 0x1FFE] * 0x0101u;
}
template <int N> void z80_area_store(uint32_t a, uint32_t v) {
    const uint32_t o = (a - kZ80Base) & 0x1FFE;
    if constexpr (N == 1) z80_ram[(a - kZ80Base) & 0x1FFF] = static_cast<uint8_t>(v);
    else if constexpr (N == 2) z80_ram[o] = static_cast<uint8_t>(v >> 8);
    else {
        z80_ram[o] = static_cast<uint8_t>(v >> 24);
        z80_ram[(o + 2) & 0x1FFE] = static_cast<uint8_t>(v >> 8);
    }
}

// FM chip ports: byte accesses at offsets 0-3 reach chip 0 (the offset's low
// bits pick the address or data port of either bank); words and longs are refused.
uint32_t yam_fetch_byte(uint32_t a) {
    uint32_t o = a - kYamBase;
    if (o < 4) return static_cast<uint32_t>(ym2612_read(0, static_cast<int>(o)));
    return invalid_fetch<kYam, 1>(o);
}
template <int N> uint32_t yam_fetch(uint32_t a) { return invalid_fetch<kYam, N>(a - kYamBase); }
void yam_store_byte(uint32_t a, uint32_t v) {
    uint32_t o = a - kYamBase;
    if (o < 4) {
        ym2612_write(0, static_cast<int>(o), static_cast<int>(v & 0xFF));
        return;
    }
    invalid_store<kYam, 1>(o);
}
template <int N> void yam_store(uint32_t a, uint32_t) { invalid_store<kYam, N>(a - kYamBase); }

// Work RAM and its mirrors. An access past the last byte of a copy goes on
// byte by byte in the next copy, or at 0 past the top of the address space
// (a long at 0xFFFFFE); a decode at the very top reads the buffer's zero
// padding for its extension words.
uint8_t* ram_code(uint32_t a) { return cpu68k_ram + (a & kRamMask); }
// Kept out of line so that the common case stays a leaf.
template <int N> [[gnu::cold, gnu::noinline]] uint32_t fetch_bytewise(uint32_t a) {
    uint32_t v = 0;
    for (int i = 0; i < N; ++i) v = v << 8 | mem68k_fetch_byte(a + i);
    return v;
}
template <int N> [[gnu::cold, gnu::noinline]] void store_bytewise(uint32_t a, uint32_t v) {
    for (int i = 0; i < N; ++i) mem68k_store_byte(a + i, v >> (8 * (N - 1 - i)));
}
template <int N> uint32_t ram_fetch(uint32_t a) { return load_be<N>(cpu68k_ram + (a & kRamMask)); }
template <int N> void ram_store(uint32_t a, uint32_t v) { store_be<N>(cpu68k_ram + (a & kRamMask), v); }
// The last page of each copy, where a word or long may run past its end.
template <int N> uint32_t ram_end_fetch(uint32_t a) {
    const uint32_t o = a & kRamMask;
    if (o <= kRamMask + 1 - N) [[likely]] return load_be<N>(cpu68k_ram + o);
    return fetch_bytewise<N>(a);
}
template <int N> void ram_end_store(uint32_t a, uint32_t v) {
    const uint32_t o = a & kRamMask;
    if (o <= kRamMask + 1 - N) [[likely]] {
        store_be<N>(cpu68k_ram + o, v);
        return;
    }
    store_bytewise<N>(a, v);
}
constexpr mem68k_region kRamCopyEnd = {0,           0,           ram_code,       ram_fetch<1>,   ram_end_fetch<2>,
                                       ram_end_fetch<4>, ram_store<1>, ram_end_store<2>, ram_end_store<4>};
constexpr uint32_t kRamFirstPage = 0xE00, kPagesPerCopy = 0x10;
}  // namespace

// Rows applied in order, later rows overwriting earlier ones; the all-zero row ends the table.
const mem68k_region mem68k_regions[] = {
    {0x000, 0x400, rom_code, rom_fetch<1>, rom_fetch<2>, rom_fetch<4>, rom_store<1>, rom_store<2>, rom_store<4>},
    {0x400, 0x1000, default_code, default_fetch<1>, default_fetch<2>, default_fetch<4>, default_store<1>,
     default_store<2>, default_store<4>},
    {0xA00, 0xA02, default_code, z80_area_fetch<1>, z80_area_fetch<2>, z80_area_fetch<4>, z80_area_store<1>,
     z80_area_store<2>, z80_area_store<4>},
    {0xA04, 0xA05, default_code, yam_fetch_byte, yam_fetch<2>, yam_fetch<4>, yam_store_byte, yam_store<2>,
     yam_store<4>},
    {0xA06, 0xA07, default_code, mem68k_bank_fetch_byte, mem68k_bank_fetch_word, mem68k_bank_fetch_long,
     mem68k_bank_store_byte, mem68k_bank_store_word, mem68k_bank_store_long},
    {0xA10, 0xA11, default_code, io_fetch_byte, io_fetch_word, io_fetch_long, io_store_byte, io_store_word,
     io_store_long},
    {0xA11, 0xA12, default_code, mem68k_ctrl_fetch_byte, mem68k_ctrl_fetch_word, mem68k_ctrl_fetch_long,
     mem68k_ctrl_store_byte, mem68k_ctrl_store_word, mem68k_ctrl_store_long},
    {0xA13, 0xA14, default_code, sram_reg_fetch_byte, sram_reg_fetch_word, sram_reg_fetch_long,
     sram_reg_store_byte, sram_reg_store_word, sram_reg_store_long},
    {0xC00, 0xC01, default_code, vdp_fetch_byte, vdp_fetch_word, vdp_fetch_long, vdp_store_byte, vdp_store_word,
     vdp_store_long},
    {0xE00, 0x1000, ram_code, ram_fetch<1>, ram_fetch<2>, ram_fetch<4>, ram_store<1>, ram_store<2>, ram_store<4>},
    {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

void mem68k_install(const mem68k_region& r) {
    for (uint32_t page = r.first_page; page < r.end_page && page < 4096; ++page) {
        mem68k_map.code_ptr[page] = r.code_ptr;
        mem68k_map.fetch_byte[page] = r.fetch_byte;
        mem68k_map.fetch_word[page] = r.fetch_word;
        mem68k_map.fetch_long[page] = r.fetch_long;
        mem68k_map.store_byte[page] = r.store_byte;
        mem68k_map.store_word[page] = r.store_word;
        mem68k_map.store_long[page] = r.store_long;
    }
}

int mem68k_init() {
    for (const mem68k_region* r = mem68k_regions; r->first_page != 0 || r->end_page != 0; ++r)
        mem68k_install(*r);
    // Only the last page of each copy of work RAM pays for the test of an
    // access that runs past the copy's end.
    for (uint32_t page = kRamFirstPage + kPagesPerCopy - 1; page < 0x1000; page += kPagesPerCopy) {
        mem68k_region end = kRamCopyEnd;
        end.first_page = static_cast<uint16_t>(page);
        end.end_page = static_cast<uint16_t>(page + 1);
        mem68k_install(end);
    }
    return 0;
}
