// Key scripts for velmora-run --keys: timed key presses fed through the same
// path as real keys. One event per line, "FRAME KEY down|up"; '#' starts a
// comment. KEY is a key name (up, down, left, right, kp0-kp9, enter, a-z,
// 0-9, escape, f1-f12, plus, minus, kp_plus, kp_minus, tab, space, lshift,
// rshift, ...: the names the settings file uses), with "alt+" in front for a
// key pressed with Alt held (alt+enter).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct key_event {
    uint64_t frame;
    int key;      // plat_key
    bool down;
    bool alt;
};

struct key_script {
    std::vector<key_event> events;   // in frame order, as written within a frame
    size_t next = 0;                 // first event not fed yet
};

// Parses a script. On failure returns false with "line N: reason" in error.
bool key_script_parse(const std::string& text, key_script* out, std::string* error);
bool key_script_load(const char* path, key_script* out, std::string* error);

// The key name's plat_key, or PK_NONE; and a key's name, or null.
int key_by_name(const std::string& name);
const char* key_name_of(int key);

// At the start of a frame: feeds every event due by then. Each sets the
// key's state (for the polled keys) and posts the key message to the main
// window (key down/up, or the system forms with Alt).
void key_script_apply(key_script* script, uint64_t frame);
