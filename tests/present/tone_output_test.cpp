// The tone output on the headless devices: device choice and fallback, the
// note table and the MIDI messages, the synthesised 8-bit buffers, and the
// thread's lifecycle.
#include "machine/machine.h"
#include "present/sound_out.h"
#include "present/tone.h"
#include "sound/psg.h"
#include "platform/thread_queue.h"
#include "platform/tone_devices.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// The wave tests skip this many samples to reach the first synthesised one;
// PlaysQueuedSilenceThenSquare checks that each of them is 128, the 8-bit midpoint.
constexpr int kQueued = kToneBuffers * kToneBufferSamples;   // silence queued at start: 8192 samples

// Packs a short MIDI message the way the headless log stores it: status in bits 0-7, first data
// byte in bits 8-15, second in 16-23. For example, midi(0xC0, 0x50, 0) is 0x000050C0.
uint32_t midi(int status, int d1, int d2) { return static_cast<uint32_t>(status | d1 << 8 | d2 << 16); }

class ToneOutput : public ::testing::Test {
protected:
    // Each test leaves the headless devices as start_wave expects them: wave available, MIDI not,
    // no capture, empty MIDI log. The live-thread check catches a tone thread that tone_shutdown
    // left running.
    void TearDown() override {
        tone_shutdown();
        plat_headless_tone_devices(true, false);
        plat_headless_wave_capture(nullptr);
        plat_headless_midi_log_clear();
        EXPECT_EQ(plat_thread_live_count(), 0);
    }
    // Starts wave output recording from the first sample played.
    void start_wave() {
        // Capture is switched on before tone_init, so the recording begins with the queued
        // silence.
        plat_headless_tone_devices(true, false);
        plat_headless_wave_capture("");
        tone_init(22050, 72);
        ASSERT_EQ(tone_mode.load(), 22050);
    }
    // Returns the whole capture since start_wave, queued silence included; each tone_frame adds
    // about 367.5 samples at 22050 Hz.
    static std::vector<uint8_t> play_frames(int frames) {
        for (int i = 0; i < frames; ++i) tone_frame();
        return plat_headless_wave_recorded();
    }
};

// wave and midi say which headless devices can open, and rate goes to tone_init. mode is the
// expected result: 0 for off, 1 for MIDI, otherwise the wave rate.
struct device_case {
    const char* name;
    bool wave, midi;
    int rate;
    int mode;
};

// At 22050 Hz wave is tried first and MIDI second. Below 8192 the order is reversed. A rate of 0
// stays off even with both devices present.
const device_case kDeviceCases[] = {
    {"wave_first_at_22050", true, true, 22050, 22050},
    {"midi_when_no_wave", false, true, 22050, 1},
    {"midi_first_below_8192", true, true, 4000, 1},
    {"wave_when_no_midi_below_8192", true, false, 4000, 4000},
    {"nothing_opens", false, false, 22050, 0},
    {"nothing_opens_low_rate", false, false, 4000, 0},
    {"rate_zero_is_off", true, true, 0, 0},
};

// Inherits ToneOutput's TearDown, so every table row ends with the same device reset and thread
// check.
class ToneDevices : public ToneOutput, public ::testing::WithParamInterface<device_case> {};

TEST_P(ToneDevices, OpensAndFallsBack) {
    const device_case& tc = GetParam();
    plat_headless_tone_devices(tc.wave, tc.midi);
    // tone_init reports 1 even when nothing opens and the mode stays 0.
    EXPECT_EQ(tone_init(tc.rate, 72), 1);
    EXPECT_EQ(tone_mode.load(), tc.mode);
    EXPECT_EQ(tone_midi_device != nullptr, tc.mode == 1);
    EXPECT_EQ(tone_wave_device != nullptr, tc.mode > 1);
    tone_set_voice(0, 460, 240);   // harmless in every mode
    // Shutdown has to clear the mode, both device handles and the thread handle, whichever mode
    // was open.
    tone_shutdown();
    EXPECT_EQ(tone_mode.load(), 0);
    EXPECT_EQ(tone_wave_device, nullptr);
    EXPECT_EQ(tone_midi_device, nullptr);
    EXPECT_EQ(tone_thread_handle, nullptr);
}

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ToneDevices, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// k is the table index, frequency / 3; 440 Hz, for example, reads entry 146.
struct note_case {
    int frequency, k, note, bend;
};

