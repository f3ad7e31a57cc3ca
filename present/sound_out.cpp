// The machine's sound on the host (see sound_out.h).
#include "present/sound_out.h"
#include "machine/machine.h"
#include "platform/audio.h"
#include "present/tone.h"
#include "sound/psg.h"
#include "sound/sound.h"

void sound_out_start(plat_window* window) {
    // Keyboard focus stays with the main window: the audio layer never takes it.
    stream_open(window);
    tone_init(sound_rate, 72);
    psg_callback = tone_set_voice;
}

void sound_out_frame(const machine_frame& frame) {
    tone_frame();   // the headless wave device's clock
    stream_write_block(frame.left, frame.right);
}

void sound_out_stop() {
    psg_callback = nullptr;
    tone_shutdown();
    stream_close();
}
