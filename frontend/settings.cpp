// The settings record, its table of entries (section, name, default,
// comment), the default file's text, and reading the file with inih. The
// defaults are the table's default texts parsed like the file's values, so
// the written file and the built-in record cannot disagree.
#include "frontend/settings.h"
#include "frontend/keys.h"
#include "frontend/save_files.h"
#include "platform/files.h"
#include "platform/audio.h"
#include "platform/gamepad.h"
#include "platform/platform.h"
#include "present/sound_out.h"
#include <ini.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Filled at static initialisation by parsing every table entry's default text; entries() builds
// its table on its first call, so the table exists when this runs.
velmora_settings settings = settings_defaults();

namespace {
// Anything longer is not a settings file of ours.
constexpr size_t kLargestFile = 1 << 20;

// Chooses how apply parses an entry's text and where it stores it: E_BOOL and E_INT go through the
// entry's member pointers and bounds, the other kinds through fixed fields picked by pad and
// button.
enum entry_kind { E_BOOL, E_INT, E_REGION, E_ASPECT, E_PSG, E_PAD_TYPE, E_KEYS, E_BUTTONS, E_REWIND_KEYS,
                  E_REWIND_BUTTONS };

// One line of the settings file. value is both the text written into a new file and the text
// parsed for the built-in default; comment, when not null, is written on the line above.
struct entry {
    std::string section, name;
    const char* value;        // the default, as the file writes it
    const char* comment;
    entry_kind kind;
    bool velmora_settings::*flag = nullptr;   // E_BOOL
    int velmora_settings::*number = nullptr;  // E_INT
    // Inclusive bounds for E_INT only, e.g. lo 0 and hi 8 accept 0 and 8.
    int lo = 0, hi = 0;
    int pad = 0, button = 0;                  // E_PAD_TYPE, E_KEYS, E_BUTTONS
};

// Indexed by pad_button, so the names follow the enum's order and each pad section lists its
// buttons in that order.
const char* const kButtonNames[PAD_BUTTON_COUNT] = {"up", "down", "left", "right", "a", "b",
                                                     "c", "start", "x", "y", "z", "mode"};

// A name's position in this list is the number controller_button_by_name returns and the settings
// store for it.
const char* const kControllerNames[PB_COUNT] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "lefttrigger", "righttrigger"};

// Pad 1 keeps the keyboard's original keys; pad 2 sits on the other letters.
const char* const kDefaultKeys[2][PAD_BUTTON_COUNT] = {
    {"up kp8", "down kp2", "left kp4", "right kp6", "a", "s", "d", "enter", "q", "w", "e", "rshift"},
    {"t", "g", "f", "h", "j", "k", "l", "space", "u", "i", "o", "m"},
};
// A, B and C along the bottom row of faces (left, bottom, right), X and Z on
// the shoulders with Y on top.
const char* const kDefaultButtons[PAD_BUTTON_COUNT] = {
    "dpup", "dpdown", "dpleft", "dpright", "x", "a", "b", "start", "leftshoulder", "y", "rightshoulder", "back"};

