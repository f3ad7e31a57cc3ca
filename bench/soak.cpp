// Soak run: one cartridge (the built-in demo when none is named) for many
// frames headless, printing the process's resident and peak memory at
// checkpoints, so a run shows whether memory stays flat once the 68000's
// block cache has warmed up.
//   bench_soak [--frames N] [IMAGE]      (default 100000 frames)
// Prints "frames=F vmrss_kb=R vmhwm_kb=H seconds=S" at 1000, 10000, every
// further 10000 and the last frame; exits 1 if the run stopped with a fatal
// error or the peak grew by more than 1 MB between 10000 frames and the end.
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "base/report.h"
#include "frontend/cartridge_file.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
long status_kb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long value = -1;
    size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') value = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return value;
}
}  // namespace

int main(int argc, char** argv) {
    long long frames = 100000;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoll(argv[++i]);
        else path = argv[i];
    }
    if (!machine_init_modules() || !machine_sound_init()) {
        std::fprintf(stderr, "bench_soak: the machine did not start\n");
        return 1;
    }
    const char* failure = path == nullptr ? cartridge_load_builtin() : cartridge_load(path);
    if (failure != nullptr) {
        std::fprintf(stderr, "bench_soak: %s: %s\n", path ? path : "(built-in)", failure);
        return 1;
    }
    std::printf("soak %s for %lld frames\n", path ? path : "(built-in demo)", frames);
    auto start = std::chrono::steady_clock::now();
    long hwm_at_10000 = -1, hwm_last = -1;
    long long f = 0;
    while (f < frames && !fatal_error_raised()) {
        machine_run_frame();
        ++f;
        if (f == 1000 || f % 10000 == 0 || f == frames) {
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            long hwm = status_kb("VmHWM");
            if (f == 10000) hwm_at_10000 = hwm;
            hwm_last = hwm;
            std::printf("frames=%lld vmrss_kb=%ld vmhwm_kb=%ld seconds=%.1f\n", f, status_kb("VmRSS"), hwm, s);
            std::fflush(stdout);
        }
    }
    if (fatal_error_raised()) {
        std::printf("stopped by a fatal error after %lld frames\n", f);
        return 1;
    }
    long growth = hwm_at_10000 >= 0 ? hwm_last - hwm_at_10000 : 0;
    std::printf("peak growth after 10000 frames: %ld kB\n", growth);
    return growth > 1024 ? 1 : 0;
}
