// The Z80's memory image. Lives here until the Z80 module owns it.
#include "memory/z80_area.h"

uint8_t z80_ram[0x10000];
