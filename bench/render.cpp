// Line renderer cost: runs the rendering-heavy test cartridge (vdp_heavy)
// headless for a few frames to fill VRAM and the registers, then draws its
// 224 lines over and over. Prints host nanoseconds per line, by the process
// CPU clock (steady under a loaded machine) and by the wall clock.
//   bench_render [CARTRIDGE] [REPEATS]
#include "frontend/frontend.h"
#include "video/vdp.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
    std::string cart = argc > 1 ? argv[1] : std::string(VELMORA_BINARY_DIR) + "/carts/vdp_heavy.bin";
    int repeats = argc > 2 ? std::atoi(argv[2]) : 2000;
    run_options options;
    options.frame_limit = 30;
    if (velmora_main(cart.c_str(), options) != 0) {
        std::fprintf(stderr, "bench_render: cannot run %s\n", cart.c_str());
        return 1;
    }
    whole_frame_render = 0;
    auto wall0 = std::chrono::steady_clock::now();
    double cpu0 = cpu_seconds();
    for (int r = 0; r < repeats; ++r)
        for (int line = 0; line < 224; ++line) vdp_render_line(line);
    double cpu = cpu_seconds() - cpu0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double lines = 224.0 * repeats;
    std::printf("line renderer on %s: %.0f ns per line (cpu), %.0f ns per line (wall), %d frames of 224 lines\n",
                cart.c_str(), cpu * 1e9 / lines, wall * 1e9 / lines, repeats);

    cpu0 = cpu_seconds();
    for (int r = 0; r < repeats; ++r) vdp_render_frame(frame_buffer, kFrameWidth);
    cpu = cpu_seconds() - cpu0;
    std::printf("whole-frame renderer: %.0f us per frame (cpu)\n", cpu * 1e6 / repeats);
    return 0;
}
