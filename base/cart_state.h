// The cartridge's state as the machine record holds it: battery RAM's bytes
// and its register. The image itself is input, not state, and stays outside
// the record (cartridge/).
#pragma once
#include <cstdint>

inline constexpr uint32_t kSramMax = 0x10000;

struct cartridge_part {
    uint8_t sram[kSramMax];     // the RAM's bytes, in address order within its lane(s)
    uint8_t sram_reg;           // last 0xA130F1 value: bit 0 RAM in, bit 1 write protect
    uint8_t pad_[3];
};
