// The machine record is the whole machine: a copy taken between frames and
// put back later replays the same frames exactly, and two machines can take
// turns in one process without either noticing the other.
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "base/report.h"
#include "sound/sound.h"
#include "frontend/cartridge_file.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What a frame shows and plays, and the PSG's decoded channels.
struct frame_output {
    std::vector<uint8_t> picture;
    std::vector<int16_t> sound;
    psg_record psg;
    bool operator==(const frame_output& o) const {
        return picture == o.picture && sound == o.sound && std::memcmp(&psg, &o.psg, sizeof psg) == 0;
    }
};

frame_output run_one_frame() {
    const machine_frame f = machine_run_frame();
    EXPECT_FALSE(f.failed) << fatal_error_text();
    frame_output out;
    for (int y = 0; y < f.height; ++y)
        out.picture.insert(out.picture.end(), f.picture + y * kFrameWidth, f.picture + y * kFrameWidth + f.width);
    for (int i = 0; i < f.samples; ++i) {
        out.sound.push_back(f.left[i]);
        out.sound.push_back(f.right[i]);
    }
    out.psg = psg_state;
    return out;
}

std::vector<frame_output> run_frames(int count) {
    std::vector<frame_output> outputs;
    for (int i = 0; i < count; ++i) outputs.push_back(run_one_frame());
    return outputs;
}

// A loaded cartridge whose image this test owns, so that loading another
// does not free it; installed again with use().
struct cartridge {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    ~cartridge() {
        if (cartridge_image == image) release();
        std::free(image);
    }
    // Lets go of the installed image without freeing it (its owner does).
    static void release() {
        cartridge_image = nullptr;
        cartridge_size = 0;
    }
    // Loads the image (which resets the machine) and takes it over.
    bool load(const std::string& path) {
        release();
        if (cartridge_load(path.c_str()) != nullptr) return false;
        take();
        use();
        return true;
    }
    bool load_builtin() {
        release();
        if (cartridge_load_builtin() != nullptr) return false;
        take();
        use();
        return true;
    }
    void take() {
        image = cartridge_image;
        size = cartridge_size;
        cartridge_image = nullptr;
        cartridge_size = 0;
    }
    void use() const {
        cartridge_image = image;
        cartridge_size = size;
    }
};

std::unique_ptr<machine_state> copy_of_machine() { return std::make_unique<machine_state>(machine); }

void put_back(const machine_state& saved) {
    machine = saved;
    machine_state_loaded();
}

std::string cart_path(const char* name) { return std::string(VELMORA_BINARY_DIR) + "/carts/" + name + ".bin"; }

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class MachineState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(machine_init_modules());
        ASSERT_TRUE(machine_sound_init());
    }
    void SetUp() override { fatal_error_clear(); }
    void TearDown() override { cartridge::release(); }
};

// Our cartridges cover the 68000 in ROM and RAM, the Z80 with its bank
// window, FM, the PSG, and every VDP feature; the demo runs all at once.
const char* const kCarts[] = {"demo", "z80_bank", "fm_tone", "psg_z80", "vdp_dma", "vdp_ints",
                              "vdp_sprites", "vdp_shadow", "cpu_heavy", "pad_echo"};
const char* const kSampleRoms[] = {"basics_hello-world.bin", "basics_image.bin", "fx_scroll_linescroll.bin"};

void expect_round_trip(const std::string& what, int before, int after) {
    run_frames(before);
    const auto saved = copy_of_machine();
    const std::vector<frame_output> first = run_frames(after);
    put_back(*saved);
    const std::vector<frame_output> again = run_frames(after);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == again[i]) << what << ", frame " << i;
}

TEST_F(MachineState, RestoredCopyReplaysTheSameFrames) {
    for (const char* name : kCarts) {
        cartridge cart;
        const bool loaded = std::strcmp(name, "demo") == 0 ? cart.load_builtin() : cart.load(cart_path(name));
        ASSERT_TRUE(loaded) << name;
        expect_round_trip(name, 90, 60);
    }
}

TEST_F(MachineState, RestoredCopyReplaysTheSampleRoms) {
    int found = 0;
    for (const char* name : kSampleRoms) {
        const std::string path = std::string(VELMORA_SHARED_DIR) + "/roms/" + name;
        if (!exists(path)) continue;
        ++found;
        cartridge cart;
        ASSERT_TRUE(cart.load(path)) << path;
        expect_round_trip(name, 60, 40);
    }
    if (found == 0) GTEST_SKIP() << "no sample cartridges at " << VELMORA_SHARED_DIR << "/roms";
}

// X and Y each run alone first. Then they take turns in the one machine,
// each swapped out and back in twice: every frame either shows and plays
// equals the frame of its lone run.
TEST_F(MachineState, TwoMachinesTakeTurnsWithoutNoticingEachOther) {
    cartridge x, y;
    ASSERT_TRUE(x.load_builtin());
    const std::vector<frame_output> x_alone = run_frames(120);
    ASSERT_TRUE(y.load(cart_path("z80_bank")));
    const std::vector<frame_output> y_alone = run_frames(60);

    x.use();
    machine_reset();
    std::vector<frame_output> x_turns = run_frames(50);
    auto x_saved = copy_of_machine();
    y.use();
    machine_reset();
    std::vector<frame_output> y_turns = run_frames(30);
    auto y_saved = copy_of_machine();

    x.use();
    put_back(*x_saved);
    for (frame_output& f : run_frames(40)) x_turns.push_back(std::move(f));
    x_saved = copy_of_machine();
    y.use();
    put_back(*y_saved);
    for (frame_output& f : run_frames(30)) y_turns.push_back(std::move(f));
    x.use();
    put_back(*x_saved);
    for (frame_output& f : run_frames(30)) x_turns.push_back(std::move(f));

    ASSERT_EQ(x_turns.size(), x_alone.size());
    for (std::size_t i = 0; i < x_turns.size(); ++i) ASSERT_TRUE(x_turns[i] == x_alone[i]) << "X, frame " << i;
    ASSERT_EQ(y_turns.size(), y_alone.size());
    for (std::size_t i = 0; i < y_turns.size(); ++i) ASSERT_TRUE(y_turns[i] == y_alone[i]) << "Y, frame " << i;
}

}  // namespace
