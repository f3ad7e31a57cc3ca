// The main window and its procedure, the keyboard's pad 1, and the splash window.
#pragma once
#include <cstdint>

struct plat_window;

// Creates the main window in the form full_screen selects (a window at the
// settings' scale, or the full screen) and stores it in main_window. Returns
// 1 on success, 0 when no window could be created.
int main_window_create();
// Set once main_window_fit has run (the cartridge's shape is known): from then
// on a scale reduced to fit the desktop is told.
extern bool main_window_fitted;
// Gives the window the size its scale asks for now (the picture's shape
// changes with the console's region).
void main_window_fit();
// Key messages drive the pads' buttons and the player's keys; Alt+Enter
// switches between window and full screen when Enter is released; close
// posts the quit message.
long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);

// The splash window: created at start-up, destroyed before the main loop.
void splash_create();
void splash_destroy();
long splash_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);
