// The machine's sound on the host: each frame's FM block to the audio
// stream, and the PSG's changes to the tone output (wave-out or MIDI).
#pragma once

struct machine_frame;
struct plat_window;

// Opens the stream for the window, starts the tone output and routes the
// PSG's changes to it.
void sound_out_start(plat_window* window);
// Plays one frame's sound.
void sound_out_frame(const machine_frame& frame);
// Stops the tone output and closes the stream.
void sound_out_stop();
