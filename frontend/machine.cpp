// Wiring of the emulation modules into the front end: their start-up order,
// the reset order, and the frame call. Each module is called here once it
// exists; a module that is not built yet is simply absent from this list.
#include "frontend/machine.h"
#include "frontend/frontend.h"
#include "frontend/report.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "memory/memz80.h"
#include "present/present.h"
#include "sound/sound.h"
#include "video/vdp.h"
#include "z80/cpuz80.h"

bool machine_init_modules() {
    if (int r = mem68k_init(); r != 0) {
        fatal_error("Failed to initialise mem68k module (%d)", r);
        return false;
    }
    if (int r = memz80_init(); r != 0) {
        fatal_error("Failed to initialise memz80 module (%d)", r);
        return false;
    }
    if (int r = vdp_init(); r != 0) {
        fatal_error("Failed to initialise vdp module (%d)", r);
        return false;
    }
    if (int r = cpu68k_init(); r != 0) {
        fatal_error("Failed to initialise cpu68k module (%d)", r);
        return false;
    }
    if (int r = cpuz80_init(); r != 0) {
        fatal_error("Failed to initialise cpuz80 module (%d)", r);
        return false;
    }
    return !fatal_error_raised();
}

bool machine_sound_init() {
    if (int r = sound_init(); r != 0) {
        fatal_error("Failed to initialise sound module (%d)", r);
        return false;
    }
    return true;
}
void machine_sound_shutdown() { sound_shutdown(); }
void machine_present_init() { present_init(); }   // the result is not looked at
void machine_present_shutdown() { present_shutdown(); }

void machine_reset() {
    vdp_reset();
    cpu68k_reset();
    cpuz80_reset();
    sound_reset();
}

bool machine_can_run_frames() { return true; }
void machine_run_frame() { cpu68k_frame(); }
