// A serial EEPROM on the cartridge (24Cxx family, two-wire bus): the device
// kinds and their addressing, the wiring of the clock and data lines to
// cartridge addresses, which differs between boards, and the 68000 handlers
// on the pages of those addresses. Every other address of those pages keeps
// its previous handler.
//
// The bytes live in the record's battery RAM buffer (machine.cart.sram, kept
// on disk as battery RAM is); the position in a transfer in
// machine.cart.eeprom. The kind and wiring are read from the image at each
// load and stay outside the record, like the image.
#pragma once
#include <cstdint>

// The devices. The X24C01 takes its word address in place of a device byte
// (7 address bits and R/W); the 24C02-24C16 take a device byte (1010, then
// the high address bits on the larger ones) and one address byte; the
// 24C32-24C65 a device byte and two address bytes.
enum eeprom_kind : uint8_t {
    EEPROM_NONE = 0,
    EEPROM_X24C01,
    EEPROM_24C02,
    EEPROM_24C04,
    EEPROM_24C08,
    EEPROM_24C16,
    EEPROM_24C32,
    EEPROM_24C64,
    EEPROM_24C65,
};

// Where the lines are: the address a byte write drives the clock (SCL) or the
// data line (SDA out) from, and the bit of that byte; the address a byte read
// shows the data line (SDA in) at, and the bit it shows it on. The other bits
// of that byte read 0.
struct eeprom_wiring {
    uint32_t sda_in;
    uint32_t sda_out;
    uint32_t scl;
    uint8_t sda_in_bit;
    uint8_t sda_out_bit;
    uint8_t scl_bit;
};

// Sega's boards: both lines on 0x200001, SDA on bit 0 and SCL on bit 1
// (hardware fact sheet io-pads-sram.md, "Serial EEPROM cartridges").
inline constexpr eeprom_wiring kEepromSegaWiring = {0x200001, 0x200001, 0x200001, 0, 0, 1};

struct eeprom_layout_t {
    eeprom_kind kind;        // EEPROM_NONE: no EEPROM
    uint16_t size;           // bytes
    uint16_t page;           // bytes of a page write
    uint8_t address_bytes;   // 0 (X24C01), 1 or 2
    eeprom_wiring wiring;
};
extern eeprom_layout_t eeprom_layout;

// The kind's size, page and addressing (size 0 for EEPROM_NONE), and its name.
eeprom_layout_t eeprom_describe(eeprom_kind kind, const eeprom_wiring& wiring);
const char* eeprom_kind_name(eeprom_kind kind);

// Installs the handlers for a layout (taking the previous ones off first)
// and puts the device at rest. The bytes are not touched: the caller has
// prepared machine.cart.sram (erased: 0xFF).
void eeprom_attach(const eeprom_layout_t& layout);
// Takes the handlers off; no EEPROM.
void eeprom_detach();
// Power-on: no transfer, both lines released.
void eeprom_reset();

// The data line as the 68000 reads it: both drivers are open drain.
uint32_t eeprom_data_line();
// The lines driven by the 68000 (0 or 1 each), as one change: used by the
// handlers and by tests.
void eeprom_drive(uint32_t scl, uint32_t sda);
