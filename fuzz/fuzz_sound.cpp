// Fuzz target: FM and PSG writes. Each record is an operation byte and a
// value: FM address/data ports of both parts as the Z80 sees them, FM status
// reads, PSG bytes, the same ports from the 68000 side, or a frame (which
// runs the timers and renders the samples), at most six frames per input.
#include "fuzz/harness.h"
#include "memory/mem68k.h"
#include "memory/memz80.h"
#include "sound/psg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_host_cartridge();
    mem68k_store_word(0xA11100, 0x0100);   // the 68000 holds the Z80's bus throughout
    fuzz_reader in{data, size};
    int frames = 0;
    while (in.more()) {
        uint8_t op = in.byte();
        uint8_t value = in.byte();
        switch (op & 7) {
        case 0: case 1: case 2: case 3: memz80_write(0x4000 + (op & 3), value); break;
        case 4: memz80_read(0x4000 + (op >> 3 & 3)); break;
        case 5: psg_write(value); break;
        case 6:
            if (op & 8) mem68k_store_byte(0xC00011, value);
            else mem68k_store_byte(0xA04000 + (op >> 4 & 3), value);
            break;
        case 7:
            if (frames >= 6) return 0;
            frames += fuzz_run_frames(1);
            break;
        }
    }
    fuzz_run_frames(1);
    return 0;
}
