// Screenshots: the emulated picture (without on-screen messages) as a PNG
// in the user's pictures folder.
#pragma once
#include <string>

struct machine_frame;

// $XDG_PICTURES_DIR, else ~/Pictures (the shell's Pictures folder on
// Windows); "" when none is known.
std::string screenshot_folder();
// Saves the frame's picture as velmora-YYYYMMDD-HHMMSS.png (-2, -3, ... when
// taken) in folder, creating the folder; never writes over a file. On
// success *path is the file; on failure *error says why.
bool screenshot_save(const machine_frame& frame, const std::string& folder, std::string* path, std::string* error);