// The file's layout follows this order: settings_default_text starts a new [section] whenever the
// section changes, so the entries of one section must stay next to each other.
const std::vector<entry>& entries() {
    static const std::vector<entry> table = [] {
        std::vector<entry> t;
        auto add = [&t](entry e) { t.push_back(std::move(e)); };
        add({"machine", "region", "auto", "console region: auto (from the cartridge's header), us, eu or jp", E_REGION});
        // e is reused for every entry needing member pointers or bounds; each brace assignment
        // resets all other members to their defaults (null pointers, zeros) before the extra
        // fields are set.
        entry e{"window", "scale", "0", "window size, a whole multiple of the picture: 1-8, or 0 for the largest up to 3 the desktop has room for", E_INT};
        e.number = &velmora_settings::scale, e.lo = 0, e.hi = 8;
        add(e);
        e = {"window", "fullscreen", "no", "start in full screen (Alt+Enter switches): yes or no", E_BOOL};
        e.flag = &velmora_settings::fullscreen;
        add(e);
        add({"window", "aspect", "square", "picture shape: square (the console's pixels) or 4:3 (a television's)", E_ASPECT});
        e = {"window", "integer_scaling", "yes", "a resized window and the full screen show whole multiples only, with black bars: yes or no", E_BOOL};
        e.flag = &velmora_settings::integer_scaling;
        add(e);
        e = {"window", "smoothing", "no", "smooth the scaled picture instead of keeping it sharp: yes or no", E_BOOL};
        e.flag = &velmora_settings::smoothing;
        add(e);
        e = {"window", "vsync", "yes", "show pictures in step with the display's refresh: yes or no", E_BOOL};
        e.flag = &velmora_settings::vsync;
        add(e);
        e = {"window", "splash", "yes", "show the splash picture for a second at start: yes or no", E_BOOL};
        e.flag = &velmora_settings::splash;
        add(e);
        e = {"window", "scanlines", "no", "darken every last row of each picture line when the picture is a whole multiple of it (2x and up), as a television's scanlines: yes or no", E_BOOL};
        e.flag = &velmora_settings::scanlines;
        add(e);
        e = {"window", "pause_on_focus_loss", "yes", "pause while another window has the keyboard: yes or no", E_BOOL};
        e.flag = &velmora_settings::pause_on_focus_loss;
        add(e);
        e = {"window", "run_ahead", "0", "frames the picture runs ahead of the game, hiding as many frames of its input lag; each costs a frame of emulation: 0-4", E_INT};
        e.number = &velmora_settings::run_ahead, e.lo = 0, e.hi = 4;
        add(e);
        e = {"window", "frame_skip", "0", "0 or 1 shows every frame, n every n-th (plus and minus change it): 0-60", E_INT};
        e.number = &velmora_settings::frame_skip, e.lo = 0, e.hi = 60;
        add(e);
        e = {"audio", "latency", "40", "the most a sound waits to be heard, in milliseconds: 10-50", E_INT};
        // The upper bound is the stream's own latency limit rather than a literal.
        e.number = &velmora_settings::audio_latency_ms, e.lo = 10, e.hi = stream_longest_latency_ms;
        add(e);
        e = {"audio", "rate", "48000", "sample rate asked of the sound device, in Hz: 8000-192000", E_INT};
        e.number = &velmora_settings::audio_rate, e.lo = 8000, e.hi = 192000;
        add(e);
        e = {"audio", "volume", "100", "the sound's volume in percent ([ and ] change it by 10, \\ mutes): 0-100", E_INT};
        e.number = &velmora_settings::volume, e.lo = 0, e.hi = 100;
        add(e);
        add({"audio", "psg_output", "stream", "where the square-wave chip plays: stream (mixed in), wave or midi", E_PSG});
        e = {"audio", "fm_ladder", "yes", "the first consoles' FM chip, whose DAC steps make quiet notes louder and grittier (no: the later one's): yes or no", E_BOOL};
        e.flag = &velmora_settings::fm_ladder;
        add(e);
        e = {"rewind", "enabled", "yes", "keep the last frames to run the game backwards through: yes or no", E_BOOL};
        e.flag = &velmora_settings::rewind;
        add(e);
        e = {"rewind", "seconds", "60", "how far back the game can run, in seconds: 1-600", E_INT};
        e.number = &velmora_settings::rewind_seconds, e.lo = 1, e.hi = 600;
        add(e);
        e = {"rewind", "memory", "64", "the most memory the history takes, in megabytes (when full, the oldest frames go): 8-1024", E_INT};
        e.number = &velmora_settings::rewind_memory_mb, e.lo = 8, e.hi = 1024;
        add(e);
        // These take the same names and the same limit of four as pad keys, because apply hands
        // them to the same parse_names.
        add({"rewind", "key", "backspace", "keys that run the game backwards while held, up to four, named as the pads' keys below", E_REWIND_KEYS});
        add({"rewind", "button", "lefttrigger", "controller buttons that do the same, named as the controllers' below", E_REWIND_BUTTONS});
        // Sections pad1 and pad2, each with a type line and one line per button; only the first
        // button line carries the long comment, as a null comment writes nothing.
        for (int pad = 0; pad < 2; ++pad) {
            const std::string keys = "pad" + std::to_string(pad + 1);
            // Only pad 2's comment offers none: apply allows none only when e.pad is 1, so none on
            // pad1 is a bad value.
            e = {keys, "type", "3", pad == 0 ? "pad type: 3 or 6 buttons" : "pad type: 3 or 6 buttons, or none", E_PAD_TYPE};
            e.pad = pad;
            add(e);
            for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
                e = {keys, kButtonNames[b], kDefaultKeys[pad][b],
                     b == 0 ? "keys, up to four each: a-z, 0-9, up, down, left, right, enter, space, lshift, "
                              "rshift, lctrl, rctrl, kp0-kp9, f1-f12, ... or none"
                            : nullptr,
                     E_KEYS};
                e.pad = pad, e.button = b;
                add(e);
            }
        }
        // The controller sections come after both key sections, and both pads get the same default
        // buttons.
        for (int pad = 0; pad < 2; ++pad) {
            const std::string section = "pad" + std::to_string(pad + 1) + ".controller";
            for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
                e = {section, kButtonNames[b], kDefaultButtons[b],
                     b == 0 ? (pad == 0 ? "controller 1's buttons, up to four each: a b x y back start guide leftshoulder "
                                          "rightshoulder lefttrigger righttrigger leftstick rightstick dpup dpdown "
                                          "dpleft dpright"
                                        : "controller 2's buttons, named as above (a left stick always moves, as the d-pad)")
                            : nullptr,
                     E_BUTTONS};
                e.pad = pad, e.button = b;
                add(e);
            }
        }
        return t;
    }();
    return table;
}

