// Cheats as the machine applies them: a fixed table of decoded codes, each
// either a patch of the cartridge image (a word of ROM replaced, as a Game
// Genie does between the cartridge and the console) or a value written into
// work RAM before every frame (as an Action Replay does). Decoding the
// codes' text is the front end's; this floor only holds and applies them.
#pragma once
#include <cstdint>

inline constexpr int kCheatCapacity = 64;

enum cheat_kind : uint8_t { CHEAT_ROM_WORD = 0, CHEAT_RAM_WORD, CHEAT_RAM_BYTE };

struct cheat_patch {
    cheat_kind kind;
    uint32_t address;   // 24-bit; ROM words and RAM words at even addresses
    uint16_t value;
};

// Forgets every cheat (the image keeps the patches already made until the
// next cartridge is inserted).
void cheats_clear();
// Adds one; false when the table is full or the address cannot take it
// (*why then says why: "not a cartridge word", "not in work RAM", ...).
bool cheats_add(const cheat_patch& patch, const char** why);
int cheats_count();
// Writes the ROM patches into the inserted image (dropping decoded code that
// held the old words); true when a word was replaced.
bool cheats_patch_image();
// Writes the RAM values; machine_run_frame calls it before each frame.
void cheats_frame();
