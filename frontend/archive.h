// Cartridge images inside archives: a zip archive (the first entry named
// .bin, .md, .gen or .smd) or a gzip file, read through libzip and zlib.
#pragma once
#include <cstddef>
#include <cstdint>

enum archive_kind { ARCHIVE_NONE, ARCHIVE_ZIP, ARCHIVE_GZIP };

// What the first bytes of a file say it is.
archive_kind archive_kind_of(const uint8_t* head, uint32_t length);

// Reads the image out of the archive's bytes (length of them at archive)
// into a calloc'd buffer of size + 16 bytes (the last 16 zero), at most
// `largest` bytes. Returns nullptr on success, else the message for the
// player ("No cartridge image in the archive.", "The archive is damaged.",
// "Image is too large.", "Out of memory!") with *reason the detail.
const char* archive_read(const uint8_t* archive, size_t length, archive_kind kind, uint32_t largest, uint8_t** file,
                         uint32_t* size, const char** reason);
