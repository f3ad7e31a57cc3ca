// The fuzz targets' machine: the modules and sound started once as
// velmora_main does, with no window, display or audio device, then reloaded
// for every input.
#include "fuzz/harness.h"
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "base/report.h"
#include <cstdlib>
#include <cstring>

namespace {
bool started = false;

void put_long(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
}  // namespace

void fuzz_machine_start() {
    if (started) return;
    started = true;
    if (!machine_init_modules() || !machine_sound_init()) {
        std::abort();   // the harness itself is broken; no input can be judged
    }
}

bool fuzz_load_image(const uint8_t* data, size_t size) {
    fuzz_machine_start();
    fatal_error_clear();
    auto* file = static_cast<uint8_t*>(std::calloc(size + 16, 1));
    if (file == nullptr) return false;
    if (size > 0) std::memcpy(file, data, size);
    return machine_insert_cartridge(file, static_cast<uint32_t>(size)) == nullptr;
}

void fuzz_load_host_cartridge() {
    static uint8_t image[0x1000];
    if (image[0x200] == 0) {
        put_long(image, 0x00FFFE00);          // stack in work RAM
        for (int v = 1; v < 64; ++v) put_long(image + 4 * v, 0x202);
        put_long(image + 4, 0x200);
        for (int i = 0x204; i < 0x1000; ++i) image[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
        image[0x200] = 0x60;                  // bra.s *
        image[0x201] = 0xFE;
        image[0x202] = 0x4E;                  // rte
        image[0x203] = 0x73;
    }
    fuzz_load_image(image, sizeof image);
}

int fuzz_run_frames(int count) {
    int run = 0;
    while (run < count && !fatal_error_raised()) {
        machine_run_frame();
        ++run;
    }
    fatal_error_clear();
    return run;
}
