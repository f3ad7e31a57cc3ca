// What a loaded image's bytes say before it runs: whether they can be a
// Mega Drive cartridge at all (another format, too short, a start address
// no 68000 program could have), the game's name from its header, and the
// plain sentence a player reads when the emulated CPU stops.
#pragma once
#include <cstdint>
#include <string>

// False with *why set ("a PNG picture", "the file is empty", ...) when the
// bytes cannot be a cartridge image. Conservative: an image without the
// "SEGA" header whose start address lies in its own bytes passes.
bool cartridge_plausible(const uint8_t* image, uint32_t size, std::string* why);

// "PATH: not a Mega Drive cartridge image (WHY)"
std::string cartridge_refusal_text(const char* path, const std::string& why);

// The game's name from the header (the overseas name, else the domestic
// one), with runs of spaces made one and anything but printable ASCII
// dropped; "" when the header has none.
std::string cartridge_header_name(const uint8_t* image, uint32_t size);

// The box's text when the machine stopped running the image at path: the
// file's name, a sentence for players ("The cartridge stopped: invalid
// instruction at 00A10002"), then the technical line as the machine gave it.
std::string cartridge_stopped_text(const char* path, const char* technical);
