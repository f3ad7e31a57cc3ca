// Cheat codes as players write them: Game Genie codes ("RFAA-A6VR": eight
// letters and digits, a ROM address and the word put there) and Action
// Replay codes ("FF1234:0005": a work RAM address and the word written
// there before every frame; two value digits write a byte; a cartridge
// address patches ROM). Codes come from --cheat and from the cartridge's
// cheats file, CHEATS/NAME.cht in the user-data folder, one code a line with
// an optional description after it and '#' comments. The machine applies
// them (machine/cheats.h).
#pragma once
#include "machine/cheats.h"
#include <string>
#include <vector>

// Decodes one code; false with *why saying what is wrong with it.
bool cheat_parse(const std::string& text, cheat_patch* out, std::string* why);
// The line a refused code gets: "CODE: not a cheat code (WHY)".
std::string cheat_refusal(const std::string& code, const std::string& why);

// Codes given on the command line, applied to every cartridge loaded.
extern std::vector<std::string> cheat_codes_given;

// The cheats file of an image (velmora-demo.cht for the built-in demo); ""
// when the environment names no data folder.
std::string cheats_file_path(const char* image_path);

// After the image at path is inserted: the table filled from the command
// line's codes and the image's cheats file, the ROM patches made and the
// machine reset when there were any. Lines of the file that cannot be used
// come back in *warnings ("FILE:LINE: CODE: ..."). Returns the codes in use.
int cheats_start(const char* image_path, std::vector<std::string>* warnings);
