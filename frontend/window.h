// The main window and its procedure.
#pragma once
#include <cstdint>

struct plat_window;

// Creates the main window in the form full_screen selects and stores it in
// main_window. Returns 1 on success, 0 when no window could be created.
int main_window_create();
long main_window_proc(plat_window* window, int msg, uintptr_t wparam, intptr_t lparam);
