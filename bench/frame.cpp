// Whole-machine speed: velmora-run (68000, scheduler, line renderer and
// presentation into the headless display) on the rendering-heavy test
// cartridge. Prints emulated frames per second by the child's CPU time
// (steady under a loaded machine) and by the wall clock, and the child's
// peak resident memory.
//   bench_frame [CARTRIDGE] [FRAMES]
#include <sys/resource.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string cart = argc > 1 ? argv[1] : std::string(VELMORA_BINARY_DIR) + "/carts/vdp_heavy.bin";
    int frames = argc > 2 ? std::atoi(argv[2]) : 6000;
    std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(frames) + " " +
                      cart + " > /dev/null";
    auto wall0 = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (status != 0) {
        std::fprintf(stderr, "bench_frame: %s failed\n", cmd.c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec * 1e-6;
    std::printf("%d frames of %s: %.0f frames/s (cpu %.3f s), %.0f frames/s (wall %.3f s), peak memory %.1f MB\n",
                frames, cart.c_str(), frames / cpu, cpu, frames / wall, wall, usage.ru_maxrss / 1024.0);
    return 0;
}
