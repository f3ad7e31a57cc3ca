// The player's keys beyond the pads and the basic ones: volume ([ and ]),
// mute (\), one frame at a time while paused (.), the recent-cartridges list
// (F4: Up and Down choose, Enter opens, F4 closes), a cartridge dropped on
// the window, and pausing while the window has lost the keyboard. The window
// procedure hands them over; the main loop takes the requests left here.
#pragma once
#include <string>

// Set by a press of the frame key while paused; taken by the main loop.
extern bool frame_advance_request;
// A cartridge to open in place of the running one ("" for none).
extern std::string cartridge_request;

// A key pressed (not a repeat); true when it was one of these.
bool extras_key_down(int key);
// While the list is open every key goes to it (Up and Down repeat): true
// when it took the key.
bool extras_list_key(int key, bool repeat);
void extras_focus(bool gained);
void extras_drop(const char* path);
// The level from the settings, unmuted; the list closed; nothing requested.
void extras_reset();
