// The machine's sound on the host: each frame's FM and PSG samples, made at
// the FM chip's rate, are mixed at the console's relative levels, their
// steady level removed as the console's output stage does, and resampled
// (band-limited) to the audio stream's rate as one stream. The PSG can go to
// its own tone output (wave-out or MIDI) instead. The choices live in one
// record, filled before sound_out_start by the program's options.
#pragma once

struct machine_frame;
struct plat_window;

enum : int { PSG_TO_STREAM = 0, PSG_TO_WAVE_OUT = 1, PSG_TO_MIDI = 2 };

struct sound_choices {
    int psg_output;     // PSG_TO_*
    int rate;           // frames per second asked of the audio device
    int latency_ms;     // the most a frame's sound waits to be heard (10-50)
};
// Read by sound_out_start; 48,000 Hz, 40 ms and the PSG in the stream unless set.
extern sound_choices sound_settings;

// "stream", "wave" or "midi"; false for anything else.
bool sound_parse_psg_output(const char* text, int* out);
// Fills sound_settings from VELMORA_PSG_OUTPUT (stream, wave, midi),
// VELMORA_AUDIO_RATE (Hz) and VELMORA_AUDIO_LATENCY (ms) where they are set
// and valid; returns false (leaving that choice alone) when one is invalid.
bool sound_settings_from_environment();

// Opens the stream for the window and starts the PSG's output as chosen.
void sound_out_start(plat_window* window);
// Plays one frame's sound.
void sound_out_frame(const machine_frame& frame);
// While the machine runs faster than its sound plays (frame skip, fast
// forward): a frame's sound is queued only while the queue holds less than
// the latency, and each queued frame fades in and out over its first and
// last millisecond, so the pieces kept join without clicks and nothing
// waiting to be played is overwritten or pushed back.
void sound_out_set_fast(bool fast);
// The next frame's sound follows a jump in emulated time (a loaded state):
// it continues from the level last played instead of stepping to its own,
// so the jump makes no click.
void sound_out_splice();
// Plays one frame's sound backwards (rewinding: frames come newest first, so
// the sound runs backwards without a break). The separate tone output is
// left as it is. fade_out: the frame's sound fades to silence at its end
// (nothing follows it for a while).
void sound_out_frame_backwards(const machine_frame& frame, bool fade_out);
// The next frame's sound fades in over its first millisecond (it follows
// silence).
void sound_out_fade_in();
// Stops the tone output and closes the stream.
void sound_out_stop();

// Captures for tests and tools: each chip alone, mixed and resampled exactly
// as in the stream, 16-bit stereo at the stream's rate.
enum : int { SOUND_CAPTURE_FM = 0, SOUND_CAPTURE_PSG = 1 };
// Starts (discarding an earlier capture) or stops a capture.
void sound_out_capture(int which, bool on);
// Writes the capture as a WAV file; false on a write error.
bool sound_out_save_capture(int which, const char* path);
