// Cartridge image: raw and interleaved (512-byte header, 16 KB blocks of odd
// bytes then even bytes) formats, the image's ROM routines, and the bank
// mapper of large images (0xA130F3-0xA130FF).
//
// Without the mapper the ROM row of the map reads the image straight; with
// it, the row's pages get routines that look up the slot's bank. Only
// mapped cartridges pay for the look-up.
#include "cartridge/cartridge.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "memory/access.h"
#include "memory/mem68k.h"
#include <cstdlib>
#include <cstring>

uint8_t* cartridge_image = nullptr;
uint32_t cartridge_size = 0;
bool cartridge_banked = false;

namespace {
using namespace mem68k_access;

constexpr uint32_t kPadding = 16;
constexpr uint32_t kHeader = 512;
constexpr uint32_t kBlock = 16384;

constexpr invalid_texts kRom = MEM68K_INVALID_TEXTS("ROM", "memory");

const char* failure_reason = "";

bool is_marked(const uint8_t* file, uint32_t size) {
    return size > 10 && file[8] == 0xAA && file[9] == 0xBB && file[10] == 0x06;
}

// The console name read through the first block's de-interleaving.
bool has_interleaved_name(const uint8_t* file, uint32_t size) {
    if (size <= 0x2283) return false;
    return file[0x2280] == 'S' && file[0x280] == 'E' && file[0x2281] == 'G' &&
           file[0x281] == 'A' && file[0x2282] == ' ' &&
           (file[0x282] == 'M' || file[0x282] == 'G') && file[0x2283] == 'E' &&
           (file[0x283] == 'G' || file[0x283] == 'N');
}

// Stands in for the image before one is loaded, so that code_ptr never
// hands the decoder a null pointer.
uint8_t no_image[kPadding];

template <int N> uint32_t rom_fetch(uint32_t a) {
    if (a < cartridge_size) return load_be<N>(cartridge_image + a);
    return invalid_fetch<kRom, N>(a);
}

constexpr uint32_t kSlotBits = 19;                   // 512 KB slots
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kBankRegFirst = 0xA130F3;         // slot 1; slot k at 0xA130F1 + 2k
constexpr uint32_t kRomPages = 0x400;

// Where a cartridge address lies in the image under the bank registers.
inline uint32_t banked(uint32_t a) {
    return (machine.cart.bank[(a >> kSlotBits) & (kBankSlots - 1)] & kBankMask) << kSlotBits | (a & kSlotMask);
}

uint8_t* banked_code(uint32_t a) {
    const uint32_t p = banked(a);
    if (p < cartridge_size) return cartridge_image + p;
    log_message(1, "%08X [MEM] Invalid memory access to ROM 0x%X", cpu68k_pc(), a);
    return cartridge_image_start();
}

template <int N> uint32_t banked_fetch(uint32_t a) {
    // A long whose second word is in the next slot: two words, each from its bank.
    if (N == 4 && (a & kSlotMask) > kSlotMask - 3)
        return banked_fetch<2>(a) << 16 | mem68k_fetch_word(a + 2);
    const uint32_t p = banked(a);
    if (p < cartridge_size) return load_be<N>(cartridge_image + p);
    return invalid_fetch<kRom, N>(a);
}
}  // namespace

void cartridge_unload() {
    std::free(cartridge_image);
    cartridge_image = nullptr;
    cartridge_size = 0;
}

const char* cartridge_failure_reason() { return failure_reason; }

