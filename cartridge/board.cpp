// The cartridge's board (see board.h): the header's fields, the table of
// known cartridges, and the order in which the board's devices go onto the
// map: the mapper's ROM routines first, then the RAM's and the EEPROM's
// over the pages they share with the ROM, each handing the rest of its pages
// to the routines below it.
#include "cartridge/board.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "cartridge/cartridge.h"
#include <cstring>

cartridge_board_t cartridge_board;

namespace {
constexpr uint32_t kWindow = 0x400000;        // the cartridge's ROM window
constexpr uint32_t kMapperReach = 0x2000000;  // 64 banks of 512 KB

// The table. Each row says where its facts come from. A row is matched on
// the product code and the checksum word together, so a revision with other
// bytes is not taken for it.
const known_cartridge kKnown[] = {
    // Our own test cartridge carts/eeprom_24c02: a 24C02 whose data line is
    // read on another address than it is driven from.
    {"GM VLEEPROM-00", 0x5EED, false, {}, EEPROM_24C02, {0x200001, 0x200000, 0x200000, 7, 0, 1}},
    // Our own test cartridge carts/sram_table: 8 KB of battery RAM on the odd
    // bytes from 0x200001 that its header does not declare.
    {"GM VLRAMTBL-00", 0x5EED, false, {0x200000, 0x203FFF, 0x2000, SRAM_ODD, 1, 0}, EEPROM_NONE, {}},
};

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A serial EEPROM the header declares ('RA', 0x40 at 0x1B3): the boards that
// declare one are Sega's, with an X24C01 on Sega's wiring (hardware fact
// sheet io-pads-sram.md: "E8 40 (serial EEPROM)", "Sega-style carts at
// 0x200001 (bit 0 SDA, bit 1 SCL)"; its games use the X24C01).
bool header_declares_eeprom(const uint8_t* image, uint32_t size) {
    return size >= 0x1BC && image[0x1B0] == 'R' && image[0x1B1] == 'A' && image[0x1B3] == 0x40;
}
}  // namespace

cartridge_header cartridge_read_header(const uint8_t* image, uint32_t size) {
    cartridge_header h{};
    if (image == nullptr || size < 0x1A8) return h;
    h.present = true;
    std::memcpy(h.product, image + 0x180, 14);
    for (int i = 13; i >= 0 && (h.product[i] == ' ' || h.product[i] == '\0'); --i) h.product[i] = '\0';
    h.checksum = static_cast<uint16_t>(image[0x18E] << 8 | image[0x18F]);
    h.rom_end = be32(image + 0x1A4);
    h.ssf_system = std::memcmp(image + 0x100, "SEGA SSF", 8) == 0;
    return h;
}

const known_cartridge* cartridge_known(const cartridge_header& header) {
    if (!header.present) return nullptr;
    for (const known_cartridge& k : kKnown)
        if (k.checksum == header.checksum && std::strcmp(k.product, header.product) == 0) return &k;
    return nullptr;
}

void cartridge_board_attach() {
    eeprom_detach();
    sram_detach();
    const uint8_t* image = cartridge_image;
    const uint32_t size = cartridge_size;
    const cartridge_header header = cartridge_read_header(image, size);
    const known_cartridge* known = cartridge_known(header);
    cartridge_board = {};
    cartridge_board.known = known;
    if (known != nullptr) log_message(3, "[CART] %s is in the table of known cartridges", known->product);

    if (header.present && header.rom_end != 0 && header.rom_end + 1 != size)
        log_message(2, "[CART] The header gives the ROM's end as 0x%X; the image has 0x%X bytes", header.rom_end,
                    size);
    cartridge_board.mapper = size > kWindow || header.ssf_system || (known != nullptr && known->mapper);
    if (size > kMapperReach) log_message(2, "[CART] The mapper reaches the first 32 MB of the image only");
    else if (size > kWindow && !cartridge_board.mapper) log_message(2, "[CART] Only the first 4 MB are mapped");
    cartridge_mapper_attach(cartridge_board.mapper);
    if (cartridge_board.mapper) log_message(3, "[CART] Bank mapper at 0xA130F3-0xA130FF");

    eeprom_layout_t eeprom{};
    if (known != nullptr && known->eeprom != EEPROM_NONE) eeprom = eeprom_describe(known->eeprom, known->wiring);
    else if (header_declares_eeprom(image, size)) eeprom = eeprom_describe(EEPROM_X24C01, kEepromSegaWiring);

    if (eeprom.size != 0) {
        // The EEPROM's bytes take the RAM's place in the record and on disk.
        sram_attach(sram_layout_t{0, 0, eeprom.size, SRAM_NONE, 1, 0});
        std::memset(machine.cart.sram, 0xFF, eeprom.size);   // erased
        eeprom_attach(eeprom);
        log_message(3, "[EEPROM] %s (%u bytes), SDA in 0x%06X bit %u, out 0x%06X bit %u, SCL 0x%06X bit %u",
                    eeprom_kind_name(eeprom.kind), eeprom.size, eeprom.wiring.sda_in, eeprom.wiring.sda_in_bit,
                    eeprom.wiring.sda_out, eeprom.wiring.sda_out_bit, eeprom.wiring.scl, eeprom.wiring.scl_bit);
        return;
    }
    eeprom_attach(eeprom_layout_t{});
    if (known != nullptr && known->sram.size != 0) {
        sram_layout_t l = known->sram;
        l.switched = l.first < size ? 1 : 0;
        sram_attach(l);
        return;
    }
    const char* why = "";
    const sram_layout_t l = sram_parse_header(image, size, &why);
    if (why[0] != '\0') log_message(1, "[SRAM] The header declares %s", why);
    sram_attach(l);
}

void cartridge_board_reset() {
    cartridge_mapper_reset();
    sram_reset();
    eeprom_reset();
}
