// The cheat table and its application (see cheats.h).
#include "machine/cheats.h"
#include "base/machine_state.h"
#include "cartridge/cartridge.h"
#include "m68000/cpu68k_internal.h"

namespace {
// ROM patches must name a byte below this, the end of the cartridge space; cheats_add refuses the
// rest.
constexpr uint32_t kRomEnd = 0x400000;
constexpr uint32_t kRamStart = 0xE00000;   // work RAM's 64 KB, repeated up to 0xFFFFFF

// Entries 0 to count - 1 are live. cheats_clear only resets count, so later adds overwrite the old
// entries.
cheat_patch table[kCheatCapacity];
int count = 0;
}  // namespace

void cheats_clear() { count = 0; }

int cheats_count() { return count; }

bool cheats_add(const cheat_patch& patch, const char** why) {
    // Only 24 address bits count: 0x01FF1234 is checked and stored as 0xFF1234.
    const uint32_t a = patch.address & 0xFFFFFF;
    const char* refusal = nullptr;
    // Capacity is tested before the address, so a full table gives that reason whatever the patch
    // is.
    if (count >= kCheatCapacity) refusal = "more cheats than the table holds";
    else if (patch.kind == CHEAT_ROM_WORD && (a >= kRomEnd || (a & 1) != 0)) refusal = "not a cartridge word";
    else if (patch.kind != CHEAT_ROM_WORD && a < kRamStart) refusal = "not in work RAM";
    else if (patch.kind == CHEAT_RAM_WORD && (a & 1) != 0) refusal = "a word at an odd address";
    if (refusal != nullptr) {
        if (why != nullptr) *why = refusal;
        return false;
    }
    table[count] = patch;
    table[count].address = a;
    count += 1;
    return true;
}

bool cheats_patch_image() {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const cheat_patch& p = table[i];
        // A patch past the image's end has nothing to replace.
        if (p.kind != CHEAT_ROM_WORD || cartridge_image == nullptr || p.address + 1 >= cartridge_size) continue;
        // The high byte goes first, as the 68000 stores words.
        cartridge_image[p.address] = static_cast<uint8_t>(p.value >> 8);
        cartridge_image[p.address + 1] = static_cast<uint8_t>(p.value);
        changed = true;
    }
    if (changed) cpu68k_flush_blocks();   // decoded code may hold the old words
    return changed;
}

void cheats_frame() {
    for (int i = 0; i < count; ++i) {
        const cheat_patch& p = table[i];
        // Every RAM address is at least 0xE00000 and RAM words are even, so the offset is at most
        // 0xFFFE and offset + 1 stays inside the 64 KB.
        const uint32_t offset = p.address & 0xFFFF;
        if (p.kind == CHEAT_RAM_WORD) {
            cpu68k_ram[offset] = static_cast<uint8_t>(p.value >> 8);
            cpu68k_ram[offset + 1] = static_cast<uint8_t>(p.value);
        } else if (p.kind == CHEAT_RAM_BYTE) {
            cpu68k_ram[offset] = static_cast<uint8_t>(p.value);
        }
    }
}
