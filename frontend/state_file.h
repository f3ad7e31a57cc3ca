// Save state files: the machine record with a header that ties it to this
// program's record layout and to the cartridge image it was taken from.
//
//   0  8 bytes  magic "VELMSTAT"
//   8  u32      format version: state_format_version()
//  12  u32      CRC-32 of the cartridge image
//  16  u32      size of the image
//  20  u32      size of the record that follows
//  24  u32      CRC-32 of the record
//  28  u32      0
//  32  the machine record (machine_state), as this program lays it out
// Numbers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint32_t kStateHeaderSize = 32;

// The version: a constant raised by hand when a field's meaning changes,
// combined with the record's size and the offset and size of every part, so
// that any change of layout refuses older states on its own.
uint32_t state_format_version();

// CRC-32 of the loaded cartridge image (0 without one).
uint32_t state_image_checksum();

// Writes the machine record to path, atomically. False with a reason.
bool state_write(const std::string& path, std::string* why);

// Loads path into the machine record. On any failure the machine is
// untouched and why says what is wrong: "no state" for a missing file,
// else a reason ("made with another cartridge", "damaged", ...).
enum class state_load { ok, missing, refused };
state_load state_read(const std::string& path, std::string* why);

// In memory (state_record.cpp, which needs no files; the libretro core's
// serialisation uses these): the header and the record into out, which has
// room for kStateHeaderSize + sizeof(machine_state) bytes.
void state_put(uint8_t* out);
// Loads a state from bytes after state_check, keeping the buttons held now;
// false with why, the machine untouched, when the check refuses it.
bool state_take(const uint8_t* bytes, size_t size, std::string* why);

// The checks of state_read on bytes already in memory: ok only for a state
// of this version and this image whose record is sound. Copies nothing.
bool state_check(const uint8_t* bytes, size_t size, std::string* why);
