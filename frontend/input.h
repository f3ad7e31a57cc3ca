// The pads' buttons from the keyboard and the controllers, by the keys and
// controller buttons the settings bind. Key messages set the keyboard's side
// of each button as they come (the last message for a button wins, whichever
// of its keys sent it); controllers are read once per frame (slot 0 plays
// pad 1, slot 1 pad 2). A button is held while either side holds it.
#pragma once

// Everything released (keyboard and controllers).
void input_reset();
// A key's down or up message; true when it drives some pad button or is a
// rewind key.
bool input_key(int key, bool down);
// A rewind key (settings) is held, or a rewind button on controller 1 or 2
// (as input_sample last read them).
bool input_rewind_held();
// Before each frame: reads the controllers and writes every button of both
// pads into the machine's pad records.
void input_sample();
// The ports' pad types from the settings (three- or six-button, or nothing
// in port 2) into the machine's records.
void input_apply_pad_types();
