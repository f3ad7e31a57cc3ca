// Fuzz target: VDP port traffic from the 68000 side through the memory map
// (control, data and HV/status ports at every offset and width, DMA set-ups
// from anywhere in the 68000 space), with frames run between bursts so the
// renderers and the status logic see the results.
#include "fuzz/harness.h"
#include "frontend/frontend.h"
#include "memory/mem68k.h"
#include "video/vdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_host_cartridge();
    fuzz_reader in{data, size};
    whole_frame_render = 0;
    int frames = 0;
    while (in.more()) {
        uint8_t op = in.byte();
        uint32_t port = 0xC00000 + (op & 0x1F);
        switch (op >> 5) {
        case 0: mem68k_store_word(port & ~1u, in.word()); break;
        case 1: mem68k_store_byte(port, in.byte()); break;
        case 2: mem68k_store_long(port & ~1u, in.longword()); break;
        case 3: mem68k_fetch_word(port & ~1u); break;
        case 4: mem68k_fetch_byte(port); break;
        case 5: {
            // A register write: 0x80 | register, value (registers 19-23 set up DMA).
            uint8_t reg = in.byte() % 32;
            mem68k_store_word(0xC00004, static_cast<uint16_t>(0x8000 | reg << 8 | in.byte()));
            break;
        }
        case 6:
            mem68k_fetch_long(port & ~1u);
            break;
        case 7:
            if (frames >= 3) return 0;
            whole_frame_render = op & 1;
            frames += fuzz_run_frames(1);
            break;
        }
    }
    fuzz_run_frames(1);
    return 0;
}
