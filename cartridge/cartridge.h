// The cartridge image: reading the file, recognising the interleaved block
// format and de-interleaving it. The image buffer always carries 16 zero
// bytes after its last byte, so decoding may run a little past the end.
#pragma once
#include <cstdint>

extern uint8_t* cartridge_image;   // bytes in 68000 address order; null before a load
extern uint32_t cartridge_size;    // 0 when there is no image

// Loads the image at path and resets the machine. Returns nullptr on
// success, else one of "Unable to open file.", "Out of memory!" or
// "Image is corrupt.".
const char* cartridge_load(const char* path);

// Frees the image (size 0).
void cartridge_unload();
