// Battery RAM files, save state slots and their keys (see saves.h).
//
// The RAM's file is written kQuietMillis after the last change the game made
// (host time, so a paused or slow game still gets its save written), or
// kLongestMillis after the first unwritten change while the game keeps
// changing it. A file that was there but could not be used whole (unreadable,
// wrong size) is renamed to NAME.srm.bak before the first write replaces it.
#include "frontend/saves.h"
#include "cartridge/sram.h"
#include "frontend/save_files.h"
#include "frontend/state_file.h"
#include "machine/machine.h"
#include "base/report.h"
#include "platform/platform.h"
#include "present/osd.h"
#include "present/sound_out.h"
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

saves_choices saves_settings;

namespace {
constexpr uint64_t kQuietMillis = 1000;
constexpr uint64_t kLongestMillis = 5000;
constexpr uint64_t kRetryMillis = 5000;   // after a failed write

std::string name;              // the image's save name
std::string sram_file;         // "" when the cartridge keeps no RAM
bool keep_old_first = false;   // the file there was not loaded whole
uint32_t writes_seen = 0;      // sram_writes when last looked at
uint32_t writes_saved = 0;     // sram_writes when last written
uint64_t first_unsaved = 0, last_change = 0, retry_at = 0;
bool failing = false;          // the last write failed (said once)
bool all_well = true;
int slot = 0;
bool key_held[PK_COUNT];

// Shown on screen and on standard error.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    osd_show(text);
    log_message(2, "[SAVE] %s", text);
    std::fprintf(stderr, "velmora: %s\n", text);
}

std::string folder(const std::string& chosen, const char* kind) {
    return chosen.empty() ? data_folder(kind) : chosen;
}

uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void load_sram() {
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string why;
    const uint32_t want = sram_layout.size;
    switch (read_file_limited(sram_file, want, &bytes, &size, &why)) {
    case read_result::missing: return;
    case read_result::failed:
        keep_old_first = true;
        say("Save RAM %s.srm cannot be read (%s): the game starts with empty RAM", name.c_str(), why.c_str());
        return;
    case read_result::ok: break;
    }
    if (!bytes.empty()) std::memcpy(machine.cart.sram, bytes.data(), bytes.size());
    if (size != want) {
        keep_old_first = true;
        say("Save RAM %s.srm is %llu bytes, the cartridge has %u: loaded as far as it fits", name.c_str(),
            static_cast<unsigned long long>(size), want);
    }
}

// Writes the RAM's file; true when it is on disk.
bool write_sram() {
    std::string why;
    if (keep_old_first) {
        std::string kept;
        if (!keep_as_backup(sram_file, &kept, &why)) {
            if (!failing) say("Save RAM not written: the old file cannot be kept (%s)", why.c_str());
            return false;
        }
        keep_old_first = false;
        if (!kept.empty()) log_message(2, "[SAVE] The old save RAM is kept as %s", kept.c_str());
    }
    if (!write_file_atomic(sram_file, machine.cart.sram, sram_layout.size, &why)) {
        if (!failing) say("Save RAM not written: %s", why.c_str());
        return false;
    }
    say("Save RAM written");
    return true;
}

void flush_sram(uint64_t now) {
    if (write_sram()) {
        writes_saved = writes_seen;
        failing = false;
    } else {
        failing = true;
        retry_at = now + kRetryMillis;
    }
}
}  // namespace

void saves_start(const char* image_path) {
    name = image_save_name(image_path);
    sram_file.clear();
    keep_old_first = failing = false;
    all_well = true;
    writes_seen = writes_saved = sram_writes;
    if (sram_layout.size != 0 && sram_layout.battery) {
        sram_file = folder(saves_settings.sram_dir, "saves") + "/" + name + ".srm";
        load_sram();
    }
    if (!saves_settings.load_state.empty()) {
        std::string why;
        if (state_read(saves_settings.load_state, &why) != state_load::ok) {
            say("State %s not loaded: %s", saves_settings.load_state.c_str(), why.c_str());
            all_well = false;
        }
    }
}

void saves_frame() { saves_frame_at(steady_ms()); }

void saves_frame_at(uint64_t now) {
    if (sram_file.empty()) return;
    if (sram_writes != writes_seen) {
        if (writes_seen == writes_saved) first_unsaved = now;
        writes_seen = sram_writes;
        last_change = now;
    }
    if (writes_seen == writes_saved) return;
    if (failing && now < retry_at) return;
    const uint64_t quiet = saves_settings.flush_ms != 0 ? saves_settings.flush_ms : kQuietMillis;
    const uint64_t longest = saves_settings.flush_ms != 0 ? saves_settings.flush_ms : kLongestMillis;
    if (now - last_change >= quiet || now - first_unsaved >= longest) flush_sram(now);
}

void saves_flush() {
    if (sram_file.empty()) return;
    writes_seen = sram_writes;
    if (writes_seen != writes_saved) flush_sram(steady_ms());
}

void saves_stop() {
    if (!saves_settings.save_state.empty()) {
        std::string why;
        if (!folder_exists_for(saves_settings.save_state, &why) || !state_write(saves_settings.save_state, &why)) {
            say("State not saved: %s", why.c_str());
            all_well = false;
        }
    }
    if (sram_file.empty()) return;
    writes_seen = sram_writes;
    if (writes_seen == writes_saved) return;
    failing = false;   // say it again: this is the last chance
    flush_sram(steady_ms());
    if (failing) all_well = false;
}

bool saves_all_well() { return all_well; }

std::string saves_sram_path() { return sram_file; }

std::string saves_slot_path(int n) {
    return folder(saves_settings.state_dir, "states") + "/" + name + "." + std::to_string(n) + ".state";
}

void saves_choose_slot(int n) {
    slot = n;
    say("Slot %d", slot);
}

void saves_save_slot() {
    std::string why;
    if (state_write(saves_slot_path(slot), &why)) say("State %d saved", slot);
    else say("State %d not saved: %s", slot, why.c_str());
}

void saves_load_slot() {
    std::string why;
    switch (state_read(saves_slot_path(slot), &why)) {
    case state_load::ok:
        sound_out_splice();
        say("State %d loaded", slot);
        break;
    case state_load::missing: say("No state in slot %d", slot); break;
    case state_load::refused: say("State %d not loaded: %s", slot, why.c_str()); break;
    }
}

bool saves_key(int key, bool down) {
    int digit = -1;
    if (key >= PK_0 && key <= PK_9) digit = key - PK_0;
    else if (key != PK_F5 && key != PK_F7) return false;
    const bool repeat = down && key_held[key];
    key_held[key] = down;
    if (!down || repeat) return true;
    if (digit >= 0) saves_choose_slot(digit);
    else if (key == PK_F5) saves_save_slot();
    else saves_load_slot();
    return true;
}
