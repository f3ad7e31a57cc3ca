// Sound output: each line renders its share of the frame's samples, the ring
// of blocks wraps, and recorded blocks become a WAV file.
#include "machine/machine.h"
#include "sound/sound.h"
#include "sound/ym2612.h"
#include "machine/scheduler.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Each test starts from reset frame timing and an initialised sound system, with a window ready
// for stream_open; a failing sound_init stops the test before the window is made.
class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        frame_timing_reset();
        ASSERT_EQ(sound_init(), 0);
        window = plat_window_create("test", 328, 267, false, nullptr);
    }
    void TearDown() override {
        // The stream is closed before the window is destroyed, because stream_open is given that
        // window.
        stream_close();
        plat_window_destroy(window);
    }
    plat_window* window = nullptr;
};

// At 367 samples a frame, sound_line spreads the samples over the frame's lines, and no sample is
// written twice or beyond the frame's count.
TEST_F(SoundOutput, LinesCoverTheFrameOnce) {
    EXPECT_EQ(samples_per_frame, 367);
    // A constant DAC level marks every sample written.
    ym2612_write(0, 0, 0x2A);
    ym2612_write(0, 1, 0x80);
    ym2612_write(0, 0, 0x2B);
    ym2612_write(0, 1, 0x80);
    // Filling with -1 tells samples left untouched apart from those at the DAC's level of 8192.
    for (auto& v : sound_buffers.left) v = -1;
    std::vector<int> written_by(1764, -1);
    // sound_line takes its share from frame_timing.line, so the line is set before each call.
    for (int line = 0; line < frame_timing.lines_per_frame; ++line) {
        frame_timing.line = line;
        sound_line();
        for (int i = 0; i < 1764; ++i)
            if (sound_buffers.left[i] == 8192 && written_by[i] < 0) written_by[i] = line;
    }
    // Exactly the first 367 of the 1764 samples are written, and nothing after them.
    for (int i = 0; i < 367; ++i) ASSERT_GE(written_by[i], 0) << i;
    for (int i = 367; i < 1764; ++i) ASSERT_EQ(written_by[i], -1) << i;
    EXPECT_EQ(written_by[0], 0);
    EXPECT_EQ(written_by[1], 1);
    EXPECT_EQ(written_by[2], 2);
    EXPECT_EQ(written_by[3], 2);
    EXPECT_EQ(written_by[366], 261);
    for (int i = 1; i < 367; ++i) ASSERT_GE(written_by[i], written_by[i - 1]);
    // frame_timing is shared by all tests, so the line is put back to 0.
    frame_timing.line = 0;
}

TEST_F(SoundOutput, ClosedStreamRefusesBlocks) {
    EXPECT_FALSE(stream_is_open());   // sound_init opens no stream
    // A closed stream returns 1 for a block, and neither that call nor sound_frame moves the write
    // index.
    EXPECT_EQ(stream_write_block(sound_buffers.left, sound_buffers.right), 1);
    EXPECT_EQ(stream_write_index(), 0);
    sound_frame();
    EXPECT_EQ(stream_write_index(), 0);
}

TEST_F(SoundOutput, ThirteenthBlockOverwritesTheFirst) {
    stream_open(window);
    ASSERT_TRUE(stream_is_open());
    std::vector<int16_t> left(block_samples), right(block_samples);
    // With b = 12 in block 0 and b = 1 still in block 1, the ring holds 12 blocks: the thirteenth
    // write wraps to index 0.
    for (int b = 0; b < 13; ++b) {
        for (int i = 0; i < block_samples; ++i) {
            left[i] = static_cast<int16_t>(b * 1000 + i);
            right[i] = static_cast<int16_t>(-b * 1000 - i);
        }
        EXPECT_EQ(stream_write_block(left.data(), right.data()), 0);
        EXPECT_EQ(stream_write_index(), (b + 1) % block_count);
    }
    // Blocks are stored interleaved as left then right, so first[2 * 366] is the left sample 366
    // of block 12, which is 12000 + 366.
    const int16_t* first = plat_headless_audio_block(0);
    EXPECT_EQ(first[0], 12000);
    EXPECT_EQ(first[1], -12000);
    EXPECT_EQ(first[2 * 366], 12366);
    EXPECT_EQ(plat_headless_audio_block(1)[2 * 5 + 1], -1005);
    // An index past the ring gives nullptr.
    EXPECT_EQ(plat_headless_audio_block(block_count), nullptr);
    stream_close();
    EXPECT_FALSE(stream_is_open());
}

// Only blocks written while recording is on are kept: two here, the second with its channels
// swapped.
TEST_F(SoundOutput, RecordedBlocksMakeAWavFile) {
    stream_open(window);
    plat_headless_audio_record(true);
    std::vector<int16_t> left(block_samples, 1234), right(block_samples, -2);
    stream_write_block(left.data(), right.data());
    stream_write_block(right.data(), left.data());
    plat_headless_audio_record(false);
    stream_write_block(left.data(), left.data());   // not recorded
    const int16_t* frames = nullptr;
    ASSERT_EQ(plat_headless_audio_recorded(&frames), 2u * block_samples);
    EXPECT_EQ(frames[0], 1234);
    EXPECT_EQ(frames[1], -2);
    // Frame 2 * block_samples is the second block's first left sample, which holds the right data
    // of -2.
    EXPECT_EQ(frames[2 * block_samples], -2);

    std::string path = ::testing::TempDir() + "velmora_output_test.wav";
    ASSERT_TRUE(plat_headless_audio_save_wav(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 44-byte header plus two blocks of block_samples frames, each frame two 16-bit channels,
    // which is 4 bytes.
    ASSERT_EQ(bytes.size(), 44u + 2 * block_samples * 4);
    // Little-endian 32-bit read; the top byte is widened to uint32_t before the 24-bit shift.
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(bytes[22], 2);    // channels
    EXPECT_EQ(bytes[34], 16);   // bits
    EXPECT_EQ(u32(40), 2u * block_samples * 4);
    EXPECT_EQ(bytes[44] | bytes[45] << 8, 1234);
    std::remove(path.c_str());
    plat_headless_audio_record(false);
}
}  // namespace
