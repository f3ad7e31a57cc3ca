// Game controllers on the Win32 backend through XInput (xinput_win32.cpp):
// what win32_core.cpp calls and what the tests reach. Not for use outside
// platform/.
#pragma once
#include <windows.h>
#include <xinput.h>
#include <cstdint>

struct plat_window;

// A controller's state as the front end's buttons (1 << PB_*), the same as
// SDL's game-controller mapping gives for an XInput pad: the left stick past
// half-way sets the d-pad's bits, each trigger past half-way its own.
uint32_t xinput_pad_buttons(const XINPUT_GAMEPAD& pad);

// Loads the first XInput library found (plat_init); none is no error.
void xinput_start();
// Forgets the controllers and lets the library go (plat_shutdown).
void xinput_stop();
// Reads the controllers: those present each call, the empty user indices
// about once a second (asking an empty one is slow). A controller found or
// lost posts PM_GAMEPAD to the window given (none: no message).
void xinput_poll(plat_window* window, uint32_t now_ms);

// Tests: the library in use ("" for none); loading from other names (the
// next xinput_start tries them instead; nullptr: the usual ones); and a
// stand-in for XInputGetState (nullptr: the library's again).
using xinput_get_state = DWORD(WINAPI*)(DWORD user, XINPUT_STATE* state);
const char* xinput_library();
void xinput_test_names(const char* const* names, int count);
void xinput_test_source(xinput_get_state get_state);
