// Fuzz target: the settings file, read from disk through the program's own
// parser and value checks. Whatever the text, reading it must end with
// settings that the program accepts as well as the defaults do, and every
// warning must name the file.
#include "fuzz/harness.h"
#include "frontend/settings.h"
#include "present/sound_out.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The ranges the settings file's description promises.
bool sound(const velmora_settings& s) {
    if (!in(s.region, REGION_AUTO, REGION_JP) || !in(s.scale, 0, 8) || !in(s.frame_skip, 0, 60)) return false;
    if (!in(s.audio_latency_ms, 10, 50) || !in(s.audio_rate, 8000, 192000) || !in(s.run_ahead, 0, 4)) return false;
    if (!in(s.rewind_seconds, 1, 600) || !in(s.rewind_memory_mb, 8, 1024)) return false;
    if (!in(s.volume, 0, 100) || !in(s.psg_output, PSG_TO_STREAM, PSG_TO_MIDI)) return false;
    for (int p = 0; p < 2; ++p) {
        const int t = s.pads[p].type;
        if (t != PAD_TYPE_3 && t != PAD_TYPE_6 && !(p == 1 && t == PAD_TYPE_NONE)) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/velmora-fuzz-settings-" + std::to_string(getpid()) + ".ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    velmora_settings s = settings_defaults();
    std::vector<std::string> warnings;
    if (!settings_read(path.c_str(), &s, &warnings)) std::abort();   // the file is there and readable
    if (!sound(s)) std::abort();
    for (const std::string& w : warnings)
        if (w.rfind(path, 0) != 0) std::abort();
    std::remove(path.c_str());
    return 0;
}
