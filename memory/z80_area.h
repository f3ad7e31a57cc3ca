// The Z80's 64 KB memory image as the 68000 side reaches it: its first 8 KB
// are the Z80 RAM seen at 0xA00000-0xA01FFF.
#pragma once
#include <cstdint>

extern uint8_t z80_ram[0x10000];
