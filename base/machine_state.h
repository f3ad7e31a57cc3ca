// The machine record: one plain record per part, and the one global
// instance every part reaches directly. Copying the record is a save state:
// nothing in it points into host memory. Whatever a part needs a pointer for
// (the Z80 core's wiring, the block cache) is derived from the record at
// start-up and again after a state is loaded. The cartridge image is input,
// not state, and stays outside.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/cart_state.h"
#include "base/cpu68k_state.h"
#include "base/fm_state.h"
#include "base/frame_timing.h"
#include "base/io_state.h"
#include "base/psg_state.h"
#include "base/vdp_state.h"
#include "base/z80_state.h"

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
