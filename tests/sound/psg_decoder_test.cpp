// The PSG decoder: every byte form, and psg_flush collecting the changes.
#include "machine/machine.h"
#include "sound/psg.h"
#include <gtest/gtest.h>
#include <array>
#include <string>
#include <vector>

namespace {
// One change as the machine receives it; the defaulted == lets whole vectors be compared in
// EXPECT_EQ.
struct delivery {
    int channel, frequency, volume;
    bool operator==(const delivery&) const = default;
};
// Collects deliveries across flushes in a test; SetUp clears it.
std::vector<delivery> delivered;
// Takes what changed since the last flush, as the machine does at a frame's end.
void flush() {
    // The array holds four changes; psg_flush returns how many it filled.
    psg_change changes[4];
    const int n = psg_flush(changes);
    for (int i = 0; i < n; ++i) delivered.push_back({changes[i].channel, changes[i].frequency, changes[i].volume});
}

// Lets gtest print a delivery as (channel, frequency, volume) in failure messages.
void PrintTo(const delivery& d, std::ostream* os) {
    *os << "(" << d.channel << ", " << d.frequency << ", " << d.volume << ")";
}

class PsgDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        // psg_state is shared, so each test starts from a value-initialised record with no latch,
        // and with zero frequencies, volumes and dirty bits.
        psg_state = psg_record{};
        delivered.clear();
    }
    void write(std::initializer_list<int> bytes) {
        for (int b : bytes) psg_write(static_cast<uint8_t>(b));
    }
};

struct byte_case {
    const char* name;
    std::vector<int> bytes;
    std::vector<delivery> expected;
    std::array<int, 4> frequency;
    std::array<int, 4> volume;
};

// Volume is (15 - attenuation) * 16: 0x98 gives 112, 0xB1 gives 224, 0xDE gives 16 and 0xF0 gives
// 240. A period of zero, or a frequency above the cut, delivers nothing, and neither does a value
// equal to the one already held.
const byte_case kByteCases[] = {
    {"latch_then_data_460Hz", {0x80, 0x0F}, {{0, 460, 0}}, {460, 0, 0, 0}, {0, 0, 0, 0}},
    {"period_zero_is_silent", {0x80, 0x00}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"period_zero_silences_tone", {0x80, 0x0F, 0x00}, {{0, 460, 0}, {0, 0, 0}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"period_7_under_cut", {0x87, 0x00}, {{0, 13881, 0}}, {13881, 0, 0, 0}, {0, 0, 0, 0}},
    {"period_6_above_15000_cut", {0x86, 0x00}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"channel1_low_and_high_bits", {0xA5, 0x01}, {{1, 5047, 0}}, {0, 5047, 0, 0}, {0, 0, 0, 0}},
    {"channel2_longest_period_108Hz", {0xCF, 0x3F}, {{2, 108, 0}}, {0, 0, 108, 0}, {0, 0, 0, 0}},
    {"data_bits_6_7_ignored", {0x80, 0x4F}, {{0, 460, 0}}, {460, 0, 0, 0}, {0, 0, 0, 0}},
    {"data_before_any_latch", {0x0F, 0x3F}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"same_frequency_not_repeated", {0x80, 0x0F, 0x0F}, {{0, 460, 0}}, {460, 0, 0, 0}, {0, 0, 0, 0}},
    {"volume_loudest", {0x90}, {{0, 0, 240}}, {0, 0, 0, 0}, {240, 0, 0, 0}},
    {"volume_off_unchanged", {0x9F}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"volume_each_channel", {0x98, 0xB1, 0xDE, 0xF0},
     {{0, 0, 112}, {1, 0, 224}, {2, 0, 16}, {3, 0, 240}}, {0, 0, 0, 0}, {112, 224, 16, 240}},
    {"volume_keeps_latch", {0xA0, 0x90, 0x05}, {{0, 0, 240}, {1, 1371, 0}}, {0, 1371, 0, 0}, {240, 0, 0, 0}},
    {"noise_rate0_at_start_changes_nothing", {0xE0}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"noise_rate1", {0xE1}, {{3, 10000, 0}}, {0, 0, 0, 10000}, {0, 0, 0, 0}},
    {"noise_rate2_bit2_ignored", {0xE6}, {{3, 5000, 0}}, {0, 0, 0, 5000}, {0, 0, 0, 0}},
    {"noise_rate0_after_rate1", {0xE1, 0xE4}, {{3, 10000, 0}, {3, 20000, 0}}, {0, 0, 0, 20000}, {0, 0, 0, 0}},
    {"noise_same_rate_twice", {0xE2, 0xE6}, {{3, 5000, 0}}, {0, 0, 0, 5000}, {0, 0, 0, 0}},
    {"noise_rate3_takes_channel2", {0xC0, 0x10, 0xE3}, {{2, 432, 0}, {3, 432, 0}}, {0, 0, 432, 432}, {0, 0, 0, 0}},
    {"channel2_drives_noise_in_rate3", {0xC0, 0x10, 0xE3, 0x20},
     {{2, 432, 0}, {3, 432, 0}, {2, 216, 0}, {3, 216, 0}}, {0, 0, 216, 216}, {0, 0, 0, 0}},
    {"channel1_does_not_drive_noise", {0xE3, 0xA0, 0x10}, {{3, 0, 0}, {1, 432, 0}}, {0, 432, 0, 0}, {0, 0, 0, 0}},
};

// Joins the decoder fixture's reset with the table's parameters.
class PsgByteForms : public PsgDecoder, public ::testing::WithParamInterface<byte_case> {};

// A flush after every byte sees each change as it happens.
TEST_P(PsgByteForms, ChangesByteByByte) {
    const byte_case& tc = GetParam();
    for (int b : tc.bytes) {
        psg_write(static_cast<uint8_t>(b));
        flush();
    }
    EXPECT_EQ(delivered, tc.expected);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(psg_state.frequency[c], tc.frequency[c]) << "channel " << c;
        EXPECT_EQ(psg_state.volume[c], tc.volume[c]) << "channel " << c;
    }
    // After the final flush every dirty bit is clear.
    EXPECT_EQ(psg_state.dirty, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PsgByteForms, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PsgDecoder, LatchKeepsTheLastToneLatchOnly) {
    // Only the tone latch 0xA7 is kept; the volume byte 0x92 and the noise byte 0xE1 do not
    // replace it, and 0xE1's low bits set noise_mode to 1.
    write({0xA7, 0x92, 0xE1});
    EXPECT_EQ(psg_state.latch, 0xA7);
    EXPECT_EQ(psg_state.noise_mode, 1);
}

TEST_F(PsgDecoder, FlushCollectsAndKeepsFinalValues) {
    write({0x80, 0x0F, 0x20, 0x93, 0xE2, 0xC0, 0x10});
    // Dirty bits 0, 2 and 3 stand for channels 0, 2 and 3; channel 1 was never written.
    EXPECT_EQ(psg_state.dirty, 0b1101);
    flush();
    // Channel 0 changed twice: only its final frequency is delivered; order 0-3.
    std::vector<delivery> want = {{0, 111052 / 513, 192}, {2, 432, 0}, {3, 5000, 0}};
    EXPECT_EQ(delivered, want);
    EXPECT_EQ(psg_state.dirty, 0);
    delivered.clear();
    // A second flush with nothing written since finds no dirty channel.
    flush();
    EXPECT_TRUE(delivered.empty()) << "nothing changed since the last flush";
}
}  // namespace
