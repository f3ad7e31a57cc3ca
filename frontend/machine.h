// The machine as the front end sees it: initialising the modules in order,
// and running one frame.
#pragma once

// Initialises mem68k, memz80, vdp, cpu68k and cpuz80 in that order; a
// failure is reported through fatal_error with the module's message.
// Returns false after a failure (the remaining modules are not touched).
bool machine_init_modules();

// Sound start and end (sound_init's failure is reported like the others).
bool machine_sound_init();
void machine_sound_shutdown();

// Presentation start and end.
void machine_present_init();
void machine_present_shutdown();

// Whether frames can run yet, and running one frame of the machine.
bool machine_can_run_frames();
void machine_run_frame();
