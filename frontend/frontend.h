// Front-end state and the program's outer structure: start-up in module
// order, the main loop, shutdown, and machine_reset.
#pragma once
#include <cstdint>

struct plat_window;
struct key_script;

extern plat_window* main_window;
extern plat_window* splash_window;
extern int full_screen;          // 1 while the main window is the full-screen popup
extern int whole_frame_render;   // 1: the picture is drawn once per presented frame
extern int frame_skip;           // 0 or 1: present every frame; n > 1: every n-th

// VDP, 68000, Z80 and sound resets, in that order.
void machine_reset();

// Options of a run; velmora uses the defaults, velmora-run sets them.
struct run_options {
    int64_t frame_limit = -1;    // stop after this many frames; -1: run until quit
    key_script* keys = nullptr;  // timed key presses fed at the start of their frames
};

// Start-up, main loop and shutdown for the image at path. Returns the exit
// status: 0, or 1 after a fatal error.
int velmora_main(const char* path, const run_options& options);

// Frames run by the last velmora_main (for the runner's report).
uint64_t velmora_frames_run();

// Joins a command line's arguments with single spaces: the whole command
// line is one path, so an unquoted path with spaces still opens.
#include <string>
std::string join_arguments(int count, char* const* args);