// Case-insensitive match against four spellings each, so "YES" and "On" both read as true;
// anything else returns false and leaves *out unchanged.
bool parse_bool(const char* text, bool* out) {
    static const char* const kTrue[] = {"yes", "true", "on", "1"};
    static const char* const kFalse[] = {"no", "false", "off", "0"};
    for (const char* t : kTrue)
        if (strcasecmp(text, t) == 0) return *out = true, true;
    for (const char* f : kFalse)
        if (strcasecmp(text, f) == 0) return *out = false, true;
    return false;
}

// The whole text must be one base-10 number in range: "40" passes, "40ms" fails at *end, "" fails
// because end stays at text, and a number too big for a long sets errno.
bool parse_int(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// Up to kKeysPerButton names, separated by spaces; "none" (or nothing) is no key.
template <typename Lookup>
bool parse_names(const char* text, int unused, int* out, Lookup lookup) {
    // Names are gathered here first, so a rejected value leaves out unchanged.
    int found[kKeysPerButton];
    int count = 0;
    std::istringstream words(text);
    std::string word;
    bool none = false;
    while (words >> word) {
        if (word == "none") {
            none = true;
            continue;
        }
        const int v = lookup(word);
        // An unknown word, looked up as the unused value, or a fifth name rejects the whole value,
        // e.g. "a b c d e" fails.
        if (v == unused || count == kKeysPerButton) return false;
        found[count++] = v;
    }
    // none with real names is refused ("a none" fails); none alone, or an empty value, sets all
    // four slots to unused.
    if (none && count > 0) return false;
    for (int i = 0; i < kKeysPerButton; ++i) out[i] = i < count ? found[i] : unused;
    return true;
}

// Linear search; -1 for an unknown name, which parse_names takes as its unused value so the value
// is refused.
int controller_button_by_name(const std::string& name) {
    for (int b = 0; b < PB_COUNT; ++b)
        if (name == kControllerNames[b]) return b;
    return -1;
}

// Applies one value; false when it is not one the entry takes.
bool apply(const entry& e, const char* value, velmora_settings* s) {
    // Writes straight into *s; handle passes a copy and keeps it only when this returns true.
    switch (e.kind) {
    case E_BOOL: return parse_bool(value, &(s->*e.flag));
    case E_INT: return parse_int(value, e.lo, e.hi, &(s->*e.number));
    case E_REGION: return settings_parse_region(value, &s->region);
    case E_ASPECT:
        // Exact, case-sensitive matches, unlike booleans: "Square" is a bad value.
        if (std::strcmp(value, "square") == 0) return s->tv_aspect = false, true;
        if (std::strcmp(value, "4:3") == 0) return s->tv_aspect = true, true;
        return false;
    case E_PSG: return sound_parse_psg_output(value, &s->psg_output);
    // e.pad == 1 lets only the second pad be none, so the first pad always has a type.
    case E_PAD_TYPE: return settings_parse_pad_type(value, e.pad == 1, &s->pads[e.pad].type);
    case E_KEYS:
        return parse_names(value, PK_NONE, s->pads[e.pad].keys[e.button],
                           [](const std::string& w) { return key_by_name(w); });
    case E_BUTTONS:
        return parse_names(value, -1, s->pads[e.pad].buttons[e.button], controller_button_by_name);
    case E_REWIND_KEYS:
        return parse_names(value, PK_NONE, s->rewind_keys, [](const std::string& w) { return key_by_name(w); });
    case E_REWIND_BUTTONS: return parse_names(value, -1, s->rewind_buttons, controller_button_by_name);
    }
    return false;
}

// Exact, case-sensitive linear search over the whole table; null when no entry has both the
// section and the name.
const entry* find_entry(const char* section, const char* name) {
    for (const entry& e : entries())
        if (e.section == section && e.name == name) return &e;
    return nullptr;
}

// True when any entry lives in the section; tells an unknown name in a known section apart from an
// unknown section.
bool known_section(const char* section) {
    for (const entry& e : entries())
        if (e.section == section) return true;
    return false;
}

// One parse: the file's lines, handed to inih one at a time so that every
// call of the handler knows its line, and every line inih passes over
// without a call can be told apart from a blank, a comment or a section.
struct reading {
    const char* path;
    velmora_settings* out;
    std::vector<std::string>* warnings;
    std::vector<std::string> lines;
    // Because read_line gives inih one line per call, this is also the 1-based number of the line
    // inih is working on.
    size_t next = 0;               // lines handed out
    std::vector<bool> used;        // the handler was called for the line
    // Lines read_line had to cut to fit inih's buffer; their values are never applied.
    std::vector<bool> too_long;
    // The newline separates section from name, and neither can hold one since both come from a
    // single line.
    std::map<std::string, int> seen;   // "section\nname" -> first line
    // inih's buffer size as last passed to read_line, used to name the length limit in warnings.
    int max_line = 0;
    std::vector<std::pair<int, std::string>> found;   // warnings by line, given out in line order

    // Warnings are collected here, not in the caller's list, because handle and the later line
    // scan produce them out of line order.
    void warn(int line, const std::string& text) {
        found.emplace_back(line, std::string(path) + ":" + std::to_string(line) + ": " + text);
    }
};

// Takes the place of fgets for inih: copies one stored line into the num-byte buffer, always
// ending with a newline and a terminator. A line that would not fit is cut and flagged: with num
// 200, at most 198 characters fit.
char* read_line(char* str, int num, void* stream) {
    auto* r = static_cast<reading*>(stream);
    if (r->next >= r->lines.size()) return nullptr;
    const std::string& line = r->lines[r->next];
    r->max_line = num;
    size_t n = line.size();
    if (n + 1 >= static_cast<size_t>(num)) {
        r->too_long[r->next] = true;
        n = static_cast<size_t>(num) - 2;
    }
    std::memcpy(str, line.data(), n);
    str[n] = '\n';
    str[n + 1] = '\0';
    r->next += 1;
    return str;
}

// Strips spaces, tabs and carriage returns from both ends; a line of only those gives "".
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") + 1 - a);
}

