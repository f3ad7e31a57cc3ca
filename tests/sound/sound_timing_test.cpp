// Sound in step with emulated time: samples at the FM chip's own rate with
// the fraction carried from frame to frame, writes heard from the moment
// they are made, the busy flag's time, timers counted in the chip's samples;
// and the audio stream's closed, open and recording behaviour.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "sound/psg.h"
#include "sound/sound.h"
#include "sound/ym2612.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
class SoundTiming : public ::testing::Test {
protected:
    // The plain DAC: the levels below are the written ones themselves.
    void SetUp() override {
        ym2612_set_ladder(false);
        start(0);
    }
    void TearDown() override {
        ym2612_set_ladder(true);
        sound_stop();
        machine.model = console_model{};
        frame_timing_reset();
        cpu68k_clocks = 0;
    }
    void start(uint8_t pal) {
        machine.model = console_model{0, pal};
        frame_timing_reset();
        frame_timing.line = 0;
        cpu68k_clocks = 0;
        ASSERT_EQ(sound_init(), 0);
    }
    // The present moment, in master clocks from line 0 (68000 cycles round down).
    static void at(int32_t master) { cpu68k_clocks = static_cast<uint32_t>(master) / kMasterPer68k; }
    static void fm(int r, int v) {
        ym2612_write(0, 0, r);
        ym2612_write(0, 1, v);
    }
    // Runs the lines' ends and the frame's end, with time at each line's end.
    static sound_block run_frame() {
        for (int line = 0; line < frame_timing.lines_per_frame; ++line) {
            frame_timing.line = line;
            at((line + 1) * frame_timing.master_per_line - 210);
            sound_line();
        }
        sound_frame();
        frame_timing.line = 0;
        at(0);
        return sound_published();
    }
};

TEST_F(SoundTiming, FramesCarryTheFractionOfASample) {
    struct model_case {
        uint8_t pal;
        double master;
        int lines;
    };
    for (const model_case& m : {model_case{0, 53693100, 262}, model_case{1, 53203424, 313}}) {
        start(m.pal);
        const double per_frame = m.lines * 3420 / 1008.0;
        EXPECT_NEAR(sound_published().rate, m.master / 1008, 1e-6);
        long total = 0;
        for (int f = 1; f <= 120; ++f) {
            const sound_block b = run_frame();
            ASSERT_NE(b.fm_left, nullptr);
            EXPECT_TRUE(b.samples == static_cast<int>(per_frame) || b.samples == static_cast<int>(per_frame) + 1)
                << "frame " << f << ": " << b.samples;
            total += b.samples;
            ASSERT_EQ(total, static_cast<long>(std::floor(f * per_frame))) << "frame " << f;
        }
    }
}

TEST_F(SoundTiming, AWriteIsHeardFromItsMoment) {
    fm(0x2B, 0x80);   // the DAC on channel 6, both sides (panned so at reset)
    fm(0x2A, 0x80);   // silence
    struct write_case {
        int32_t master;   // when the DAC value is written
        int value;
    };
    // 0x40 is overwritten before any sample period ends: never heard.
    const write_case writes[] = {{100 * 1008 + 504, 0xC0}, {300 * 1008, 0x40}, {300 * 1008 + 7, 0xFF}};
    for (const write_case& w : writes) {
        at(w.master);
        fm(0x2A, w.value);
    }
    const sound_block b = run_frame();
    ASSERT_GT(b.samples, 400);
    // A sample is made with the registers as they are when its period ends.
    for (int i = 0; i < 400; ++i) {
        const int expected = i < 100 ? 0 : i < 300 ? (0xC0 - 0x80) * 2 : (0xFF - 0x80) * 2;
        ASSERT_EQ(b.fm_left[i], expected) << "sample " << i;
        ASSERT_EQ(b.fm_right[i], expected) << "sample " << i;
    }
}

TEST_F(SoundTiming, BusyFlagLastsItsTimeAfterADataWrite) {
    at(10000);
    ym2612_write(0, 0, 0x30);
    EXPECT_EQ(ym2612_read(0, 0) & 0x80, 0) << "an address write leaves the chip free";
    ym2612_write(0, 1, 0x01);
    EXPECT_NE(ym2612_read(0, 0) & 0x80, 0);
    at(10000 + kFmBusyMaster - 7);
    EXPECT_NE(ym2612_read(0, 0) & 0x80, 0);
    at(10000 + kFmBusyMaster);
    EXPECT_EQ(ym2612_read(0, 0) & 0x80, 0);
}

