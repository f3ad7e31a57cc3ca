// The cartridge's state as the machine record holds it: battery RAM's bytes
// (or a serial EEPROM's) and the 0xA130F1 register, the bank registers of a
// large image, and a serial EEPROM's position in a transfer. The image and
// the board's wiring are input, not state, and stay outside the record
// (cartridge/).
#pragma once
#include <cstdint>

inline constexpr uint32_t kSramMax = 0x10000;
// The eight 512 KB slots of 0x000000-0x3FFFFF; slot 0 always holds bank 0.
inline constexpr uint32_t kBankSlots = 8;
// 64 banks of 512 KB: images up to 32 MB.
inline constexpr uint32_t kBankMask = 0x3F;
// The largest page of the EEPROMs emulated (24C65).
inline constexpr uint32_t kEepromPageMax = 64;

// Where a serial EEPROM stands in a transfer.
enum : uint8_t {
    EEPROM_IDLE = 0,      // waiting for a start condition
    EEPROM_DEVICE = 1,    // receiving the device byte (the X24C01: its address and R/W)
    EEPROM_ADDRESS = 2,   // receiving a word address byte
    EEPROM_WRITE = 3,     // receiving data into the page buffer
    EEPROM_READ = 4,      // sending data
    EEPROM_PHASES = 5,
};

struct eeprom_part {
    uint8_t scl;               // clock line as the 68000 last drove it
    uint8_t sda;               // data line as the 68000 last drove it (1: released)
    uint8_t out;               // what the EEPROM drives onto the data line (1: released)
    uint8_t phase;             // EEPROM_*
    uint8_t bits;              // clock rises of the current byte so far: 1-8 data, 9 the acknowledge
    uint8_t shift;             // the byte coming in or going out
    uint8_t address_bytes;     // word address bytes received in this transfer
    uint8_t acked;             // 1: the EEPROM acknowledges the byte just received
    uint16_t address;          // word address: the next byte read, or the page write's start
    uint16_t written;          // data bytes in the page buffer
    uint8_t page[kEepromPageMax];   // the page write's bytes, kept until the stop condition
    uint64_t page_filled;      // which bytes of page hold data (bit per byte, by page offset)
};

struct cartridge_part {
    uint8_t sram[kSramMax];     // the RAM's bytes, in address order within its lane(s); an EEPROM's bytes
    uint8_t sram_reg;           // last 0xA130F1 value: bit 0 RAM in, bit 1 write protect
    uint8_t bank[kBankSlots];   // bank in each slot (0xA130F3-0xA130FF; slot 0 fixed at 0)
    uint8_t pad_[7];
    eeprom_part eeprom;
};
