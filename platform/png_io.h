// PNG files of 0x00RRGGBB pictures: writing screenshots, reading reference
// pictures back (libpng).
#pragma once
#include <cstdint>
#include <vector>

// Writes an 8-bit RGB PNG. Returns false when the file cannot be written.
bool plat_png_write(const char* path, const uint32_t* pixels, int width, int height);
// Reads any PNG as 0x00RRGGBB pixels (alpha dropped). False on failure.
bool plat_png_read(const char* path, std::vector<uint32_t>* pixels, int* width, int* height);
