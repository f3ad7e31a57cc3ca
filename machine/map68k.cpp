// The 68000's map as the console wires it: mem68k_regions, filled into the
// page tables by mem68k_init, and the routines of the places that belong to
// no device of their own: unmapped space, and the Z80's side of the bus (Z80
// RAM, the FM chip's ports, the bank register and the Z80's control lines),
// which the 68000 reaches through the bus arbiter. The devices' own routines
// live with them: cartridge ROM and battery RAM (cartridge/), work RAM
// (memory/work_ram.h), the I/O page (io/), the VDP's ports (video/).
//
// Every region is a whole number of pages, so only a long whose second word
// lies in the next page can reach two regions; where that can happen (the
// top of work RAM, unmapped space before it) the long goes on in the next
// region, as the 68000's two word accesses do.
#include "machine/map.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "io/io.h"
#include "m68000/cpu68k.h"
#include "memory/access.h"
#include "memory/work_ram.h"
#include "sound/ym2612.h"
#include "video/vdp.h"
#include "z80/cpuz80.h"

namespace {
using namespace mem68k_access;

constexpr uint32_t kZ80Base = 0xA00000;
constexpr uint32_t kYamBase = 0xA04000;
constexpr uint32_t kBankBase = 0xA06000;
constexpr uint32_t kCtrlBase = 0xA11000;
constexpr uint32_t kPageMask = 0xFFF;

constexpr invalid_texts kMem = MEM68K_INVALID_TEXTS("MEM", "memory");
// The FM ports' byte refusals name the chip; word and long ones name memory.
constexpr invalid_texts kYam = MEM68K_INVALID_TEXTS("YAM", "YAM");
constexpr invalid_texts kBankTexts = MEM68K_INVALID_TEXTS("BANK", "memory");
constexpr invalid_texts kCtrlTexts = MEM68K_INVALID_TEXTS("CTRL", "memory");

// Unmapped space. Code there decodes with the image's first bytes as its
// extension words: the decoder is never handed a null pointer.
uint8_t* default_code(uint32_t a) {
    log_message(1, "%08X [MEM] Invalid memory access 0x%X", cpu68k_pc(), a);
    return cartridge_image_start();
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

// Every 68000 access to the Z80's side goes through the bus arbiter and
// waits on the Z80's bus.
constexpr uint32_t kZ80AreaWait = 1;
inline void z80_area_wait(int accesses) { cpu68k_clocks += kZ80AreaWait * static_cast<uint32_t>(accesses); }

// Z80 RAM, 8 KB at the start of the Z80's memory image, twice in the 16 KB
// from 0xA00000. Reads answer whatever the Z80's bus state; a write reaches
// the RAM only while the Z80 is stopped or held in reset. The Z80's bus is
// 8 bits wide: a word reads the byte at its even address in both halves and
// writes only its high byte there; a long is two words (the second wraps
// within the 8 KB).
template <int N> uint32_t z80_area_fetch(uint32_t a) {
    z80_area_wait(N == 4 ? 2 : 1);
    const uint32_t o = (a - kZ80Base) & 0x1FFE;
    if constexpr (N == 1) return z80_ram[(a - kZ80Base) & 0x1FFF];
    else if constexpr (N == 2) return z80_ram[o] * 0x0101u;
    else return z80_ram[o] * 0x01010000u | z80_ram[(o + 2) & 0x1FFE] * 0x0101u;
}
template <int N> void z80_area_store(uint32_t a, uint32_t v) {
    z80_area_wait(N == 4 ? 2 : 1);
    if (z80_running && !z80_reset_held) {   // the running Z80 owns its bus: the write is lost
        log_message(5, "%08X Z80 RAM store without the Z80's bus 0x%X", cpu68k_pc(), a);
        return;
    }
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
    z80_area_wait(1);
    uint32_t o = a - kYamBase;
    if (o < 4) return static_cast<uint32_t>(ym2612_read(0, static_cast<int>(o)));
    return invalid_fetch<kYam, 1>(o);
}
template <int N> uint32_t yam_fetch(uint32_t a) { return invalid_fetch<kYam, N>(a - kYamBase); }
void yam_store_byte(uint32_t a, uint32_t v) {
    z80_area_wait(1);
    uint32_t o = a - kYamBase;
    if (o < 4) {
        ym2612_write(0, static_cast<int>(o), static_cast<int>(v & 0xFF));
        return;
    }
    invalid_store<kYam, 1>(o);
}
template <int N> void yam_store(uint32_t a, uint32_t) { invalid_store<kYam, N>(a - kYamBase); }

void bus_line(bool request) {
    if (request) {
        cpuz80_bus_request();
        log_message(5, "%08X Z80 stopped", cpu68k_pc());
    } else {
        cpuz80_bus_release();
        log_message(5, "%08X Z80 started", cpu68k_pc());
    }
}

// Asserting reset also resets FM chip 0.
void reset_line(bool release) {
    if (release) {
        cpuz80_reset_release();
        log_message(5, "%08X Z80 un-reset", cpu68k_pc());
    } else {
        cpuz80_reset_assert();
        ym2612_reset(0);
        log_message(5, "%08X Z80 reset", cpu68k_pc());
    }
}

constexpr mem68k_region kRamCopyEnd = {0,
                                       0,
                                       work_ram::code,
                                       work_ram::fetch<1>,
                                       work_ram::end_fetch<2>,
                                       work_ram::end_fetch<4>,
                                       work_ram::store<1>,
                                       work_ram::end_store<2>,
                                       work_ram::end_store<4>};
constexpr uint32_t kRamFirstPage = 0xE00, kPagesPerCopy = 0x10;
}  // namespace

// Fetch messages give the full address; store messages the offset.
uint32_t mem68k_bank_fetch_byte(uint32_t a) { return invalid_fetch<kBankTexts, 1>(a); }
uint32_t mem68k_bank_fetch_word(uint32_t a) { return invalid_fetch<kBankTexts, 2>(a); }
uint32_t mem68k_bank_fetch_long(uint32_t a) { return invalid_fetch<kBankTexts, 4>(a); }
void mem68k_bank_store_byte(uint32_t a, uint32_t v) {
    if (a == kBankBase) cpuz80_bank_write(static_cast<uint8_t>(v));
    else invalid_store<kBankTexts, 1>(a - kBankBase);
}
// A word lands its high byte on the even address: bit 8 is the bit shifted in.
void mem68k_bank_store_word(uint32_t a, uint32_t v) {
    if (a == kBankBase) cpuz80_bank_write(static_cast<uint8_t>(v >> 8));
    else invalid_store<kBankTexts, 2>(a - kBankBase);
}
void mem68k_bank_store_long(uint32_t a, uint32_t) { invalid_store<kBankTexts, 4>(a - kBankBase); }

// Bus request status, bit 8 of the word (bit 0 of the even byte): 0 only
// while the 68000 holds the Z80's bus, which it cannot while the Z80 is held
// in reset; 1 at power-on.
uint32_t mem68k_ctrl_fetch_byte(uint32_t a) {
    if (a == kCtrlBase + 0x100) return cpuz80_bus_held() ? 0 : 1;
    return invalid_fetch<kCtrlTexts, 1>(a - kCtrlBase);
}
uint32_t mem68k_ctrl_fetch_word(uint32_t a) {
    if (a == kCtrlBase + 0x100) return cpuz80_bus_held() ? 0 : 0x0100;
    return invalid_fetch<kCtrlTexts, 2>(a - kCtrlBase);
}
uint32_t mem68k_ctrl_fetch_long(uint32_t a) { return invalid_fetch<kCtrlTexts, 4>(a - kCtrlBase); }

void mem68k_ctrl_store_byte(uint32_t a, uint32_t v) {
    switch (a - kCtrlBase) {
    case 0x000: case 0x001: case 0x101: case 0x201: return;   // ignored silently
    case 0x100: bus_line((v & 1) != 0); return;
    case 0x200: reset_line((v & 1) != 0); return;
    default: invalid_store<kCtrlTexts, 1>(a - kCtrlBase); return;
    }
}
void mem68k_ctrl_store_word(uint32_t a, uint32_t v) {
    switch (a - kCtrlBase) {
    case 0x000: return;
    case 0x100: bus_line((v & 0x100) != 0); return;
    case 0x200: reset_line((v & 0x100) != 0); return;
    default: invalid_store<kCtrlTexts, 2>(a - kCtrlBase); return;
    }
}
void mem68k_ctrl_store_long(uint32_t a, uint32_t) { invalid_store<kCtrlTexts, 4>(a - kCtrlBase); }

// Rows applied in order, later rows overwriting earlier ones; the all-zero row ends the table.
const mem68k_region mem68k_regions[] = {
    {0x000, 0x400, cartridge_rom_code, cartridge_rom_fetch_byte, cartridge_rom_fetch_word, cartridge_rom_fetch_long,
     cartridge_rom_store_byte, cartridge_rom_store_word, cartridge_rom_store_long},
    {0x400, 0x1000, default_code, default_fetch<1>, default_fetch<2>, default_fetch<4>, default_store<1>,
     default_store<2>, default_store<4>},
    {0xA00, 0xA04, default_code, z80_area_fetch<1>, z80_area_fetch<2>, z80_area_fetch<4>, z80_area_store<1>,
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
    {0xC00, 0xE00, default_code, vdp_fetch_byte, vdp_fetch_word, vdp_fetch_long, vdp_store_byte, vdp_store_word,
     vdp_store_long},
    {0xE00, 0x1000, work_ram::code, work_ram::fetch<1>, work_ram::fetch<2>, work_ram::fetch<4>,
     work_ram::store<1>, work_ram::store<2>, work_ram::store<4>},
    {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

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
