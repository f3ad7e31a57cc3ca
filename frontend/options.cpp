// velmora's command line (see options.h).
#include "frontend/options.h"
#include "frontend/settings.h"
#include "frontend/cheat_codes.h"
#include <cstdlib>
#include <cstring>

namespace {
// The whole text must be a base-10 integer from 1 to 8: "3x" fails because end stops at 'x', ""
// because end equals text; *out is written only on success.
bool parse_scale(const char* text, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 8) return false;
    *out = static_cast<int>(v);
    return true;
}
}  // namespace

const char* velmora_version() { return "Velmora .13b"; }

const char* velmora_usage() {
    return "usage: velmora [OPTIONS] [IMAGE]\n"
           "Runs a Mega Drive / Genesis cartridge image (.bin, .md, .gen, .smd, or one of them\n"
           "zipped or gzipped); without an image, the built-in demo.\n"
           "\n"
           "  -h, --help              show this text and end\n"
           "  -v, --version           show the version and end\n"
           "  --config FILE           read the settings from FILE instead of\n"
           "                          $XDG_CONFIG_HOME/velmora/velmora.ini\n"
           "                          (%APPDATA%\\velmora\\velmora.ini on Windows)\n"
           "  --fullscreen            start in full screen (Alt+Enter switches)\n"
           "  --scale N               window size, N times the picture (1-8; reduced to what\n"
           "                          the desktop has room for)\n"
           "  --region auto|us|eu|jp  console region (auto: from the cartridge)\n"
           "  --pad1 3|6              pad 1: three or six buttons\n"
           "  --pad2 3|6|none         pad 2: three or six buttons, or nothing plugged in\n"
           "  --gdb PORT              wait for GDB's remote protocol on 127.0.0.1:PORT before\n"
           "                          the first instruction (see the README)\n"
           "  --cheat CODE            a Game Genie (ABCD-EFGH) or Action Replay (FFxxxx:yyyy)\n"
           "                          code; repeat for more (see also the cheats file)\n"
           "\n"
           "Keys: arrows, Enter, A, S, D play pad 1 (Q, W, E, Right Shift: X, Y, Z, Mode);\n"
           "T, F, G, H, Space, J, K, L play pad 2. P pauses, F12 resets, Tab held runs fast,\n"
           "F9 saves a screenshot, 0-9 choose a save slot, F5 saves the state there and F7\n"
           "loads it, + and - change the frame skip, F1 draws whole frames at once (faster;\n"
           "mid-frame effects are not drawn) and F2 line by line again, Alt+Enter switches\n"
           "full screen, Escape ends. [ and ] change the volume, \\ mutes, . runs one frame\n"
           "while paused, F4 lists recent cartridges; a cartridge dropped on the window\n"
           "opens. Every pad key can be changed in the settings file.\n";
}

// Same scheme as the scale: "8080" gives 8080, while "0", "70000" and "80a" return false and leave
// *out unchanged.
bool parse_port(const char* text, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 65535) return false;
    *out = static_cast<int>(v);
    return true;
}

// Fields never named keep the defaults out already holds; an option's value is always the next
// argument, consumed by ++i.
bool parse_command_line(int argc, char* const* argv, command_line* out, std::string* error) {
    std::string path;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // a[1] exists because a[0] is '-'; single-dash words fall through to the short checks or
        // into the path.
        if (!options_ended && a[0] == '-' && a[1] == '-') {
            // The next argument is taken whatever it looks like, so "--config --fullscreen" reads
            // "--fullscreen" as the file name.
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            // Builds "OPTION needs WHAT", e.g. "--scale needs a whole number from 1 to 8", and
            // returns false so the caller can return it directly.
            auto needs = [&](const char* what) {
                *error = std::string(a) + " needs " + what;
                return false;
            };
            // After "--" every argument, even "--help" or "-h", becomes part of the image path.
            if (std::strcmp(a, "--") == 0) {
                options_ended = true;
            } else if (std::strcmp(a, "--help") == 0) {
                out->help = true;
            } else if (std::strcmp(a, "--version") == 0) {
                out->version = true;
            } else if (std::strcmp(a, "--fullscreen") == 0) {
                out->fullscreen = true;
            } else if (std::strcmp(a, "--config") == 0) {
                if (value == nullptr || value[0] == '\0') return needs("a file name");
                out->config = value;
                ++i;
            } else if (std::strcmp(a, "--scale") == 0) {
                if (value == nullptr || !parse_scale(value, &out->scale)) return needs("a whole number from 1 to 8");
                ++i;
            } else if (std::strcmp(a, "--region") == 0) {
                if (value == nullptr || !settings_parse_region(value, &out->region)) return needs("auto, us, eu or jp");
                ++i;
            } else if (std::strcmp(a, "--gdb") == 0) {
                if (value == nullptr || !parse_port(value, &out->gdb_port)) return needs("a port from 1 to 65535");
                ++i;
            } else if (std::strcmp(a, "--cheat") == 0) {
                // The code is checked at once so a bad one stops parsing with cheat_refusal's
                // text; only the code's text is kept, and the parsed patch is discarded.
                if (value == nullptr || value[0] == '\0') return needs("a Game Genie or Action Replay code");
                cheat_patch patch{};
                std::string why;
                if (!cheat_parse(value, &patch, &why)) {
                    *error = "--cheat " + cheat_refusal(value, why);
                    return false;
                }
                out->cheats.push_back(value);
                ++i;
            } else if (std::strcmp(a, "--pad1") == 0 || std::strcmp(a, "--pad2") == 0) {
                // a[5] is the digit of "--pad1" or "--pad2", giving index 0 or 1; the flag is true
                // only for pad 2, matching the message that offers "none" only there.
                const int pad = a[5] - '1';
                if (value == nullptr || !settings_parse_pad_type(value, pad == 1, &out->pad_types[pad]))
                    return needs(pad == 0 ? "3 or 6" : "3, 6 or none");
                ++i;
            } else {
                *error = std::string("unknown option ") + a;
                return false;
            }
            // Any long option, known or handled, skips the short-option and path checks below.
            continue;
        }
        // Only the exact words "-h" and "-v" before "--" are options; "-x" joins the path.
        if (std::strcmp(a, "-h") == 0 && !options_ended) {
            out->help = true;
            continue;
        }
        if (std::strcmp(a, "-v") == 0 && !options_ended) {
            out->version = true;
            continue;
        }
        // Words join with single spaces: "My" and "Game.bin" give "My Game.bin"; runs of spaces in
        // the real name are not recovered.
        if (!path.empty()) path += ' ';
        path += a;
    }
    // Always assigned, "" when no image was given.
    out->image = path;
    return true;
}

// Only what was given overrides: -1 marks an absent scale, region or pad type, and fullscreen can
// only be turned on; config, gdb_port and cheats are not applied here.
void apply_command_line(const command_line& cl, velmora_settings* s) {
    if (cl.fullscreen) s->fullscreen = true;
    if (cl.scale > 0) s->scale = cl.scale;
    if (cl.region >= 0) s->region = cl.region;
    for (int pad = 0; pad < 2; ++pad)
        if (cl.pad_types[pad] >= 0) s->pads[pad].type = cl.pad_types[pad];
}
