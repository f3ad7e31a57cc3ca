// velmora-run: the emulator on the headless backend, for tests and tools.
//   velmora-run [--frames N] [--log-level L] [--keys SCRIPT] [--wav FILE] [--fm-wav FILE] [--psg-wav FILE]
//               [--psg-output stream|wave|midi] [--tone-wav FILE] [--rate HZ] [--latency MS]
//               [--screenshot PNG] [--dump DIR] [--region auto|us|eu|jp] [--pad1 3|6]
//               [--pad2 3|6|none] [--fm-ladder yes|no] [--load-state FILE] [--save-state FILE]
//               [--sram-dir DIR] [--sram-interval MS] [--run-ahead N] [--rewind yes|no]
//               [--rewind-seconds S] [--rewind-memory MB] [--rewind-figures] [--gdb PORT] [--bench]
//               [--cheat CODE]... [IMAGE]
// The settings are the built-in defaults (no settings file is read) except
// the rewind history, off unless --rewind yes; the machine options are
// velmora's.
// --wav: the mixed stream; --fm-wav, --psg-wav: each chip alone; all 16-bit
// stereo at the output rate (--rate, 48000 unless set). --tone-wav: the
// separate wave-out device's 8-bit stream (with --psg-output wave).
// --fm-ladder: the first model's YM2612 DAC steps (yes, the default) or the
// later integrated chip's plain DAC (no).
// --load-state: a state loaded before the first frame; --save-state: the
// machine after the last frame; --sram-dir: the folder of the battery RAM's
// NAME.srm (else the user's data folder); --sram-interval: the RAM written
// at most MS after the game changes it (else a second after it stops, or
// every five seconds while it keeps changing).
// --run-ahead, --rewind, --rewind-seconds, --rewind-memory: the settings
// run_ahead and [rewind] enabled, seconds and memory; the key script's
// backspace rewinds while held. --rewind-figures: prints the history's
// figures at the end: "rewind: frames=... bytes=... limit=... captures=...
// capture_us=... packed_per_frame=... mb_per_minute=...".
// --gdb: as velmora's; frames held by the debugger do not count towards
// --frames.
// --bench: the frame a player gets, for speed comparisons: every frame's
// picture converted to the window's pixel format and the sound stream mixed,
// filtered and resampled, both then thrown away (no splash).
// --cheat: as velmora's (repeatable); the cartridge's cheats file is read too.
// Prints "frames=N seconds=S fps=F" (host time) when the run ends.
#include "frontend/cheat_codes.h"
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "frontend/options.h"
#include "frontend/rewind.h"
#include "frontend/saves.h"
#include "frontend/settings.h"
#include "base/report.h"
#include "platform/audio.h"
#include "platform/tone_devices.h"
#include "present/sound_out.h"
#include "tools/run_outputs.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
void usage() {
    std::fprintf(stderr,
                 "usage: velmora-run [--frames N] [--log-level L] [--keys SCRIPT] [--wav FILE] [--fm-wav FILE]\n"
                 "                   [--psg-wav FILE] [--psg-output stream|wave|midi] [--tone-wav FILE]\n"
                 "                   [--rate HZ] [--latency MS] [--screenshot PNG] [--dump DIR]\n"
                 "                   [--region auto|us|eu|jp] [--pad1 3|6] [--pad2 3|6|none] [--fm-ladder yes|no]\n"
                 "                   [--load-state FILE] [--save-state FILE] [--sram-dir DIR] [--sram-interval MS]\n"
                 "                   [--run-ahead N] [--rewind yes|no] [--rewind-seconds S] [--rewind-memory MB]\n"
                 "                   [--rewind-figures] [--gdb PORT] [--bench] [--cheat CODE]... [IMAGE]\n");
}