// Always returns 1, so inih records no error of its own and every problem is reported through
// warn.
int handle(void* user, const char* section, const char* name, const char* value) {
    auto* r = static_cast<reading*>(user);
    const int line = static_cast<int>(r->next);   // the line just handed out, counted from 1
    const size_t index = r->next - 1;
    if (r->too_long[index]) return 1;             // reported with the unparsed lines
    r->used[index] = true;
    // An indented line after a setting reaches us as a continuation of it.
    const std::string raw = trimmed(r->lines[index]);
    // A setting's own line starts with its name ("scale = 2" starts with "scale"); a continuation
    // line that inih passes under the same name does not, so it is refused here.
    if (raw.compare(0, std::strlen(name), name) != 0) {
        r->warn(line, "cannot be understood (an indented line continues no setting); ignored");
        return 1;
    }
    const entry* e = find_entry(section, name);
    if (e == nullptr) {
        if (known_section(section))
            r->warn(line, std::string("unknown setting \"") + name + "\" in [" + section + "]; ignored");
        else if (section[0] == '\0')   // no section line to warn at
            r->warn(line, std::string("unknown section []; \"") + name + "\" ignored");
        // A named unknown section was warned about once, at its line.
        return 1;
    }
    const std::string key = std::string(section) + "\n" + name;
    // The first accepted line wins; later lines for the same setting only warn.
    if (auto it = r->seen.find(key); it != r->seen.end()) {
        r->warn(line, std::string(name) + " is set again (first on line " + std::to_string(it->second) +
                          "); keeping the first");
        return 1;
    }
    // Applied to a copy so that a refused value changes nothing in the caller's record.
    velmora_settings trial = *r->out;
    if (!apply(*e, value, &trial)) {
        r->warn(line, std::string("bad value \"") + value + "\" for " + name + "; keeping " + e->value);
        return 1;
    }
    // Recorded only once a value is accepted, so a bad line does not block a later good line for
    // the same setting.
    r->seen[key] = line;
    *r->out = trial;
    return 1;
}

