// The 68000's map as a debugger sees it: bytes read without the side
// effects a bus read can have (a VDP status read clears its flags, a Z80
// area access waits for the bus, a read past the image logs), and bytes
// written where plain memory lies (work RAM, Z80 RAM, battery RAM, the
// cartridge image, whose decoded code is dropped so the change is run).
#pragma once
#include <cstdint>

// The byte at a 24-bit address; 0 where only a device with side effects answers.
uint8_t machine_peek(uint32_t address);
// Stores a byte; false where no plain memory lies.
bool machine_poke(uint32_t address, uint8_t value);
