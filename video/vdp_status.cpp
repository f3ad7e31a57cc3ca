// Where the beam is and what has happened: the status word (with its
// read-to-clear flags), the HV counter, and the restart of the line clocks
// at every frame start.
#include "video/vdp.h"
#include "machine/report.h"
#include "machine/machine.h"
#include "m68000/cpu68k.h"

uint16_t vdp_read_status() {
    vdp_state_t& v = vdp_state;
    uint16_t status = static_cast<uint16_t>((v.vint_pending << 7) | (v.collision << 5) | (v.odd_frame << 4) |
                                            (v.vblank << 3) | (v.hblank << 2));
    v.vint_pending = 0;
    v.collision = 0;
    log_message(5, "%08X STATUS READ %02X", cpu68k_regs_state.pc, status);
    return status;
}

uint16_t vdp_read_hv() {
    if (frame_timing.line > frame_timing.visible_lines) log_message(1, "HV read in VBlank - check this");
    return static_cast<uint16_t>((frame_timing.line << 8) | 0x30);
}

void vdp_frame_start() {
    frame_timing.line = 0;
    frame_timing_restart();
    vdp_state.odd_frame ^= 1;
}