bool read_file(const char* path, std::string* text, std::string* reason) {
    // Looked at before opening: a pipe or device is never opened.
    std::error_code ec;
    // status follows links, so a link to a regular file is read and a link to a pipe or device is
    // refused.
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec) {
        *reason = ec.message();
        return false;
    }
    if (st.type() != std::filesystem::file_type::regular) {
        *reason = "not a regular file";
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // An error getting the size is let through; the read below enforces the same limit.
    if (!ec && size > kLargestFile) {
        *reason = "larger than a settings file can be";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = std::strerror(errno);
        return false;
    }
    // One byte more than the limit, so a file that grows after the size check is still caught: a
    // gcount of kLargestFile + 1 means too large.
    text->assign(kLargestFile + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    // Reaching end of file before the buffer is full sets eofbit and failbit, not badbit, so only
    // a real read error stops here.
    if (in.bad()) {
        *reason = std::strerror(errno);
        return false;
    }
    text->resize(static_cast<size_t>(in.gcount()));
    if (text->size() > kLargestFile) {
        *reason = "larger than a settings file can be";
        return false;
    }
    return true;
}
}  // namespace

// The index is the REGION_* value: auto 0, us 1, eu 2, jp 3; the match is case-sensitive.
bool settings_parse_region(const char* text, int* out) {
    static const char* const kNames[] = {"auto", "us", "eu", "jp"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return *out = i, true;
    return false;
}

bool settings_parse_pad_type(const char* text, bool allow_none, int* out) {
    if (std::strcmp(text, "3") == 0) return *out = PAD_TYPE_3, true;
    if (std::strcmp(text, "6") == 0) return *out = PAD_TYPE_6, true;
    if (allow_none && std::strcmp(text, "none") == 0) return *out = PAD_TYPE_NONE, true;
    return false;
}

// Starts zero-initialised, then parses each default text in table order, the same path a file's
// values take.
velmora_settings settings_defaults() {
    velmora_settings s{};
    for (const entry& e : entries()) apply(e, e.value, &s);
    return s;
}

// An empty base gives "", so callers can tell that no place is known.
std::string settings_default_path() {
    const std::string base = plat_user_config_home();
    if (base.empty()) return "";
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    return base + sep + "velmora" + sep + "velmora.ini";
}

// A fixed header, then every entry in table order, with a blank line and a [section] line whenever
// the section changes.
std::string settings_default_text() {
    std::string text =
        "; Velmora's settings. Each line is name = value; a line that cannot be understood\n"
        "; is reported when Velmora starts, and that setting keeps its default. This file\n"
        "; was written with every default; Velmora never writes it again.\n";
    std::string section;
    for (const entry& e : entries()) {
        if (e.section != section) {
            section = e.section;
            text += "\n[" + section + "]\n";
        }
        if (e.comment != nullptr) text += std::string("; ") + e.comment + "\n";
        text += e.name + " = " + e.value + "\n";
    }
    return text;
}

// Reads the whole file, splits it into lines, feeds them to inih one at a time, then looks at the
// lines inih never handed to handle. Returns true whenever the file was read, however many
// warnings there were.
bool settings_read(const char* path, velmora_settings* out, std::vector<std::string>* warnings) {
    std::string text, reason;
    if (!read_file(path, &text, &reason)) {
        warnings->push_back(std::string("cannot read ") + path + ": " + reason + "; using the defaults");
        return false;
    }
    reading r{path, out, warnings, {}, 0, {}, {}, {}, 0, {}};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops a carriage return so that lines ending in CR LF parse like lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        r.lines.push_back(line);
    }
    r.used.assign(r.lines.size(), false);
    r.too_long.assign(r.lines.size(), false);
    // Its return value is not used: handle never fails, and lines inih passes over are found by
    // the scan below.
    ini_parse_stream(read_line, &r, handle, &r);
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        // A cut line warns here even if handle saw it, as handle returns early for it without
        // marking it used.
        if (r.too_long[i]) {
            r.warn(line, "line longer than " + std::to_string(r.max_line - 2) + " characters; ignored");
            continue;
        }
        if (r.used[i]) continue;
        std::string t = trimmed(r.lines[i]);
        if (i == 0 && t.rfind("\xEF\xBB\xBF", 0) == 0) t = trimmed(t.substr(3));   // a byte-order mark
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        // A section line is warned about only here, once, which is why handle stays silent for
        // names in a named unknown section.
        if (t[0] == '[' && t.find(']') != std::string::npos) {
            const std::string name = t.substr(1, t.find(']') - 1);
            if (!known_section(name.c_str())) r.warn(line, "unknown section [" + name + "]; its settings are ignored");
            continue;
        }
        r.warn(line, "cannot be understood (expected name = value or [section]); ignored");
    }
    // Orders warnings by line; the stable sort keeps the issue order of warnings on the same line.
    std::stable_sort(r.found.begin(), r.found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& w : r.found) warnings->push_back(std::move(w.second));
    return true;
}