bool parse_number(const char* text, long long* out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    run_options options;
    options.frame_limit = 600;
    std::vector<char*> rest;
    const char* wav_path = nullptr;
    const char* chip_wav[2] = {nullptr, nullptr};   // SOUND_CAPTURE_FM, SOUND_CAPTURE_PSG
    key_script keys;
    const char* screenshot_path = nullptr;   // the last shown frame, as a PNG
    const char* dump_dir = nullptr;          // memories and registers at the end
    bool rewind_figures_wanted = false;
    bool bench = false;
    // The history costs time every frame: runs for measurement keep it off
    // unless asked.
    settings.rewind = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        long long n = 0;
        if (std::strcmp(a, "--frames") == 0 || std::strcmp(a, "--log-level") == 0) {
            if (i + 1 >= argc || !parse_number(argv[i + 1], &n)) {
                std::fprintf(stderr, "velmora-run: %s needs a whole number\n", a);
                return 2;
            }
            ++i;
            if (a[2] == 'f') options.frame_limit = n;
            else log_set_print_level(static_cast<int>(n));
            continue;
        }
        if (std::strcmp(a, "--rate") == 0 || std::strcmp(a, "--latency") == 0) {
            const bool rate = a[2] == 'r';
            if (i + 1 >= argc || !parse_number(argv[i + 1], &n) || n < (rate ? 8000 : 10) ||
                n > (rate ? 192000 : stream_longest_latency_ms)) {
                std::fprintf(stderr, "velmora-run: %s needs %s\n", a,
                             rate ? "a rate from 8000 to 192000 Hz" : "a latency from 10 to 50 ms");
                return 2;
            }
            ++i;
            (rate ? sound_settings.rate : sound_settings.latency_ms) = static_cast<int>(n);
            continue;
        }
        if (std::strcmp(a, "--region") == 0) {
            if (i + 1 >= argc || !settings_parse_region(argv[i + 1], &settings.region)) {
                std::fprintf(stderr, "velmora-run: --region needs auto, us, eu or jp\n");
                return 2;
            }
            ++i;
            continue;
        }
        if (std::strcmp(a, "--pad1") == 0 || std::strcmp(a, "--pad2") == 0) {
            const int pad = a[5] - '1';
            if (i + 1 >= argc || !settings_parse_pad_type(argv[i + 1], pad == 1, &settings.pads[pad].type)) {
                std::fprintf(stderr, "velmora-run: %s needs %s\n", a, pad == 0 ? "3 or 6" : "3, 6 or none");
                return 2;
            }
            ++i;
            continue;
        }
        if (std::strcmp(a, "--run-ahead") == 0 || std::strcmp(a, "--rewind-seconds") == 0 ||
            std::strcmp(a, "--rewind-memory") == 0) {
            struct bounded {
                const char* name;
                int* value;
                long long lo, hi;
            };
            const bounded table[] = {{"--run-ahead", &settings.run_ahead, 0, 4},
                                     {"--rewind-seconds", &settings.rewind_seconds, 1, 600},
                                     {"--rewind-memory", &settings.rewind_memory_mb, 8, 1024}};
            for (const bounded& b : table) {
                if (std::strcmp(a, b.name) != 0) continue;
                if (i + 1 >= argc || !parse_number(argv[i + 1], &n) || n < b.lo || n > b.hi) {
                    std::fprintf(stderr, "velmora-run: %s needs a whole number from %lld to %lld\n", a, b.lo, b.hi);
                    return 2;
                }
                *b.value = static_cast<int>(n);
            }
            ++i;
            continue;
        }
        if (std::strcmp(a, "--sram-interval") == 0) {
            if (i + 1 >= argc || !parse_number(argv[i + 1], &n) || n < 1 || n > 60000) {
                std::fprintf(stderr, "velmora-run: --sram-interval needs milliseconds from 1 to 60000\n");
                return 2;
            }
            ++i;
            saves_settings.flush_ms = static_cast<uint32_t>(n);
            continue;
        }
        if (std::strcmp(a, "--rewind-figures") == 0) {
            rewind_figures_wanted = true;
            continue;
        }
        if (std::strcmp(a, "--bench") == 0) {
            bench = true;
            continue;
        }
        if (std::strcmp(a, "--fm-ladder") == 0 || std::strcmp(a, "--rewind") == 0) {
            const char* v = i + 1 < argc ? argv[i + 1] : "";
            if (std::strcmp(v, "yes") != 0 && std::strcmp(v, "no") != 0) {
                std::fprintf(stderr, "velmora-run: %s needs yes or no\n", a);
                return 2;
            }
            (a[2] == 'f' ? settings.fm_ladder : settings.rewind) = v[0] == 'y';
            ++i;
            continue;
        }
        if (std::strcmp(a, "--psg-output") == 0) {
            if (i + 1 >= argc || !sound_parse_psg_output(argv[i + 1], &sound_settings.psg_output)) {
                std::fprintf(stderr, "velmora-run: --psg-output needs stream, wave or midi\n");
                return 2;
            }
            ++i;
            continue;
        }
        if (std::strcmp(a, "--tone-wav") == 0) {
            // The separate wave-out device's 8-bit stream (--psg-output wave).
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora-run: --tone-wav needs a file name\n");
                return 2;
            }
            plat_headless_wave_capture(argv[++i]);
            continue;
        }
        if (std::strcmp(a, "--wav") == 0 || std::strcmp(a, "--fm-wav") == 0 || std::strcmp(a, "--psg-wav") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora-run: %s needs a file name\n", a);
                return 2;
            }
            const char* path = argv[++i];
            if (a[2] == 'w') wav_path = path;
            else chip_wav[a[2] == 'f' ? SOUND_CAPTURE_FM : SOUND_CAPTURE_PSG] = path;
            continue;
        }
        if (std::strcmp(a, "--screenshot") == 0 || std::strcmp(a, "--dump") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora-run: %s needs a path\n", a);
                return 2;
            }
            (a[2] == 's' ? screenshot_path : dump_dir) = argv[++i];
            continue;
        }
        if (std::strcmp(a, "--load-state") == 0 || std::strcmp(a, "--save-state") == 0 ||
            std::strcmp(a, "--sram-dir") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "velmora-run: %s needs a path\n", a);
                return 2;
            }
            const char* v = argv[++i];
            if (a[2] == 'l') saves_settings.load_state = v;
            else if (a[3] == 'a') saves_settings.save_state = v;
            else saves_settings.sram_dir = v;
            continue;
        }
        if (std::strcmp(a, "--gdb") == 0) {
            if (i + 1 >= argc || !parse_port(argv[i + 1], &options.gdb_port)) {
                std::fprintf(stderr, "velmora-run: --gdb needs a port from 1 to 65535\n");
                return 2;
            }
            ++i;
            continue;
        }
        if (std::strcmp(a, "--cheat") == 0) {
            cheat_patch patch{};
            std::string why = "a code is needed";
            if (i + 1 >= argc || !cheat_parse(argv[i + 1], &patch, &why)) {
                std::fprintf(stderr, "velmora-run: --cheat %s\n",
                             i + 1 < argc ? cheat_refusal(argv[i + 1], why).c_str() : "needs a code");
                return 2;
            }
            cheat_codes_given.push_back(argv[++i]);
            continue;
        }
        if (std::strcmp(a, "--keys") == 0) {
            std::string error;
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora-run: --keys needs a script file\n");
                return 2;
            }
            if (!key_script_load(argv[++i], &keys, &error)) {
                std::fprintf(stderr, "velmora-run: --keys %s: %s\n", argv[i], error.c_str());
                return 2;
            }
            options.keys = &keys;
            continue;
        }
        if (a[0] == '-' && a[1] == '-' && rest.empty()) {
            std::fprintf(stderr, "velmora-run: unknown option %s\n", a);
            usage();
            return 2;
        }
        rest.push_back(argv[i]);
    }
    // No image: the built-in demo cartridge (an empty path).
    std::string path = join_arguments(static_cast<int>(rest.size()), rest.data());
    auto start = std::chrono::steady_clock::now();
    if (wav_path != nullptr) plat_headless_audio_record(true);
    for (int k = 0; k < 2; ++k)
        if (chip_wav[k] != nullptr) sound_out_capture(k, true);
    // No display unless benchmarking: only the screenshot's frame is converted.
    options.present = bench;
    if (bench) {
        settings.splash = false;
        if (wav_path == nullptr) plat_headless_audio_discard(true);
    }
    int status = velmora_main(path.c_str(), options);
    if (status == 0 && !saves_all_well()) status = 1;
    if (screenshot_path != nullptr && !run_write_screenshot(screenshot_path, velmora_last_frame())) {
        std::fprintf(stderr, "velmora-run: no frame was shown, or %s cannot be written\n", screenshot_path);
        if (status == 0) status = 1;
    }
    if (dump_dir != nullptr && !run_write_dump(dump_dir)) {
        std::fprintf(stderr, "velmora-run: cannot write the dump into %s\n", dump_dir);
        if (status == 0) status = 1;
    }
    if (wav_path != nullptr && !plat_headless_audio_save_wav(wav_path)) {
        std::fprintf(stderr, "velmora-run: cannot write %s\n", wav_path);
        if (status == 0) status = 1;
    }
    for (int k = 0; k < 2; ++k) {
        if (chip_wav[k] == nullptr) continue;
        if (!sound_out_save_capture(k, chip_wav[k])) {
            std::fprintf(stderr, "velmora-run: cannot write %s\n", chip_wav[k]);
            if (status == 0) status = 1;
        }
        sound_out_capture(k, false);
    }
    if (rewind_figures_wanted) {
        // A minute of history at 60 frames a second: the differences at
        // their average size, and the fixed buffers.
        const rewind_figures f = rewind_read_figures();
        const double per_frame = f.captures > 1 ? static_cast<double>(f.compressed) / (f.captures - 1) : 0.0;
        std::printf("rewind: frames=%d bytes=%zu limit=%zu captures=%llu capture_us=%.1f packed_per_frame=%.0f "
                    "mb_per_minute=%.2f\n",
                    f.frames, f.bytes, f.limit, static_cast<unsigned long long>(f.captures),
                    f.captures > 0 ? 1e6 * f.capture_seconds / f.captures : 0.0, per_frame,
                    (per_frame * 3600 + static_cast<double>(f.fixed)) / (1 << 20));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t frames = velmora_frames_run();
    std::printf("frames=%llu seconds=%.3f fps=%.0f\n", static_cast<unsigned long long>(frames), seconds,
                seconds > 0 ? frames / seconds : 0.0);
    return status;
}
