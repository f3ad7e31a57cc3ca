// Battery RAM on the cartridge: the header's declaration ('RA' at 0x1B0),
// the RAM's bytes and the 0xA130F1 register in the machine record, and the
// 68000 handlers that put the RAM over its declared range. Only the pages of
// that range get these handlers; every other page keeps its own.
//
// The layout (range, lanes) is read from the image at each load and kept
// outside the record, like the image: a state is tied to its image, and a
// state's bytes can never make the RAM larger than its buffer.
#pragma once
#include <cstdint>
#include "base/cart_state.h"

// Which data lines the RAM sits on.
enum : uint8_t { SRAM_NONE = 0, SRAM_ODD = 1, SRAM_EVEN = 2, SRAM_BOTH = 3 };

struct sram_layout_t {
    uint32_t first;             // first address of the range (even)
    uint32_t last;              // last address of the range (odd)
    uint32_t size;              // bytes of RAM (0: none declared)
    uint8_t lanes;              // SRAM_*
    uint8_t battery;            // 1: backed up, kept between runs
    uint8_t switched;           // 1: overlaps the image; in only while 0xA130F1 bit 0 is set
};
extern sram_layout_t sram_layout;

// Writes that changed a RAM byte since the program started (not state: the
// front end compares it between frames to know the RAM has new data).
extern uint32_t sram_writes;

// Takes the layout (the header's, or the table of known cartridges') and
// installs the handlers over its pages (taking them off the previous image's
// pages first). Clears the RAM and the register. A layout on no lanes
// (SRAM_NONE) with a size keeps bytes that another device of the board
// (a serial EEPROM) reads and writes: saved like RAM, no handlers.
void sram_attach(const sram_layout_t& layout);
// Takes the handlers off; no RAM.
void sram_detach();
// Power-on and reset: the register goes back to 0; the RAM keeps its bytes.
void sram_reset();

// The layout as decoded from a 512-byte (or longer) header image; size 0
// when the image declares no usable RAM (or a serial EEPROM: type 0x40).
// why (may be null) gets a reason when a declaration is present but refused
// or cut ("" otherwise).
sram_layout_t sram_parse_header(const uint8_t* image, uint32_t image_size, const char** why);

// The 0xA130F1-0xA130FF page (0xA13000-0xA13FFF) of the 68000 map: byte
// writes to 0xA130F1 set the register, those to the bank registers go to the
// mapper of a cartridge that has one; the rest is unmapped.
uint32_t sram_reg_fetch_byte(uint32_t address);
uint32_t sram_reg_fetch_word(uint32_t address);
uint32_t sram_reg_fetch_long(uint32_t address);
void sram_reg_store_byte(uint32_t address, uint32_t value);
void sram_reg_store_word(uint32_t address, uint32_t value);
void sram_reg_store_long(uint32_t address, uint32_t value);
