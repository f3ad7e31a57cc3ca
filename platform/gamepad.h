// Game controllers: every connected controller, numbered in the order they
// were connected (a controller unplugged frees its number for the next one
// plugged in). Controllers plugged in or out while the program runs are
// picked up as the message queue is read (plat_peek_message), which also
// posts PM_GAMEPAD to the last window created. The SDL backend reads them
// through SDL's game-controller interface, the Win32 backend through XInput
// (the same buttons); the headless backend has controllers only when a test
// sets them.
#pragma once
#include <cstdint>

// A controller's buttons, by position on a standard pad (SDL's names: a is
// the bottom face button, b the right, x the left, y the top).
enum plat_pad_button : int {
    PB_A, PB_B, PB_X, PB_Y, PB_BACK, PB_GUIDE, PB_START,
    PB_LEFT_STICK, PB_RIGHT_STICK, PB_LEFT_SHOULDER, PB_RIGHT_SHOULDER,
    PB_DPAD_UP, PB_DPAD_DOWN, PB_DPAD_LEFT, PB_DPAD_RIGHT,
    PB_LEFT_TRIGGER, PB_RIGHT_TRIGGER,
    PB_COUNT
};

inline constexpr int kGamepadSlots = 4;

// Whether controller slot n (0 to kGamepadSlots - 1) has a controller.
bool plat_gamepad_present(int slot);
// The buttons of slot n as bits (1 << PB_*): those held now and those
// pressed at any time since the last call, so a press shorter than a frame
// still counts once. The left stick pushed past half-way sets the d-pad's
// bits, the triggers past half-way their own. 0 for an empty slot.
uint32_t plat_gamepad_buttons(int slot);
// The controller's name ("" for an empty slot).
const char* plat_gamepad_name(int slot);

// Headless backend only: puts a controller in slot n (present) with these
// buttons held, or takes it out.
void plat_headless_set_gamepad(int slot, bool present, uint32_t buttons);
