// The emulated machine: one record of plain per-part records, the one global
// instance that every part reaches directly, and the calls through which the
// front end drives it (start-up in module order, reset, one frame).
//
// The record holds no host pointer: whatever a part needs one for (the Z80
// core's wiring, the block cache) is derived from it at start-up and again
// after a state is loaded (machine_state_loaded). The cartridge image is input,
// not state, and stays outside.
#pragma once
#include <cstddef>
#include <cstdint>
#include "cartridge/sram.h"
#include "m68000/cpu68k.h"
#include "machine/scheduler.h"
#include "memory/io.h"
#include "sound/psg.h"
#include "sound/ym2612.h"
#include "video/vdp.h"
#include "z80/cpuz80.h"

// The console model; all zero is an American 60 Hz console.
struct console_model {
    uint8_t japan;             // 1: a Japanese console (the version register's bit 7 clear)
    uint8_t pal;               // 1: 50 Hz, 313 lines a frame (else 60 Hz, 262 lines)
};

struct machine_state {
    cpu68k_part cpu68k;        // registers, clocks, work RAM
    cpuz80_part z80;           // registers, Z80 RAM, bank register, bus and reset lines
    vdp_state_t vdp;           // registers, VRAM/CRAM/VSRAM, latches, status
    fm_chip fm;                // the YM2612
    psg_record psg;            // the PSG's decoded channels
    pad_record pads[kIoPorts]; // I/O ports 1, 2 and expansion: what is held, data and control registers
    frame_timing_t timing;     // frame timing and the line scheduler's counters
    console_model model;       // a reset applies it to the frame timing
    cartridge_part cart;       // battery RAM and its register
};

extern machine_state machine;

// Byte offset of a member (a path such as cpu68k.ram) inside the record.
// offsetof is only conditionally supported here: the Z80's registers derive
// from the core's.
#define MACHINE_OFFSET(member) \
    static_cast<size_t>(reinterpret_cast<const char*>(&machine.member) - reinterpret_cast<const char*>(&machine))

// The parts' names for their records, bound to the one machine. The
// compiler resolves each to a fixed address: no indirection on hot paths.
inline cpu68k_state& cpu68k_regs_state = machine.cpu68k.regs;
inline uint32_t& cpu68k_clocks = machine.cpu68k.clocks;
inline uint8_t (&cpu68k_ram)[sizeof machine.cpu68k.ram] = machine.cpu68k.ram;
inline uint8_t (&z80_ram)[0x10000] = machine.z80.ram;
inline uint32_t& z80_bank = machine.z80.bank;
inline uint32_t& z80_running = machine.z80.running;
inline uint32_t& z80_reset_held = machine.z80.reset_held;
inline int32_t& z80_sync_clock = machine.z80.sync_clock;
inline vdp_state_t& vdp_state = machine.vdp;
inline psg_record& psg_state = machine.psg;
inline pad_record (&pad_state)[kIoPorts] = machine.pads;
inline frame_timing_t& frame_timing = machine.timing;

// Front-end switch read by the renderers: 1 draws the picture once at the
// end of each frame instead of line by line.
extern int whole_frame_render;

// What one frame leaves for the front end to show and play.
struct machine_frame {
    const uint8_t* picture;    // frame_buffer: rows of kFrameWidth colour indices
    int width;                 // 256 or 320
    int height;                // 224, 240, 448 or 480
    const int16_t* left;       // the frame's FM samples at the chip's rate (sound/sound.h)
    const int16_t* right;
    const int16_t* psg;        // the PSG's output over the same sample periods
    int samples;
    double sample_rate;        // of left, right and psg
    bool quit;                 // the program asked to end
    bool failed;               // a fatal error stopped the frame (see fatal_error_text)
};

// Initialises mem68k, memz80, vdp, cpu68k and cpuz80 in that order; a
// failure is reported through fatal_error with the module's message.
// Returns false after a failure (the remaining modules are not touched).
bool machine_init_modules();
// Creates the sound chips (sound_init's failure is reported like the others).
bool machine_sound_init();

// VDP, 68000, Z80 and sound resets, in that order.
void machine_reset();

// The console's reset button: the 68000 starts again from its vectors and
// the Z80 is reset; work RAM, Z80 RAM, the VDP and the sound chips keep
// what they hold, as on the console.
void machine_soft_reset();

// Chooses the console model; the next reset runs at its frame rate.
void machine_set_model(console_model model);

// Runs one emulated frame and returns its picture and sound.
machine_frame machine_run_frame();

// Set by whatever asks the program to end; machine_run_frame reports
// it in machine_frame::quit. Take returns it and clears it.
void machine_request_quit();
bool machine_take_quit_request();

// Re-derives what the record does not hold after it has been replaced as a
// whole (a loaded state, or another machine swapped in): the Z80 core's
// wiring, an empty block cache, every colour to be converted again.
void machine_state_loaded();
