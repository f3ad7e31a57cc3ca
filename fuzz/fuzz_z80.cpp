// Fuzz target: the Z80 running an arbitrary program from its RAM with the
// bus released to it (bank window, FM, PSG and the unmapped pages included),
// for three frames while the 68000 idles.
#include "machine/machine.h"
#include "fuzz/harness.h"
#include "memory/mem68k.h"
#include "z80/cpuz80.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_host_cartridge();
    mem68k_store_word(0xA11100, 0x0100);   // take the bus
    mem68k_store_word(0xA11200, 0x0000);   // hold reset
    std::memset(z80_ram, 0, 0x2000);
    std::memcpy(z80_ram, data, size < 0x2000 ? size : 0x2000);
    mem68k_store_word(0xA11200, 0x0100);   // let it go
    mem68k_store_word(0xA11100, 0x0000);
    fuzz_run_frames(3);
    return 0;
}
