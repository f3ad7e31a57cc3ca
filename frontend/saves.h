// What the player keeps: the cartridge's battery RAM in
// SAVES/NAME.srm (loaded at start, written a moment after the game stops
// changing it and at exit) and save states in STATES/NAME.N.state (F5 saves
// slot N, F7 loads it, 0-9 choose it). Every write is atomic; a file that
// cannot be used is reported and kept, never overwritten unseen.
// SAVES and STATES are $XDG_DATA_HOME/velmora/saves and .../states unless set.
#pragma once
#include <cstdint>
#include <string>

struct saves_choices {
    std::string sram_dir;      // folder of the .srm files ("": the data folder's)
    std::string state_dir;     // folder of the slots ("": the data folder's)
    std::string load_state;    // a state file loaded before the first frame ("": none)
    std::string save_state;    // a state file written after the last frame ("": none)
    uint32_t flush_ms = 0;     // the RAM written at most this long after a change (0: the usual delays)
};
// Read by saves_start; set by the program's options before velmora_main.
extern saves_choices saves_settings;

// After the image at path is loaded: the names of its files, its battery RAM
// from its file, then the --load-state file.
void saves_start(const char* image_path);
// After each frame: writes the RAM once the game has left it alone for a
// moment (or has kept changing it for a few seconds).
void saves_frame();
// The same at a given time (milliseconds of any steady clock), for tests.
void saves_frame_at(uint64_t now_ms);
// Writes the RAM now if it has unwritten changes: before a message box,
// during which the program may be ended from outside.
void saves_flush();
// At shutdown: the --save-state file, then the RAM if it has unwritten changes.
void saves_stop();

// Key messages: F5, F7 and 0-9 act on key down (repeats ignored). True when
// the key was one of them.
bool saves_key(int key, bool down);

// Slot actions as the keys do them (the message goes on screen).
void saves_choose_slot(int slot);
void saves_save_slot();
void saves_load_slot();

// False when a file named on the command line could not be loaded or
// written, or the RAM could not be written at exit (velmora-run's status).
bool saves_all_well();

// The files in use (for tests): the RAM's file and slot n's.
std::string saves_sram_path();
std::string saves_slot_path(int slot);
