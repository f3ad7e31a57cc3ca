// Cartridge images from files: a raw or interleaved image, or one inside a
// zip or gzip archive, read and handed to the machine as bytes
// (machine_insert_cartridge, which resets it).
#pragma once

// Loads the image at path into the machine, which resets. Returns nullptr
// on success, else one of "Unable to open file.", "Out of memory!" or
// "Image is corrupt.", or for archives "No cartridge image in the
// archive.", "The archive is damaged." or "Image is too large.". A path
// that is not a regular file is refused before anything is read from it.
const char* cartridge_load(const char* path);

// The demo cartridge built into the program, loaded as above.
const char* cartridge_load_builtin();

// Why the last load failed, in the system's words where it has them ("No
// such file or directory", "is a folder, not a file", ...); "" after a
// success.
const char* cartridge_load_reason();