// The default file is written only when create is set, path is non-empty and symlink_status finds
// nothing at all. A dangling link counts as present and goes on to settings_read.
void settings_load(const char* path, bool create, velmora_settings* out, std::vector<std::string>* warnings) {
    std::error_code ec;
    // Nothing there, not even a dangling link: the default file is written.
    if (create && path[0] != '\0') {
        (void)std::filesystem::symlink_status(path, ec);
        if (ec == std::errc::no_such_file_or_directory) {
            const std::string p = path;
            const std::string text = settings_default_text();
            std::string failed;
            // Both '/' and the platform's separator end the folder part: "cfg/velmora/velmora.ini"
            // creates "cfg/velmora". A file at the very start of the path, such as "/velmora.ini",
            // needs no folder.
            const char separators[] = {'/', static_cast<char>(std::filesystem::path::preferred_separator), '\0'};
            const size_t end = p.find_last_of(separators);
            if (end != std::string::npos && end > 0) ec = create_folders(p.substr(0, end), &failed);
            else ec.clear();
            if (!ec) plat_create_new_file(p, &ec);
            if (ec) {
                warnings->push_back("cannot write " + p + ": " + ec.message() + "; using the defaults");
                return;
            }
            // After the default file is written, *out is not read back from it and stays as the
            // caller passed it.
            std::ofstream file(p, std::ios::binary | std::ios::trunc);
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            file.close();
            // Checked after close, so a failed write or close is reported.
            if (file.fail()) warnings->push_back("cannot write " + p + "; using the defaults");
            return;
        }
    }
    settings_read(path, out, warnings);
}
