// Pieces every backend shares (sdl, headless, win32): the window record and
// the main thread's message queue. Not for use outside platform/.
#pragma once
#include "platform/picture.h"
#include "platform/platform.h"
#include <memory>
#include <string>

struct plat_window {
    std::string title;
    int width = 0;
    int height = 0;
    bool full_screen = false;
    plat_window_proc proc = nullptr;
    void* native = nullptr;   // the backend's own window object
    std::unique_ptr<plat_picture> picture, icon;   // kept by the headless backend
};

// The main thread's queue: the backend pushes translated host events, posts
// push messages, plat_peek_message pops. Quit is kept as a flag so that it is
// delivered after the messages posted before it.
void platq_push(const plat_msg& msg);
bool platq_pop(plat_msg* out);
void platq_clear();
// Drop queued messages addressed to a window that is being destroyed.
void platq_forget_window(const plat_window* window);

// Requests from outside to end the program (SIGTERM, SIGINT and SIGHUP on
// POSIX; Ctrl+C, Ctrl+Break and closing the console on Windows). Each
// backend's plat_init installs the catch; a request becomes a quit with
// status 0 at the next plat_peek_message, so the program ends as Escape ends
// it. While a message box is up nothing reads the queue: a request then ends
// the process at once with status 1 (the boxes report failures, and the
// front end writes what must be kept before it shows one), as does a second
// request before the first was taken.
void plat_catch_end_requests();
bool plat_end_requested_take();
void plat_box_up(bool up);
// Keeps the path of a dropped file for plat_dropped_file (before PM_DROPFILE is pushed).
void platq_set_dropped(const char* path);
