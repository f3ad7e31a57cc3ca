// The machine's calls: the modules' start-up order and their wiring, the
// reset order, a cartridge inserted, and one frame, which ends with the
// picture in frame_buffer and the frame's samples (sound_published) for the
// front end to use.
#include "machine/machine.h"
#include "machine/cheats.h"
#include "base/report.h"
#include "cartridge/cartridge.h"
#include "cartridge/board.h"
#include "io/io.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "machine/map.h"
#include "machine/scheduler.h"
#include "sound/sound.h"
#include "sound/ym2612.h"
#include "video/vdp.h"
#include "z80/cpuz80.h"
#include <cstring>

bool machine_init_modules() {
    if (int r = mem68k_init(); r != 0) {
        fatal_error("Failed to initialise mem68k module (%d)", r);
        return false;
    }
    if (int r = memz80_init(); r != 0) {
        fatal_error("Failed to initialise memz80 module (%d)", r);
        return false;
    }
    frame_timing_reset();
    if (int r = vdp_init(); r != 0) {
        fatal_error("Failed to initialise vdp module (%d)", r);
        return false;
    }
    if (int r = cpu68k_init(); r != 0) {
        fatal_error("Failed to initialise cpu68k module (%d)", r);
        return false;
    }
    // The 68000's acknowledge cycle reaches the VDP, the only device that
    // raises its interrupts.
    cpu68k_acknowledge = vdp_acknowledge_interrupt;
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

void machine_release() {
    cartridge_unload();
    cpu68k_flush_blocks();
    sound_stop();
    ym2612_release();
}

const char* machine_insert_cartridge(uint8_t* file, uint32_t size) {
    if (const char* failure = cartridge_load_bytes(file, size)) return failure;
    cartridge_board_attach();
    machine_reset();
    return nullptr;
}

void machine_reset() {
    frame_timing_reset();
    vdp_reset();
    cpu68k_reset();
    io_reset();
    cpuz80_reset();
    sound_reset();
    cartridge_board_reset();
    frame_timing.frame = 0;
}

void machine_soft_reset() {
    // The resets clear the RAMs, which the button leaves alone.
    static uint8_t work_ram[sizeof machine.cpu68k.ram];
    static uint8_t sound_ram[sizeof machine.z80.ram];
    std::memcpy(work_ram, machine.cpu68k.ram, sizeof work_ram);
    std::memcpy(sound_ram, machine.z80.ram, sizeof sound_ram);
    const uint32_t clocks = cpu68k_clocks;   // the frame's time runs on
    cpu68k_reset();
    cpu68k_clocks = clocks;
    cpuz80_reset();
    std::memcpy(machine.cpu68k.ram, work_ram, sizeof work_ram);
    std::memcpy(machine.z80.ram, sound_ram, sizeof sound_ram);
}

void machine_set_model(console_model model) { machine.model = model; }

machine_frame machine_run_frame() {
    cpu68k_debug_stopped = false;
    cheats_frame();   // held values go in before the game reads them
    scheduler_run_frame();
    machine_frame out{};
    if (cpu68k_debug_stopped) {
        out.stopped = true;
        return out;
    }
    out.picture = frame_buffer;
    out.cram = vdp_state.cram;
    out.width = (vdp_state.vdp_regs[12] & 1) ? 320 : 256;
    // The whole-frame renderer fills 240 rows with V30 set, else 224; line by
    // line the frame has its visible lines, twice over in double resolution.
    if (whole_frame_render) out.height = (vdp_state.line_regs[1] & 8) ? 240 : 224;
    else out.height = frame_timing.visible_lines * (vdp_double_resolution() ? 2 : 1);
    const sound_block sound = sound_published();
    out.left = sound.fm_left;
    out.right = sound.fm_right;
    out.psg = sound.psg;
    out.samples = sound.samples;
    out.sample_rate = sound.rate;
    out.tone_changes = sound.tone_changes;
    out.tone_change_count = sound.tone_change_count;
    out.failed = fatal_error_raised();
    return out;
}

void machine_state_loaded() {
    cpu68k_flush_blocks();
    machine_state_restored();
}

void machine_state_restored() {
    cpuz80_wire();
    for (uint8_t& dirty : vdp_state.cram_dirty) dirty = 1;
}
