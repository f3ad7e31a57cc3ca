// velmora's command line: velmora [OPTIONS] [IMAGE]. Arguments that are not
// options join, with single spaces, into the image's path, so an unquoted
// path with spaces still opens; "--" ends the options.
#pragma once
#include <string>
#include <vector>

struct velmora_settings;

struct command_line {
    bool help = false;
    bool version = false;
    std::string config;         // --config FILE; "" for the usual place
    bool fullscreen = false;
    int scale = -1;             // -1: as the settings say
    int region = -1;
    int pad_types[2] = {-1, -1};
    int gdb_port = 0;           // --gdb PORT
    std::vector<std::string> cheats;   // --cheat CODE, each checked as it is read
    std::string image;
};

// False with *error set for an unknown option or a bad value.
bool parse_command_line(int argc, char* const* argv, command_line* out, std::string* error);
// A TCP port, 1-65535; false for anything else.
bool parse_port(const char* text, int* out);
// The options given, over the settings.
void apply_command_line(const command_line& cl, velmora_settings* s);
// The --help text.
const char* velmora_usage();
// "Velmora .13b"
const char* velmora_version();
