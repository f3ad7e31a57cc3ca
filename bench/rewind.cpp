// What rewind and run-ahead cost, in process on one cartridge (the built-in
// demo when none is named): the host time of an emulated frame, of taking
// it into the rewind history, of a step back, and of a frame shown with 1 to
// 4 frames of run-ahead; the history's memory per minute.
//   bench_rewind [--frames N] [IMAGE]      (default 3000 frames a part)
// Each figure is the median of N samples, in microseconds, with its share of
// the emulated frame and of a 60 Hz frame's 16,667 us.
#include "cartridge/cartridge.h"
#include "frontend/cartridge_file.h"
#include "frontend/rewind.h"
#include "frontend/run_ahead.h"
#include "machine/machine.h"
#include "base/report.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
using clock_type = std::chrono::steady_clock;

double us_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void report(const char* what, double us, double frame_us) {
    std::printf("%-26s %9.1f us  %6.1f %% of an emulated frame  %5.2f %% of 16,667 us\n", what, us,
                100.0 * us / frame_us, 100.0 * us / 16666.7);
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
        else path = argv[i];
    }
    if (frames < 10 || !machine_init_modules() || !machine_sound_init()) {
        std::fprintf(stderr, "bench_rewind: the machine did not start (or --frames below 10)\n");
        return 1;
    }
    const char* failure = path == nullptr ? cartridge_load_builtin() : cartridge_load(path);
    if (failure != nullptr) {
        std::fprintf(stderr, "bench_rewind: %s: %s\n", path ? path : "(built-in)", failure);
        return 1;
    }
    if (!rewind_start(frames + 1, size_t{1} << 30)) {
        std::fprintf(stderr, "bench_rewind: no memory for the history\n");
        return 1;
    }
    std::printf("%s, %d frames a part\n", path ? path : "built-in demo", frames);
    for (int i = 0; i < 120; ++i) machine_run_frame();   // past the start-up's first frames

    std::vector<double> run, capture, step;
    for (int i = 0; i < frames; ++i) {
        auto t = clock_type::now();
        machine_run_frame();
        run.push_back(us_since(t));
        t = clock_type::now();
        rewind_capture();
        capture.push_back(us_since(t));
    }
    const rewind_figures f = rewind_read_figures();
    for (int i = 0; i < frames - 1; ++i) {
        const auto t = clock_type::now();
        rewind_step();
        step.push_back(us_since(t));
    }
    const double frame_us = median(run);
    report("emulated frame", frame_us, frame_us);
    report("rewind capture", median(capture), frame_us);
    report("rewind step back", median(step), frame_us);
    for (int n = 1; n <= 4; ++n) {
        std::vector<double> ahead;
        for (int i = 0; i < frames / 4; ++i) {
            const auto t = clock_type::now();
            machine_run_frame();
            run_ahead(n);
            ahead.push_back(us_since(t));
        }
        char what[40];
        std::snprintf(what, sizeof what, "frame with run-ahead %d", n);
        report(what, median(ahead), frame_us);
    }
    const double per_frame = static_cast<double>(f.compressed) / (f.captures - 1);
    std::printf("history: %d frames in %.2f MB; %.0f bytes a frame packed; %.2f MB a minute at 60 frames a second\n",
                f.frames, f.bytes / 1048576.0, per_frame, (per_frame * 3600 + f.fixed) / 1048576.0);
    rewind_stop();
    return fatal_error_raised() ? 1 : 0;
}
