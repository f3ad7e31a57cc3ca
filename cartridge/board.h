// The cartridge's board: what it carries besides its ROM (the bank mapper,
// battery RAM, a serial EEPROM), decided at each load from the image's
// header and from the built-in table of cartridges whose header does not
// say it, or says it wrongly. A cartridge neither names runs as plain ROM
// with the RAM its header declares.
#pragma once
#include <cstdint>
#include "cartridge/eeprom.h"
#include "cartridge/sram.h"

// The header's fields that identify a cartridge and the board it asks for.
struct cartridge_header {
    char product[15];     // 0x180-0x18D, the product code ("GM XXXXXXXX-XX"), NUL-terminated
    uint16_t checksum;    // 0x18E
    uint32_t rom_end;     // 0x1A4, the last ROM address it declares
    bool ssf_system;      // 0x100 reads "SEGA SSF": the bank mapper
    bool present;         // the image is long enough to hold the header
};
cartridge_header cartridge_read_header(const uint8_t* image, uint32_t size);

// One row of the table of known cartridges.
struct known_cartridge {
    const char* product;      // the header's product code, as it reads (trailing spaces dropped)
    uint16_t checksum;        // the header's checksum word
    bool mapper;              // the bank mapper
    sram_layout_t sram;       // RAM the header does not declare, or declares wrongly (size 0: the header's)
    eeprom_kind eeprom;       // EEPROM_NONE: none
    eeprom_wiring wiring;     // the EEPROM's lines
};
// The table's row for a header, or null.
const known_cartridge* cartridge_known(const cartridge_header& header);

// What the loaded image carries (after cartridge_board_attach).
struct cartridge_board_t {
    bool mapper;
    const known_cartridge* known;   // the table's row, or null
};
extern cartridge_board_t cartridge_board;

// Reads the header of the image in cartridge_image, looks it up in the
// table, and attaches the mapper, the RAM and the EEPROM it carries (taking
// the previous image's off). Called by the image loader before the reset.
void cartridge_board_attach();
// Power-on: the banks, the RAM's register and the EEPROM's bus at rest.
void cartridge_board_reset();