TEST_F(SoundTiming, TimersCountTheChipsSamples) {
    struct timer_case {
        int reg27;        // run and flag bits of one timer
        int value_regs[2][2];
        int flag;
        int first;        // samples from the start to the first overflow
        int samples;      // a period
    };
    // Started at sample 5: A loads at the next sample and counts from the one after; B's divider, running since
    // the reset, ticks at sample 16, 32, ...: its first count is the tick 11 samples on.
    const timer_case cases[] = {
        {0x05, {{0x24, 0xFF}, {0x25, 0x03}}, 1, 2, 1},                            // A = 1023
        {0x05, {{0x24, 0x00}, {0x25, 0x00}}, 1, 1025, 1024},                      // A = 0
        {0x05, {{0x24, 0xC8}, {0x25, 0x02}}, 1, 1025 - 802, 1024 - 802},
        {0x0A, {{0x26, 0xFF}, {0x26, 0xFF}}, 2, 11, 16},                          // B = 255
        {0x0A, {{0x26, 0xC8}, {0x26, 0xC8}}, 2, 11 + 16 * (255 - 0xC8), 16 * (256 - 0xC8)},
    };
    for (const timer_case& c : cases) {
        start(0);
        const int32_t t0 = 5 * 1008;   // on a sample boundary
        at(t0);
        for (const auto& r : c.value_regs) fm(r[0], r[1]);
        fm(0x27, c.reg27);
        // Two periods: the timer reloads by itself; the flag is cleared between.
        for (int period = 0; period < 2; ++period) {
            const int32_t due = t0 + (c.first + period * c.samples) * 1008;
            at(due - 1008);
            EXPECT_EQ(ym2612_read(0, 0) & c.flag, 0) << "overflow " << period << " of " << c.samples;
            at(due);
            EXPECT_EQ(ym2612_read(0, 0) & c.flag, c.flag) << "overflow " << period << " of " << c.samples;
            fm(0x27, c.reg27 | (c.flag << 4));
        }
    }
}

TEST_F(SoundTiming, PsgWritesAreHeardFromTheirMoment) {
    at(50 * 1008);
    psg_write(0x80 | 0x10 | 0);            // channel 0 at full volume
    psg_write(0x80 | 0x01);                // tone period 1: the output holds high
    psg_write(0x00);
    at(60 * 1008 + 504);
    psg_write(0x80 | 0x10 | 15);           // off half-way through sample 60
    const sound_block b = run_frame();
    for (int i = 0; i < 70; ++i) {
        const int expected = i < 50 ? 0 : i < 60 ? kPsgFullLevel : i == 60 ? kPsgFullLevel / 2 : 0;
        ASSERT_EQ(b.psg[i], expected) << "sample " << i;
    }
}

class AudioStream : public ::testing::Test {
protected:
    void SetUp() override { window = plat_window_create("test", 328, 267, false, nullptr); }
    void TearDown() override {
        plat_headless_audio_record(false);
        stream_close();
        plat_window_destroy(window);
    }
    plat_window* window = nullptr;
};

TEST_F(AudioStream, ClosedStreamRefusesFrames) {
    const int16_t frames[4] = {1, 2, 3, 4};
    EXPECT_EQ(stream_open(nullptr, 48000, 40), 0) << "no window: no stream";
    EXPECT_FALSE(stream_is_open());
    EXPECT_EQ(stream_write(frames, 2), 1);
    EXPECT_FALSE(stream_wanted());
    EXPECT_FALSE(stream_pace());
}

TEST_F(AudioStream, RecordedFramesMakeAWavFileAtTheStreamsRate) {
    ASSERT_EQ(stream_open(window, 44100, 40), 44100);
    EXPECT_FALSE(stream_wanted()) << "nothing hears the headless stream until it records";
    plat_headless_audio_record(true);
    EXPECT_TRUE(stream_wanted());
    std::vector<int16_t> a(2 * 800, 1234), b(2 * 3, -2);
    EXPECT_EQ(stream_write(a.data(), 800), 0);
    EXPECT_EQ(stream_write(b.data(), 3), 0);
    plat_headless_audio_record(false);
    stream_write(a.data(), 800);   // not recorded
    const int16_t* frames = nullptr;
    ASSERT_EQ(plat_headless_audio_recorded(&frames), 803u);
    EXPECT_EQ(frames[2 * 800], -2);
    stream_close();

    std::string path = ::testing::TempDir() + "velmora_stream_test.wav";
    ASSERT_TRUE(plat_headless_audio_save_wav(path.c_str())) << "the recording outlives the stream";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 803 * 4);
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(bytes[22], 2);    // channels
    EXPECT_EQ(bytes[34], 16);   // bits
    EXPECT_EQ(u32(40), 803u * 4);
    EXPECT_EQ(bytes[44] | bytes[45] << 8, 1234);
    std::remove(path.c_str());
}
}  // namespace
