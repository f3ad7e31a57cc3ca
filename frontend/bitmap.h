// The program's pictures (splash and icon) are Windows bitmap files in
// frontend/resources, built into the program and decoded at run time into
// 8-bit paletted pictures.
#pragma once
#include "platform/picture.h"
#include <cstddef>
#include <cstdint>

// Reads a bitmap: 8 bits per pixel (uncompressed or RLE8) with its colour
// table, or 24/32 bits per pixel, which are mapped onto the halftone palette.
// bits_per_pixel receives the file's depth. Returns false for anything it
// cannot read; never reads outside data.
bool bitmap_decode(const uint8_t* data, size_t size, plat_picture* out, int* bits_per_pixel);
bool bitmap_load(const char* path, plat_picture* out, int* bits_per_pixel);

// Decodes a picture built into the program: "splash.bmp" or "icon.bmp".
bool resource_load(const char* name, plat_picture* out, int* bits_per_pixel);

// The halftone palette: a 6 x 6 x 6 colour cube (index r*36 + g*6 + b) and a
// grey ramp in the 40 entries after it, for pictures of more than 8 bits.
const std::array<uint32_t, 256>& halftone_palette();
uint8_t halftone_index(uint8_t r, uint8_t g, uint8_t b);
