// Key scripts: parsing, and feeding the due events to the key state and the
// main window's message queue.
#include "frontend/keys.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// Pairs a key's name, as scripts and the settings file write it, with its platform key code.
struct key_name {
    const char* name;
    int key;
};
// Both lookups below scan this table from the front and stop at the first match.
constexpr key_name kKeyNames[] = {
    {"up", PK_UP},       {"down", PK_DOWN},     {"left", PK_LEFT},       {"right", PK_RIGHT},
    {"kp8", PK_KP8},     {"kp2", PK_KP2},       {"kp4", PK_KP4},         {"kp6", PK_KP6},
    {"enter", PK_RETURN}, {"a", PK_A},          {"s", PK_S},             {"d", PK_D},
    {"escape", PK_ESCAPE}, {"f1", PK_F1},       {"f2", PK_F2},           {"plus", PK_PLUS},
    {"minus", PK_MINUS}, {"kp_plus", PK_KP_PLUS}, {"kp_minus", PK_KP_MINUS},
    {"b", PK_B}, {"c", PK_C}, {"e", PK_E}, {"f", PK_F}, {"g", PK_G}, {"h", PK_H}, {"i", PK_I},
    {"j", PK_J}, {"k", PK_K}, {"l", PK_L}, {"m", PK_M}, {"n", PK_N}, {"o", PK_O}, {"p", PK_P},
    {"q", PK_Q}, {"r", PK_R}, {"t", PK_T}, {"u", PK_U}, {"v", PK_V}, {"w", PK_W}, {"x", PK_X},
    {"y", PK_Y}, {"z", PK_Z},
    {"0", PK_0}, {"1", PK_1}, {"2", PK_2}, {"3", PK_3}, {"4", PK_4}, {"5", PK_5}, {"6", PK_6},
    {"7", PK_7}, {"8", PK_8}, {"9", PK_9},
    {"f3", PK_F3}, {"f4", PK_F4}, {"f5", PK_F5}, {"f6", PK_F6}, {"f7", PK_F7}, {"f8", PK_F8},
    {"f9", PK_F9}, {"f10", PK_F10}, {"f11", PK_F11}, {"f12", PK_F12},
    {"kp0", PK_KP0}, {"kp1", PK_KP1}, {"kp3", PK_KP3}, {"kp5", PK_KP5}, {"kp7", PK_KP7}, {"kp9", PK_KP9},
    {"kp_multiply", PK_KP_MULTIPLY}, {"kp_divide", PK_KP_DIVIDE}, {"kp_period", PK_KP_PERIOD},
    {"tab", PK_TAB}, {"space", PK_SPACE}, {"backspace", PK_BACKSPACE}, {"insert", PK_INSERT},
    {"delete", PK_DELETE}, {"home", PK_HOME}, {"end", PK_END}, {"page_up", PK_PAGE_UP},
    {"page_down", PK_PAGE_DOWN}, {"lshift", PK_LSHIFT}, {"rshift", PK_RSHIFT}, {"lctrl", PK_LCTRL},
    {"rctrl", PK_RCTRL}, {"lalt", PK_LALT}, {"ralt", PK_RALT}, {"comma", PK_COMMA}, {"period", PK_PERIOD},
    {"slash", PK_SLASH}, {"semicolon", PK_SEMICOLON}, {"apostrophe", PK_APOSTROPHE},
    {"lbracket", PK_LBRACKET}, {"rbracket", PK_RBRACKET}, {"backslash", PK_BACKSLASH}, {"grave", PK_GRAVE},
};

bool fail(std::string* error, int line, const std::string& reason) {
    *error = "line " + std::to_string(line) + ": " + reason;
    return false;
}
}  // namespace

// The match is exact and case-sensitive: "Up" or "ENTER" gives PK_NONE.
int key_by_name(const std::string& name) {
    for (const key_name& k : kKeyNames)
        if (name == k.name) return k.key;
    return PK_NONE;
}

// Null for any code that has no entry in the table.
const char* key_name_of(int key) {
    for (const key_name& k : kKeyNames)
        if (k.key == key) return k.name;
    return nullptr;
}

// The events and the next index are reset first, so a parsed script is fed from its start; on
// failure out keeps the events read before the bad line, unsorted.
bool key_script_parse(const std::string& text, key_script* out, std::string* error) {
    out->events.clear();
    out->next = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first '#' is dropped before splitting, so "10 a down # press" reads
        // as three words and a comment-only line becomes blank.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame_text, name, state, extra;
        // The line counter has already advanced, so later error messages still name the file's own
        // line numbers.
        if (!(words >> frame_text)) continue;   // blank or comment only
        if (!(words >> name >> state)) return fail(error, number, "expected FRAME KEY down|up");
        if (words >> extra) return fail(error, number, "unexpected \"" + extra + "\"");
        // Digits only rejects signs such as "-5", and at most 18 digits stays below 2^64, so
        // stoull can neither wrap nor throw.
        if (frame_text.find_first_not_of("0123456789") != std::string::npos || frame_text.size() > 18)
            return fail(error, number, "bad frame number \"" + frame_text + "\"");
        key_event e{};
        e.frame = std::stoull(frame_text);
        // A starts-with test; only one prefix is removed, so "alt+enter" gives Alt with "enter",
        // while "alt+alt+a" fails as the unknown key "alt+a".
        if (name.rfind("alt+", 0) == 0) {
            e.alt = true;
            name.erase(0, 4);
        }
        e.key = key_by_name(name);
        if (e.key == PK_NONE) return fail(error, number, "unknown key \"" + name + "\"");
        // down starts false from e{}, so "up" needs no assignment; any other word is an error.
        if (state == "down") e.down = true;
        else if (state != "up") return fail(error, number, "expected down or up, not \"" + state + "\"");
        out->events.push_back(e);
    }
    // Stable, so events in the same frame keep their file order ("5 a down" before "5 a up" still
    // presses then releases), while the file need not be in frame order.
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const key_event& x, const key_event& y) { return x.frame < y.frame; });
    return true;
}

// A file that cannot be opened fails with "cannot read PATH", with no line number; otherwise the
// whole text goes to the parser.
bool key_script_load(const char* path, key_script* out, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return key_script_parse(text.str(), out, error);
}

// next only moves forward, so each event is fed once: a repeated or earlier frame feeds nothing,
// and after skipped frames every overdue event is fed at once.
void key_script_apply(key_script* script, uint64_t frame) {
    while (script->next < script->events.size() && script->events[script->next].frame <= frame) {
        const key_event& e = script->events[script->next++];
        // The polled key state is set even when there is no main window to post the message to.
        plat_headless_set_key(e.key, e.down);
        // Alt events use the system forms: "alt+enter down" posts PM_SYSKEYDOWN with PK_RETURN.
        int type = e.alt ? (e.down ? PM_SYSKEYDOWN : PM_SYSKEYUP) : (e.down ? PM_KEYDOWN : PM_KEYUP);
        if (main_window != nullptr) plat_post_message(main_window, type, static_cast<uintptr_t>(e.key), 0);
    }
}
