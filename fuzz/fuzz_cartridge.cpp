// Fuzz target: the cartridge loader on arbitrary files (raw and interleaved
// recognition, de-interleaving, the refusals, and the header's board: the
// bank mapper, battery RAM, a serial EEPROM, the table of known
// cartridges), then one frame of whatever was accepted.
#include "fuzz/harness.h"
#include "cartridge/cartridge.h"
#include "base/report.h"
#include "frontend/cartridge_file.h"
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine_start();
    static const std::string path = "/tmp/velmora-fuzz-cartridge-" + std::to_string(getpid()) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    fatal_error_clear();
    if (cartridge_load(path.c_str()) == nullptr) fuzz_run_frames(1);
    std::remove(path.c_str());
    return 0;
}
