// velmora: the emulator in a window. velmora [OPTIONS] [IMAGE]: the settings
// file, then the command line's options, then VELMORA_PSG_OUTPUT,
// VELMORA_AUDIO_RATE and VELMORA_AUDIO_LATENCY where set.
#include "frontend/cheat_codes.h"
#include "frontend/frontend.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "present/osd.h"
#include "present/sound_out.h"
#include <cstdio>

int main(int argc, char** argv) {
    command_line cl;
    std::string error;
    if (!parse_command_line(argc, argv, &cl, &error)) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), velmora_usage());
        return 2;
    }
    if (cl.help) {
        std::fputs(velmora_usage(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("%s\n", velmora_version());
        return 0;
    }
    std::vector<std::string> warnings;
    const std::string path = cl.config.empty() ? settings_default_path() : cl.config;
    if (!path.empty()) settings_load(path.c_str(), cl.config.empty(), &settings, &warnings);
    // Also on the picture, in order: started from a menu, no terminal shows them.
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "velmora: %s\n", w.c_str());
        osd_queue(w.c_str());
    }
    apply_command_line(cl, &settings);
    cheat_codes_given = cl.cheats;
    sound_settings = {settings.psg_output, settings.audio_rate, settings.audio_latency_ms};
    if (!sound_settings_from_environment()) {
        const char* text = "an invalid VELMORA_PSG_OUTPUT, VELMORA_AUDIO_RATE or VELMORA_AUDIO_LATENCY was ignored";
        std::fprintf(stderr, "velmora: %s\n", text);
        osd_queue(text);
    }
    run_options options;
    options.gdb_port = cl.gdb_port;
    return velmora_main(cl.image.c_str(), options);
}
