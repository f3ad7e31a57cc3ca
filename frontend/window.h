// The main window and its procedure, the keyboard's pad 1, and the splash window.
#pragma once
#include <cstdint>

struct plat_window;

// Creates the main window in the form full_screen selects and stores it in
// main_window. Returns 1 on success, 0 when no window could be created.
int main_window_create();
// Key messages drive pad 1's directions and Start; Alt+Enter released
// switches between window and full screen; close posts the quit message.
long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);
// Samples the A, S and D keys into pad 1's buttons A, B and C.
void pad_buttons_sample();

// The splash window: created at start-up, destroyed before the main loop.
void splash_create();
void splash_destroy();
long splash_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);
