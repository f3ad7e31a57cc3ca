// The player's settings: one record (`settings`) that the window, the keys,
// the presentation and sound read, filled from built-in defaults, then the
// settings file, then the command line. The file is an INI file read with
// inih; it is written with every setting, its default and a comment when it
// does not exist yet, and never written over after that.
#pragma once
#include <string>
#include <vector>

// A pad's buttons in the order the settings file lists them.
enum pad_button : int {
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_A, PAD_B, PAD_C, PAD_START,
    PAD_X, PAD_Y, PAD_Z, PAD_MODE,
    PAD_BUTTON_COUNT
};
inline constexpr int kKeysPerButton = 4;      // keys (or controller buttons) that may drive one button

enum : int { REGION_AUTO = 0, REGION_US, REGION_EU, REGION_JP };
enum : int { PAD_TYPE_NONE = 0, PAD_TYPE_3 = 3, PAD_TYPE_6 = 6 };

struct pad_settings {
    int type;                                         // PAD_TYPE_*; pad 1 is never NONE
    int keys[PAD_BUTTON_COUNT][kKeysPerButton];       // plat_key values, PK_NONE where unused
    int buttons[PAD_BUTTON_COUNT][kKeysPerButton];    // plat_pad_button values, -1 where unused
};

struct velmora_settings {
    int region;               // REGION_*
    int scale;                // 1-8, or 0: the largest up to 3 that the desktop has room for
    bool fullscreen;          // start in full screen
    bool tv_aspect;           // show the picture at 4:3 instead of with square pixels
    bool integer_scaling;     // a resized window or the full screen shows whole multiples only
    bool smoothing;           // filter the picture when it is scaled (else sharp)
    bool vsync;               // present in step with the display
    bool splash;              // show the splash window at start
    bool scanlines;           // every picture line's last row darkened at whole multiples of 2 and up
    bool pause_on_focus_loss; // pause while the window is not the one with the keyboard
    int frame_skip;           // 0 or 1: every frame shown; n: every n-th
    int audio_latency_ms;     // 10-50
    int audio_rate;           // 8000-192000
    int volume;               // 0-100 percent of the mixed stream
    int psg_output;           // PSG_TO_* (present/sound_out.h)
    bool fm_ladder;           // the first model's YM2612 DAC steps (else the later integrated chip's)
    int run_ahead;            // 0-4: each shown frame is the machine that many frames further on
    bool rewind;              // keep a history of the last frames to step back through
    int rewind_seconds;       // 1-600: the history's depth
    int rewind_memory_mb;     // 8-1024: the most memory it takes
    int rewind_keys[kKeysPerButton];      // held, the game runs backwards (plat_key values)
    int rewind_buttons[kKeysPerButton];   // the same on any controller (plat_pad_button values)
    pad_settings pads[2];
};

extern velmora_settings settings;

// The built-in defaults.
velmora_settings settings_defaults();

// $XDG_CONFIG_HOME/velmora/velmora.ini, or ~/.config/velmora/velmora.ini
// (%APPDATA%\velmora\velmora.ini on Windows); "" when no variable names a place.
std::string settings_default_path();

// The text of a new settings file: every setting with its default and a
// one-line comment.
std::string settings_default_text();

// Reads the file at path over *out. A line that cannot be understood (bad
// syntax, unknown section or name, bad value, a second line for the same
// setting) adds a warning "PATH:LINE: ..." and leaves that setting as it
// was. A file that cannot be read adds one warning and changes nothing.
// Returns false when the file could not be read.
bool settings_read(const char* path, velmora_settings* out, std::vector<std::string>* warnings);

// The program's start: reads the file at path; when it does not exist and
// create is set, writes the default text there (creating its folder) and
// uses the defaults. Never writes over an existing file.
void settings_load(const char* path, bool create, velmora_settings* out, std::vector<std::string>* warnings);

// Parsers shared with the command line: false for anything else.
bool settings_parse_region(const char* text, int* out);        // auto, us, eu, jp
bool settings_parse_pad_type(const char* text, bool allow_none, int* out);   // 3, 6 (none)
