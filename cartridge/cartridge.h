// The cartridge image: recognising the interleaved block format and
// de-interleaving it, the image's place in the 68000's map (ROM at 0 to
// 0x3FFFFF, through the bank mapper on a cartridge that has one), and the
// demo cartridge built into the program. The image
// buffer always carries 16 zero bytes after its last byte, so decoding may
// run a little past the end. Files and archives are the front end's; the
// machine takes an image as bytes (machine_insert_cartridge).
#pragma once
#include <cstdint>

extern uint8_t* cartridge_image;   // bytes in 68000 address order; null before a load
extern uint32_t cartridge_size;    // 0 when there is no image
extern bool cartridge_banked;      // the bank mapper is on the board

// Takes over an image already in memory: file is a calloc'd buffer of size +
// 16 bytes (the last 16 zero). Returns nullptr on success, else "Out of
// memory!" or "Image is corrupt." (an interleaved file that is not whole
// blocks: it stays in place as read). Resets nothing.
const char* cartridge_load_bytes(uint8_t* file, uint32_t size);

// Why the last cartridge_load_bytes failed; "" after a success.
const char* cartridge_failure_reason();

// Frees the image (size 0).
void cartridge_unload();

// A calloc'd copy of the demo cartridge built into the program (its size in
// *size, 16 zero bytes after it), for cartridge_load_bytes; null when out of
// memory.
uint8_t* cartridge_builtin_copy(uint32_t* size);

// The image's first byte (a zero buffer before any image): where the
// decoder reads code that lies nowhere.
uint8_t* cartridge_image_start();

// The ROM row of the 68000 map: reads of the image (an address past its end
// is refused with "[ROM]" messages), stores refused.
uint8_t* cartridge_rom_code(uint32_t address);
uint32_t cartridge_rom_fetch_byte(uint32_t address);
uint32_t cartridge_rom_fetch_word(uint32_t address);
uint32_t cartridge_rom_fetch_long(uint32_t address);
void cartridge_rom_store_byte(uint32_t address, uint32_t value);
void cartridge_rom_store_word(uint32_t address, uint32_t value);
void cartridge_rom_store_long(uint32_t address, uint32_t value);

// The bank mapper: eight 512 KB slots over 0x000000-0x3FFFFF, slot k
// holding the bank written to 0xA130F1 + 2k (slot 0 fixed to bank 0); the
// banks are in the machine record. attach puts the mapper's routines over
// the ROM row's pages (or takes them off) and resets the banks.
void cartridge_mapper_attach(bool on);
// Power-on: slot k holds bank k.
void cartridge_mapper_reset();
// A byte written to the 0xA13000 page: true when it was a bank register of
// a mapped cartridge (the code decoded from the slot is forgotten).
bool cartridge_bank_store(uint32_t address, uint32_t value);