TEST(ToneNoteTable, NotesAndBends) {
    tone_note_table_fill();
    const note_case cases[] = {
        {108, 36, 45, 8137}, {440, 146, 69, 8178}, {460, 153, 70, 8113}, {463, 154, 70, 8151},
        {1000, 333, 83, 8264}, {5047, 1682, 111, 8273}, {12286, 4095, 127, 8069},
    };
    for (const note_case& c : cases) {
        ASSERT_EQ(c.frequency / 3, c.k);
        EXPECT_EQ(tone_note_table[c.k].note, c.note) << c.frequency << " Hz";
        EXPECT_EQ(tone_note_table[c.k].bend, c.bend) << c.frequency << " Hz";
    }
    // Checks every entry from k = 36 (108 Hz) up: the note fits 7 bits and the bend fits 14.
    for (int k = 36; k < 4096; ++k) {
        EXPECT_LE(tone_note_table[k].note, 127);
        EXPECT_LT(tone_note_table[k].bend, 16384);
    }
}

TEST_F(ToneOutput, MidiMessages) {
    plat_headless_tone_devices(false, true);
    tone_init(22050, 72);
    ASSERT_EQ(tone_mode.load(), 1);
    std::vector<uint32_t> want;
    // At init, each of the five channels gets program 80 (0x50).
    for (int ch = 0; ch < 5; ++ch) want.push_back(midi(0xC0 | ch, 0x50, 0));
    EXPECT_EQ(plat_headless_midi_log(), want) << "program 80 on channels 0-4";

    plat_headless_midi_log_clear();
    tone_set_voice(1, 460, 240);
    // Voice 1 uses channel 1. Volume 240 becomes controller 7 value 120. The bend is sent low 7
    // bits first: 8113 splits into 49 and 63. The note goes on with velocity 127.
    want = {midi(0xB1, 7, 120), midi(0xE1, 8113 & 0x7F, 8113 >> 7), midi(0x91, 70, 127)};
    EXPECT_EQ(plat_headless_midi_log(), want) << "volume, bend, note on";

    plat_headless_midi_log_clear();
    // Same note and volume, so only the changed bend is sent.
    tone_set_voice(1, 463, 240);   // same note, new bend
    want = {midi(0xE1, 8151 & 0x7F, 8151 >> 7)};
    EXPECT_EQ(plat_headless_midi_log(), want);

    plat_headless_midi_log_clear();
    // Volume 160 becomes 80. The old note 70 is released before the new one starts.
    tone_set_voice(1, 440, 160);   // new note: off first, then volume, bend, on
    want = {midi(0x81, 70, 127), midi(0xB1, 7, 80), midi(0xE1, 8178 & 0x7F, 8178 >> 7), midi(0x91, 69, 127)};
    EXPECT_EQ(plat_headless_midi_log(), want);

    plat_headless_midi_log_clear();
    // Volume 0 releases the sounding note; the repeat finds nothing on and sends nothing.
    tone_set_voice(1, 440, 0);     // silent: note off only
    tone_set_voice(1, 440, 0);     // nothing sounding any more
    want = {midi(0x81, 69, 127)};
    EXPECT_EQ(plat_headless_midi_log(), want);

    plat_headless_midi_log_clear();
    tone_set_voice(3, 20000, 240);   // beyond the table: off, and nothing was on
    // 20000 / 3 = 6666 lies past index 4095, and 8 / 3 = 2 lies below the checked range: neither
    // voice had a note on, so neither sends anything.
    tone_set_voice(2, 8, 240);
    EXPECT_TRUE(plat_headless_midi_log().empty());
}

TEST(MidiPort, PicksFirstWritableSynthesizer) {
    EXPECT_EQ(plat_midi_pick_port(nullptr, 0), -1);
    const plat_midi_port_info ports[] = {
        {false, true, false},   // a synthesizer that takes no writes
        {true, false, false},   // a writable MIDI interface or program port
        {true, true, true},     // our own
        {true, true, false},
        {true, true, false},
    };
    // Entries 0-2 each fail one requirement, so the first writable synthesizer not our own is
    // index 3. With only three entries there is none, hence -1.
    EXPECT_EQ(plat_midi_pick_port(ports, 5), 3);
    EXPECT_EQ(plat_midi_pick_port(ports, 3), -1) << "no synthesizer: opening fails";
}

