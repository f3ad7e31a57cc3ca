// The cartridge image: reading the file, recognising the interleaved block
// format and de-interleaving it. The image buffer always carries 16 zero
// bytes after its last byte, so decoding may run a little past the end.
#pragma once
#include <cstdint>

extern uint8_t* cartridge_image;   // bytes in 68000 address order; null before a load
extern uint32_t cartridge_size;    // 0 when there is no image

// Loads the image at path and resets the machine. Returns nullptr on
// success, else one of "Unable to open file.", "Out of memory!" or
// "Image is corrupt.", or for archives (zip, gzip: archive.h) "No cartridge
// image in the archive.", "The archive is damaged." or "Image is too
// large.". A path that is not a regular file is refused before anything is
// read from it.
const char* cartridge_load(const char* path);

// Why the last load failed, in the system's words where it has them ("No
// such file or directory", "is a directory", ...); "" after a success.
const char* cartridge_failure_reason();

// The same for an image already in memory: file is a calloc'd buffer of
// size + 16 bytes (the last 16 zero), which this takes over.
const char* cartridge_load_bytes(uint8_t* file, uint32_t size);

// The demo cartridge built into the program, loaded as above.
const char* cartridge_load_builtin();

// Frees the image (size 0).
void cartridge_unload();
