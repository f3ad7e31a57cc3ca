// velmora: the emulator in a window. The command line is the image's path;
// the sound choices come from VELMORA_PSG_OUTPUT, VELMORA_AUDIO_RATE and
// VELMORA_AUDIO_LATENCY until the settings file holds them.
#include "frontend/frontend.h"
#include "present/sound_out.h"
#include <cstdio>

int main(int argc, char** argv) {
    if (!sound_settings_from_environment())
        std::fprintf(stderr, "velmora: an invalid VELMORA_PSG_OUTPUT, VELMORA_AUDIO_RATE or VELMORA_AUDIO_LATENCY was ignored\n");
    std::string path = join_arguments(argc - 1, argv + 1);
    run_options options;
    return velmora_main(path.c_str(), options);
}