TEST_F(ToneOutput, PlaysQueuedSilenceThenSquare) {
    start_wave();
    tone_set_voice(0, 460, 240);
    std::vector<uint8_t> s = play_frames(40);
    // 40 frames at 22050 / 60 = 367.5 samples each gives 14700.
    ASSERT_EQ(s.size(), 14700u) << "367.5 samples per frame";
    for (int i = 0; i < kQueued; ++i) ASSERT_EQ(s[i], 128) << i;
    // step = (460 << 16) / 22050 = 1367: bit 15 first rises between samples 23 and 24.
    const uint8_t* t = s.data() + kQueued;
    for (int i = 0; i < 23; ++i) EXPECT_EQ(t[i], 105) << i;
    // The 105 and 151 levels are 128 ∓ 23. At each edge the tone is 128 for one sample, on samples
    // 23 and 47.
    EXPECT_EQ(t[23], 128);
    for (int i = 24; i < 47; ++i) EXPECT_EQ(t[i], 151) << i;
    EXPECT_EQ(t[47], 128);
    EXPECT_EQ(t[48], 105);
    // Fundamental: rising edges over the rest of the capture.
    int rises = 0;
    size_t n = s.size() - kQueued;
    for (size_t i = 1; i < n; ++i)
        if (t[i] == 151 && t[i - 1] != 151) rises += 1;
    // Rising edges per second over the capture after the silence; the tolerance is 1% of 460.
    double hz = rises * 22050.0 / n;
    EXPECT_NEAR(hz, 460.0, 4.6);
}

TEST_F(ToneOutput, NoiseChannelShiftRegister) {
    start_wave();
    tone_set_voice(3, 10000, 240);
    std::vector<uint8_t> s = play_frames(24);
    // Needs at least 100 tone samples so that indices up to 77 exist.
    ASSERT_GT(s.size(), static_cast<size_t>(kQueued + 100));
    const uint8_t* t = s.data() + kQueued;
    // step 29721: the register shifts on samples where the phase passes 0x10000
    // (the first on sample 2). Seeded with 1, its bit 0 drops at the first
    // shift, comes back after 31 (0x80000000 ^ 0x08000001), drops on the
    // 32nd and comes back on the 35th.
    EXPECT_EQ(t[0], 151);
    EXPECT_EQ(t[1], 151);
    for (int i = 2; i < 68; ++i) EXPECT_EQ(t[i], 105) << i;
    EXPECT_EQ(t[68], 151);
    EXPECT_EQ(t[69], 151);
    for (int i = 70; i < 77; ++i) EXPECT_EQ(t[i], 105) << i;
    EXPECT_EQ(t[77], 151);
}

TEST_F(ToneOutput, FrequenciesAboveHalfTheRateAreSilent) {
    start_wave();
    // 20000 and 11026 are both above 11025, half of 22050, and voice 1 has volume 0, so the whole
    // capture stays at the midpoint.
    tone_set_voice(3, 20000, 240);
    tone_set_voice(0, 11026, 240);
    tone_set_voice(1, 460, 0);
    std::vector<uint8_t> s = play_frames(40);
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], 128) << i;
}

TEST_F(ToneOutput, FiveVoicesMixWithoutOverflow) {
    start_wave();
    // Every voice loud and in phase: the sum stays within 8 bits.
    for (int c = 0; c < 5; ++c) tone_set_voice(c, c == 3 ? 0 : 1000, 255);
    std::vector<uint8_t> s = play_frames(30);
    const uint8_t* t = s.data() + kQueued;
    // Four square voices at -32767 * 255 each: ((-33422340 / 5) / 256) / 256 = -101.
    EXPECT_EQ(t[0], 27);
}

// The frame's PSG changes reach the tone output through the front end's
// sound output, as a frame of the machine hands them over.
TEST_F(ToneOutput, FrameChangesDriveTheTone) {
    plat_headless_tone_devices(true, false);
    plat_headless_wave_capture("");
    sound_settings.psg_output = PSG_TO_WAVE_OUT;
    sound_out_start(nullptr);
    ASSERT_EQ(tone_mode.load(), 22050);
    psg_state = psg_record{};
    for (int b : {0x80, 0x0F, 0x90}) psg_write(static_cast<uint8_t>(b));
    psg_change changes[4];
    machine_frame frame{};
    frame.tone_changes = changes;
    frame.tone_change_count = psg_flush(changes);
    sound_out_frame(frame);
    std::vector<uint8_t> s = play_frames(29);
    sound_out_stop();
    sound_settings.psg_output = PSG_TO_STREAM;
    // The same low then high levels as the square in PlaysQueuedSilenceThenSquare, with the high
    // level by sample 24.
    EXPECT_EQ(s[kQueued], 105);
    EXPECT_EQ(s[kQueued + 24], 151);
    psg_state = psg_record{};
}