const char* cartridge_load_bytes(uint8_t* file, uint32_t size) {
    cartridge_unload();
    failure_reason = "";
    if (is_marked(file, size) || has_interleaved_name(file, size)) {
        if (size < kHeader || (size - kHeader) % kBlock != 0) {
            // The file as read stays in place.
            cartridge_image = file;
            cartridge_size = size;
            failure_reason = "an interleaved image is 512 bytes and whole blocks of 16 KB";
            return "Image is corrupt.";
        }
        uint32_t image_size = size - kHeader;
        auto* image = static_cast<uint8_t*>(std::calloc(image_size + kPadding, 1));
        if (image == nullptr) {
            std::free(file);
            failure_reason = "no memory for the image";
            return "Out of memory!";
        }
        for (uint32_t block = 0; block < image_size; block += kBlock) {
            const uint8_t* odd = file + kHeader + block;
            const uint8_t* even = odd + kBlock / 2;
            for (uint32_t j = 0; j < kBlock / 2; ++j) {
                image[block + 2 * j] = even[j];
                image[block + 2 * j + 1] = odd[j];
            }
        }
        std::free(file);
        file = image;
        size = image_size;
    }
    cartridge_image = file;
    cartridge_size = size;
    return nullptr;
}

uint8_t* cartridge_image_start() { return cartridge_image != nullptr ? cartridge_image : no_image; }

// Only the first byte's address is compared with the length: the image
// buffer's zero padding covers the rest of a word or long.
uint8_t* cartridge_rom_code(uint32_t a) {
    if (a < cartridge_size) return cartridge_image + a;
    log_message(1, "%08X [MEM] Invalid memory access to ROM 0x%X", cpu68k_pc(), a);
    return cartridge_image_start();
}
uint32_t cartridge_rom_fetch_byte(uint32_t a) { return rom_fetch<1>(a); }
uint32_t cartridge_rom_fetch_word(uint32_t a) { return rom_fetch<2>(a); }
uint32_t cartridge_rom_fetch_long(uint32_t a) { return rom_fetch<4>(a); }
void cartridge_rom_store_byte(uint32_t a, uint32_t) { invalid_store<kRom, 1>(a); }
void cartridge_rom_store_word(uint32_t a, uint32_t) { invalid_store<kRom, 2>(a); }
void cartridge_rom_store_long(uint32_t a, uint32_t) { invalid_store<kRom, 4>(a); }

void cartridge_mapper_attach(bool on) {
    // Pages a test has filled with its own memory since are left alone.
    for (uint32_t page = 0; page < kRomPages; ++page) {
        if (cartridge_banked && mem68k_map.code_ptr[page] == banked_code) {
            mem68k_map.code_ptr[page] = cartridge_rom_code;
            mem68k_map.fetch_byte[page] = cartridge_rom_fetch_byte;
            mem68k_map.fetch_word[page] = cartridge_rom_fetch_word;
            mem68k_map.fetch_long[page] = cartridge_rom_fetch_long;
        }
        if (on && mem68k_map.code_ptr[page] == cartridge_rom_code) {
            mem68k_map.code_ptr[page] = banked_code;
            mem68k_map.fetch_byte[page] = banked_fetch<1>;
            mem68k_map.fetch_word[page] = banked_fetch<2>;
            mem68k_map.fetch_long[page] = banked_fetch<4>;
        }
    }
    cartridge_banked = on;
    cartridge_mapper_reset();
}

void cartridge_mapper_reset() {
    for (uint32_t slot = 0; slot < kBankSlots; ++slot) machine.cart.bank[slot] = static_cast<uint8_t>(slot);
    if (cartridge_banked) cpu68k_forget_code(0, kRomPages << 12);
}

bool cartridge_bank_store(uint32_t a, uint32_t v) {
    if (!cartridge_banked || a < kBankRegFirst || !(a & 1)) return false;
    const uint32_t slot = (a - kBankRegFirst) / 2 + 1;
    if (slot >= kBankSlots) return false;
    const uint8_t bank = static_cast<uint8_t>(v & kBankMask);
    if (machine.cart.bank[slot] == bank) return true;
    machine.cart.bank[slot] = bank;
    log_message(5, "%08X [CART] Slot %u (0x%06X) holds bank %u", cpu68k_pc(), slot, slot << kSlotBits, bank);
    cpu68k_forget_code(slot << kSlotBits, (slot + 1) << kSlotBits);
    return true;
}

