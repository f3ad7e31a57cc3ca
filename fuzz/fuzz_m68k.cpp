// Fuzz target: the 68000 on untrusted code, two frames per input. The first
// byte picks the form: odd, the rest is a whole image (vectors included);
// even, the rest is code at 0x200 behind a fixed vector table whose every
// vector leads there, so mutations reach deep into the instruction set
// instead of dying at a random reset vector.
#include "fuzz/harness.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool whole_image = data[0] & 1;
    ++data;
    --size;
    if (whole_image) {
        if (fuzz_load_image(data, size)) fuzz_run_frames(2);
        return 0;
    }
    if (size > 0x10000) size = 0x10000;
    std::vector<uint8_t> image(0x200 + size);
    auto put_long = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put_long(0, 0x00FFFE00);
    for (int v = 1; v < 64; ++v) put_long(4 * v, 0x200);
    for (size_t i = 0; i < size; ++i) image[0x200 + i] = data[i];
    if (fuzz_load_image(image.data(), image.size())) fuzz_run_frames(2);
    return 0;
}
