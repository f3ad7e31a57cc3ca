// The emulated machine as the front end drives it: start-up in module order,
// the map's wiring, a cartridge taken as bytes, reset, and one frame, which
// comes back as its picture and sound. The record the parts share is
// base/machine_state.h; this floor drives the parts, and nothing below it
// calls up into it.
#pragma once
#include <cstdint>
#include "base/machine_state.h"
#include "sound/psg.h"

// What one frame leaves for the front end to show and play.
struct machine_frame {
    const uint8_t* picture;    // frame_buffer: rows of kFrameWidth colour indices
    int width;                 // 256 or 320
    int height;                // 224, 240, 448 or 480
    const uint8_t* cram;       // the colours the picture's indices name (CRAM's 64 words as the frame ended)
    const int16_t* left;       // the frame's FM samples at the chip's rate (sound/sound.h)
    const int16_t* right;
    const int16_t* psg;        // the PSG's output over the same sample periods
    int samples;
    double sample_rate;        // of left, right and psg
    const psg_change* tone_changes;   // the frame's PSG changes for the separate tone outputs
    int tone_change_count;
    bool failed;               // a fatal error stopped the frame (see fatal_error_text)
    bool stopped;              // a debugger stopped the 68000 inside the frame: nothing else is
                               // set, and the next call goes on with the same frame
};

// Initialises mem68k, memz80, vdp, cpu68k and cpuz80 in that order and wires
// them together; a failure is reported through fatal_error with the module's
// message. Returns false after a failure (the remaining modules are not
// touched).
bool machine_init_modules();
// Creates the sound chips (sound_init's failure is reported like the others).
bool machine_sound_init();

// Gives back what the machine allocated (the image, decoded blocks, the
// extra FM chips), for a library about to be unloaded; machine_init_modules
// and machine_sound_init start it again.
void machine_release();

// Takes a cartridge image as bytes (raw or interleaved; file is a calloc'd
// buffer of size + 16 bytes, the last 16 zero, which this takes over), puts
// its battery RAM over its declared range and resets the machine. Returns
// nullptr on success, else the loader's message ("Out of memory!", "Image is
// corrupt.") with cartridge_failure_reason() the detail.
const char* machine_insert_cartridge(uint8_t* file, uint32_t size);

// Frame timing, VDP, 68000, I/O, Z80, sound and the cartridge's register,
// in that order.
void machine_reset();

// The console's reset button: the 68000 starts again from its vectors and
// the Z80 is reset; work RAM, Z80 RAM, the VDP and the sound chips keep
// what they hold, as on the console.
void machine_soft_reset();

// Chooses the console model; the next reset runs at its frame rate.
void machine_set_model(console_model model);

// Runs one emulated frame and returns its picture and sound (or, when the
// debugger's hook stops the 68000, returns early with stopped set).
machine_frame machine_run_frame();

// Re-derives what the record does not hold after it has been replaced as a
// whole (a loaded state, or another machine swapped in): the Z80 core's
// wiring, an empty block cache, every colour to be converted again.
void machine_state_loaded();
// The same after this machine's own record from a moment ago is put back
// (rewind, run-ahead), for the same cartridge: the 68000's blocks are kept,
// as they are decoded from the cartridge image, which the record does not
// hold, and they stay as valid as they were while the machine ran.
void machine_state_restored();
