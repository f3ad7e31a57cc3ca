// Frames run and taken back (see run_ahead.h).
#include "frontend/run_ahead.h"
#include "cartridge/sram.h"
#include <cstring>

namespace {
// The real frame's record, while the frames past it run.
machine_state real;
// The last frame's colours: the record they were in is gone once the real
// one is back.
uint8_t shown_cram[sizeof machine.vdp.cram];
}  // namespace

machine_frame run_ahead(int count) {
    real = machine;
    const uint32_t writes = sram_writes;
    machine_frame frame{};
    for (int i = 0; i < count; ++i) {
        frame = machine_run_frame();
        if (frame.failed) break;
    }
    std::memcpy(shown_cram, vdp_state.cram, sizeof shown_cram);
    frame.cram = shown_cram;
    machine = real;
    sram_writes = writes;
    machine_state_restored();
    return frame;
}