TEST_F(ToneOutput, StartAndStopManyTimes) {
    for (int i = 0; i < 1000; ++i) {
        plat_headless_tone_devices(true, false);
        // The second argument cycles through 0-39, the voice through 0-4, and every third pass
        // also runs a frame; no pass may leave a thread alive.
        tone_init(22050, i % 40);
        ASSERT_EQ(tone_mode.load(), 22050);
        tone_set_voice(i % 5, 440, 240);
        if (i % 3 == 0) tone_frame();
        tone_shutdown();
        ASSERT_EQ(plat_thread_live_count(), 0) << "iteration " << i;
    }
}

TEST(ToneThread, CloseNotificationEndsTheLoop) {
    // The thread exists before the device opens because plat_wave_open takes it as the target of
    // the device's notifications.
    plat_thread* t = plat_thread_create(tone_thread, nullptr);
    ASSERT_NE(t, nullptr);
    plat_headless_tone_devices(true, false);
    plat_wave_out* dev = nullptr;
    ASSERT_EQ(plat_wave_open(&dev, WAVE_MAPPER, plat_wave_format{1, 22050, 8, 22050, 1}, t), MMSYSERR_NOERROR);
    std::vector<uint8_t> data(64, 200);
    plat_wave_header h;
    h.data = data.data();
    h.length = 64;
    // A header must be prepared before writing. While it is queued, unprepare and close both
    // refuse; reset marks it done and out of the queue, and only then does close succeed.
    ASSERT_EQ(plat_wave_write(dev, &h), WAVERR_UNPREPARED);
    ASSERT_EQ(plat_wave_prepare(dev, &h), MMSYSERR_NOERROR);
    ASSERT_EQ(plat_wave_write(dev, &h), MMSYSERR_NOERROR);
    EXPECT_EQ(plat_wave_unprepare(dev, &h), WAVERR_STILLPLAYING);
    EXPECT_EQ(plat_wave_close(dev), WAVERR_STILLPLAYING);
    EXPECT_EQ(plat_wave_reset(dev), MMSYSERR_NOERROR);
    EXPECT_TRUE(h.flags & WHDR_DONE);
    EXPECT_FALSE(h.flags & WHDR_INQUEUE);
    EXPECT_EQ(plat_wave_close(dev), MMSYSERR_NOERROR);
    EXPECT_EQ(plat_wave_write(dev, &h), MMSYSERR_INVALHANDLE) << "dead handle refused";
    // The close notification posted to tone_thread ends its loop, so the thread goes idle and
    // ends.
    ASSERT_TRUE(plat_thread_wait_idle(t, 5000));
    EXPECT_TRUE(plat_thread_has_ended(t));
    plat_thread_join(t);
}

// The queue itself: order, quit after the queued messages, idle.
namespace queue_probe {
// Each message records message + wparam, so the post (i, 1000) records 1000 + i. The list is read
// only after the join.
std::vector<uint32_t> seen;
void loop(void*) {
    plat_thread_msg m;
    while (plat_thread_get_message(&m)) seen.push_back(m.message + static_cast<uint32_t>(m.wparam));
}
}  // namespace queue_probe

TEST(ThreadQueue, DeliversInOrderThenQuits) {
    queue_probe::seen.clear();
    plat_thread* t = plat_thread_create(queue_probe::loop, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(plat_thread_set_time_critical(t));
    for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(plat_thread_post(t, i, 1000, 0));
    plat_thread_post_quit(t);
    // post still accepts a message queued behind the quit, but the loop stops at the quit and
    // never takes it. Once the thread has ended, post returns false.
    EXPECT_TRUE(plat_thread_post(t, 5000, 0, 0)) << "posted after the quit: never taken";
    ASSERT_TRUE(plat_thread_wait_idle(t, 5000));
    EXPECT_TRUE(plat_thread_has_ended(t));
    EXPECT_FALSE(plat_thread_post(t, 1, 0, 0)) << "an ended thread takes no messages";
    plat_thread_join(t);
    ASSERT_EQ(queue_probe::seen.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(queue_probe::seen[i], 1000 + i);
    // Called from the test thread, which has no queue, get_message returns false.
    EXPECT_FALSE(plat_thread_get_message(nullptr)) << "not a queue thread";
}
}  // namespace
