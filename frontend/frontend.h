// Front-end state and the program's outer structure: start-up in module
// order, the main loop (one message, the keys, one frame, then its picture
// and sound), shutdown.
#pragma once
#include <cstdint>

#include "machine/machine.h"

struct plat_window;
struct key_script;

extern plat_window* main_window;
extern plat_window* splash_window;
extern int full_screen;          // 1 while the main window is the full-screen popup
extern int frame_skip;           // 0 or 1: present every frame; n > 1: every n-th
extern bool present_frames;      // false: frames are run but never shown (velmora-run)

// The player's keys, set by the window procedure and taken by the main loop.
extern bool paused;              // P: no frames run, the sound stops, a message says so
extern bool fast_forward;        // Tab held: frames run as fast as the host allows
extern bool quit_key;            // Escape was pressed
extern bool reset_request;       // F12: the console's reset button
extern bool screenshot_request;  // F9: the picture saved as a PNG

// Options of a run; velmora uses the defaults, velmora-run sets them.
struct run_options {
    int64_t frame_limit = -1;    // stop after this many passes of the loop (a frame each unless paused); -1: never
    key_script* keys = nullptr;  // timed key presses fed at the start of their passes
    bool present = true;         // false: no display is set up and no frame is converted
    void (*pass_hook)(uint64_t pass) = nullptr;   // tests: called at the start of every pass
    int gdb_port = 0;            // --gdb: GDB's remote protocol on 127.0.0.1:port (0: none)
};

// Start-up, main loop and shutdown for the image at path. Returns the exit
// status: 0, or 1 after a fatal error.
int velmora_main(const char* path, const run_options& options);

// Shows a fatal error recorded by the machine or the front end, once: the
// message box captioned "Velmora", then the quit message with exit code 1.
// Cleared with the error (fatal_error_clear) at the next velmora_main.
void frontend_report_fatal();

// Frames run by the last velmora_main (for the runner's report), and the
// last of them (no picture when none ran).
uint64_t velmora_frames_run();
machine_frame velmora_last_frame();

// Joins a command line's arguments with single spaces: the whole command
// line is one path, so an unquoted path with spaces still opens.
#include <string>
std::string join_arguments(int count, char* const* args);
