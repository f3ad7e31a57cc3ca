// 68000 speed: runs the cpu_bench_reg and cpu_bench_mem cartridges through
// the machine's frame loop (the 68000 run from event to event, as in play) and prints
// emulated instructions and cycles per host second for each mix (best of
// three runs).
//   bench_cpu68k [FRAMES]   (the cartridges come from the carts target)
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "base/report.h"
#include "machine/scheduler.h"
#include "m68000/cpu68k.h"
#include "frontend/cartridge_file.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
struct mix { const char* cart; const char* name; double instructions_per_round; };
// Instructions per round of each cartridge's loop (see their sources).
const mix kMixes[] = {
    {"cpu_bench_reg", "register-heavy", 11003.0},
    {"cpu_bench_mem", "memory-heavy", 1799.0},
};
}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1200;
    if (!machine_init_modules()) return 1;
    for (const mix& m : kMixes) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/carts/%s.bin", VELMORA_BINARY_DIR, m.cart);
        if (const char* failure = cartridge_load(path)) {
            std::printf("%s: %s (%s; build the carts target)\n", m.name, failure, path);
            return 1;
        }
        scheduler_run_frame();   // warm the block cache
        // Best of three runs: the host is shared, and only the fastest run
        // shows what the emulator itself costs.
        double best_seconds = 0, best_instructions = 0;
        double cycles = 0;
        for (int run = 0; run < 3; ++run) {
            const uint32_t rounds_before = cpu68k_regs_state.regs[7];
            cycles = 0;
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < frames; ++f) {
                scheduler_run_frame();
                // A frame's 68000 cycles on average (its length varies by a fraction).
                cycles += static_cast<double>(frame_timing.lines_per_frame) * frame_timing.master_per_line / kMasterPer68k;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double instructions = (cpu68k_regs_state.regs[7] - rounds_before) * m.instructions_per_round;
            if (run == 0 || seconds < best_seconds) {
                best_seconds = seconds;
                best_instructions = instructions;
            }
        }
        std::printf("%-15s %6d frames in %.3f s: %7.1f M instructions/s, %7.1f M cycles/s (%.1f frames/s)%s\n", m.name,
                    frames, best_seconds, best_instructions / best_seconds / 1e6, cycles / best_seconds / 1e6,
                    frames / best_seconds, fatal_error_raised() ? " [fatal error raised]" : "");
        cartridge_unload();
    }
    return 0;
}
