// A debugger's look at the 68000's map (see debug_access.h).
#include "machine/debug_access.h"
#include "base/machine_state.h"
#include "cartridge/cartridge.h"
#include "io/io.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"

namespace {
constexpr uint32_t kRomEnd = 0x400000;
constexpr uint32_t kZ80Base = 0xA00000, kZ80End = 0xA04000;
constexpr uint32_t kIoBase = 0xA10000, kIoEnd = 0xA10020;
constexpr uint32_t kRamBase = 0xE00000;

// Battery RAM lies over a page when the page's reads are not the image's.
bool image_page(uint32_t a) { return mem68k_map.fetch_byte[a >> 12] == cartridge_rom_fetch_byte; }
}  // namespace

uint8_t machine_peek(uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < kRomEnd) {
        // Pages whose reads are not the image's go through the page table's own byte handler.
        if (!image_page(a)) return static_cast<uint8_t>(mem68k_map.fetch_byte[a >> 12](a));
        // Past the image's end a read gives 0xFF without calling any handler.
        return a < cartridge_size ? cartridge_image[a] : 0xFF;
    }
    // Work RAM repeats every 64 KB: 0xFF8000 and 0xE08000 both name byte 0x8000.
    if (a >= kRamBase) return cpu68k_ram[a & 0xFFFF];
    // The 16 KB window folds onto 8 KB of Z80 RAM: 0xA02005 reaches byte 0x0005.
    if (a >= kZ80Base && a < kZ80End) return z80_ram[a & 0x1FFF];
    if (a >= kIoBase && a < kIoEnd) return static_cast<uint8_t>(io_fetch_byte(a));
    // Every other address returns 0 without any access being made.
    return 0;
}

bool machine_poke(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < kRomEnd) {
        if (!image_page(a)) {
            mem68k_map.store_byte[a >> 12](a, value);
            return true;
        }
        // A write past the image's end has nothing to change and reports false.
        if (a >= cartridge_size) return false;
        cartridge_image[a] = value;
        cpu68k_flush_blocks();   // decoded code may hold the old bytes
        return true;
    }
    if (a >= kRamBase) {
        cpu68k_ram[a & 0xFFFF] = value;
        return true;
    }
    if (a >= kZ80Base && a < kZ80End) {
        z80_ram[a & 0x1FFF] = value;
        return true;
    }
    // The I/O range and every other device are left unwritten.
    return false;
}
