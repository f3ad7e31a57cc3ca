// Battery RAM files and save states as the front end keeps them: what is
// loaded at start, when the RAM's file is written, and how every kind of bad
// or unusable file is reported without changing the game or losing the file.
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "frontend/save_files.h"
#include "frontend/saves.h"
#include "frontend/state_file.h"
#include "machine/machine.h"
#include "base/report.h"
#include "machine/state_check.h"
#include "memory/mem68k.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "frontend/cartridge_file.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string cart_path(const char* name) { return std::string(VELMORA_BINARY_DIR) + "/carts/" + name + ".bin"; }

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A fresh folder under the build tree, removed with everything in it.
struct temp_folder {
    std::string path;
    temp_folder() {
        char name[] = VELMORA_BINARY_DIR "/saves_test.XXXXXX";
        path = mkdtemp(name);
    }
    ~temp_folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// The boot counter: the RAM's signature then its count.
std::string boot_ram(uint16_t count) {
    std::string ram(0x2000, '\0');
    std::memcpy(ram.data(), "BOOT", 4);
    ram[4] = static_cast<char>(count >> 8);
    ram[5] = static_cast<char>(count);
    return ram;
}

class Saves : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(machine_init_modules());
        ASSERT_TRUE(machine_sound_init());
    }
    void SetUp() override {
        fatal_error_clear();
        saves_settings = saves_choices{};
        saves_settings.sram_dir = dir.path + "/saves";
        saves_settings.state_dir = dir.path + "/states";
    }
    void TearDown() override {
        saves_settings = saves_choices{};
        cartridge_unload();
    }
    // Loads the cartridge and starts its saves as velmora does.
    void start(const char* cart) {
        const std::string path = cart_path(cart);
        ASSERT_EQ(cartridge_load(path.c_str()), nullptr) << path;
        saves_start(path.c_str());
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_FALSE(machine_run_frame().failed) << fatal_error_text();
    }
    std::string unused;
    std::string srm() const { return dir.path + "/saves/sram_boots.srm"; }
    temp_folder dir;
};

// Boot, count, exit: three runs show 1, 2, 3, and the file holds the last.
TEST_F(Saves, BootCounterKeepsItsCountBetweenRuns) {
    for (uint16_t boot = 1; boot <= 3; ++boot) {
        start("sram_boots");
        run(5);
        EXPECT_EQ(cpu68k_ram[0] << 8 | cpu68k_ram[1], boot);
        saves_stop();
        EXPECT_EQ(read_all(srm()), boot_ram(boot));
    }
}

// The file is written a second after the game's last change, not at once,
// and never while nothing changed; a game that keeps writing has its RAM
// written every few seconds all the same.
TEST_F(Saves, RamFileFollowsTheGamesWritesAfterAPause) {
    start("sram_boots");
    run(2);
    saves_frame_at(100000);
    EXPECT_FALSE(exists(srm()));
    saves_frame_at(100999);
    EXPECT_FALSE(exists(srm()));
    saves_frame_at(101000);
    EXPECT_EQ(read_all(srm()), boot_ram(1));
    std::remove(srm().c_str());
    saves_frame_at(200000);   // nothing new
    EXPECT_FALSE(exists(srm()));

    for (uint64_t t = 300000; t < 305000; t += 500) {   // a change every half second
        mem68k_store_byte(0x200101, static_cast<uint32_t>(t / 500));
        saves_frame_at(t);
        EXPECT_FALSE(exists(srm())) << t;
    }
    mem68k_store_byte(0x200101, 1);
    saves_frame_at(305000);
    EXPECT_TRUE(exists(srm()));
    saves_stop();
}

struct file_case {
    const char* what;
    std::string content;      // the file before the run ("" with folder: a folder of that name)
    bool folder;
    uint16_t boot_seen;       // the count the game shows
    const char* said;         // fragment of the message
};

// A file of the wrong size is loaded as far as it fits, one that cannot be
// read leaves the RAM empty; either way the old file is kept as .bak before
// the first write replaces it, and a message says what happened.
TEST_F(Saves, UnusableRamFilesAreReportedAndKept) {
    std::string garbage(0x2000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
    const file_case cases[] = {
        {"truncated", boot_ram(4).substr(0, 6), false, 5, "is 6 bytes, the cartridge has 8192"},
        {"oversized", boot_ram(6) + std::string(100, 'x'), false, 7, "is 8292 bytes"},
        {"empty", "", false, 1, "is 0 bytes"},
        {"a folder", "", true, 1, "cannot be read"},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + dir.path + "/saves'").c_str());
        ASSERT_TRUE(make_folders(dir.path + "/saves", &unused));
        if (c.folder) ASSERT_EQ(mkdir(srm().c_str(), 0755), 0);
        else write_all(srm(), c.content);
        log_capture log(2);
        start("sram_boots");
        EXPECT_EQ(log.count(2, c.said), 1) << (log.empty() ? "" : log.back().text);
        run(3);
        EXPECT_EQ(cpu68k_ram[0] << 8 | cpu68k_ram[1], c.boot_seen);
        saves_stop();
        EXPECT_EQ(read_all(srm()), boot_ram(c.boot_seen));
        if (c.folder) {
            struct stat st;
            ASSERT_EQ(stat((srm() + ".bak").c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        } else {
            EXPECT_EQ(read_all(srm() + ".bak"), c.content);
        }
    }
    // A second backup never replaces the first.
    write_all(srm(), "short");
    start("sram_boots");
    run(3);
    saves_stop();
    EXPECT_EQ(read_all(srm() + ".bak1"), "short");
}

// An unreadable file whose game never writes stays as it was: nothing to
// write, so nothing is renamed or replaced.
TEST_F(Saves, UnreadFileIsLeftAloneUntilTheGameWrites) {
    ASSERT_TRUE(make_folders(dir.path + "/saves", &unused));
    ASSERT_EQ(mkdir((dir.path + "/saves/pad_echo.srm").c_str(), 0755), 0);
    start("pad_echo");   // declares no RAM: its file is not even looked at
    run(2);
    saves_stop();
    EXPECT_FALSE(exists(dir.path + "/saves/pad_echo.srm.bak"));

    write_all(srm(), boot_ram(9).substr(0, 10));
    start("sram_boots");
    for (uint32_t i = 0; i < 0x2000; ++i) machine.cart.sram[i] = 0;   // as loaded: nothing new from the game
    const uint32_t before = sram_writes;
    saves_stop();
    EXPECT_EQ(sram_writes, before);
    EXPECT_EQ(read_all(srm()), boot_ram(9).substr(0, 10));
    EXPECT_FALSE(exists(srm() + ".bak"));
}

// Temporaries that killed writes left (PATH.tmp- and six letters) go before
// the next write, even one that never reaches its rename, so they never pile
// up; names of any other form beside the file are not ours and stay.
TEST_F(Saves, WritesClearWhatKilledWritesLeft) {
    ASSERT_TRUE(make_folders(dir.path + "/saves", &unused));
    const std::string stale[] = {srm() + ".tmp-abcXYZ", srm() + ".tmp-012345"};
    const std::string others[] = {srm() + ".tmp-abc", srm() + ".tmp-abcdefg", srm() + ".tmp-abc_de", srm() + ".bak"};
    for (const std::string& p : stale) write_all(p, "cut short");
    for (const std::string& p : others) write_all(p, "someone else's");
    std::string why;
    ASSERT_TRUE(write_file_atomic(srm(), "whole", 5, &why)) << why;
    EXPECT_EQ(read_all(srm()), "whole");
    for (const std::string& p : stale) EXPECT_FALSE(exists(p)) << p;
    for (const std::string& p : others) EXPECT_EQ(read_all(p), "someone else's") << p;

    // A write that fails at its rename (a folder where the file goes)
    // cleared them all the same, and took its own temporary away.
    const std::string blocked = dir.path + "/saves/blocked.srm";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    write_all(blocked + "/inside", "x");
    write_all(blocked + ".tmp-qwerty", "cut short");
    EXPECT_FALSE(write_file_atomic(blocked, "again", 5, &why));
    EXPECT_FALSE(exists(blocked + ".tmp-qwerty"));
    int temps = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path + "/saves"))
        temps += e.path().filename().string().rfind("blocked.srm.tmp-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(temps, 0);
    EXPECT_EQ(read_all(srm()), "whole");
}

// A folder that cannot take files: the message says so, the game goes on,
// the file there is untouched, and the exit reports the failure.
TEST_F(Saves, UnwritableFolderLosesNothing) {
    write_all(dir.path + "/saves", "a file where the folder should be");
    log_capture log(2);
    start("sram_boots");
    run(3);
    saves_frame_at(1000000);
    saves_frame_at(1002000);
    EXPECT_EQ(log.count(2, "Save RAM not written"), 1);
    run(2);
    saves_stop();
    EXPECT_EQ(log.count(2, "Save RAM not written"), 2);
    EXPECT_FALSE(saves_all_well());
    EXPECT_EQ(read_all(dir.path + "/saves"), "a file where the folder should be");
}

// What a frame shows and plays.
struct frame_output {
    std::vector<uint8_t> picture;
    std::vector<int16_t> sound;
    bool operator==(const frame_output&) const = default;
};

std::vector<frame_output> run_frames(int count) {
    std::vector<frame_output> out;
    for (int i = 0; i < count; ++i) {
        const machine_frame f = machine_run_frame();
        EXPECT_FALSE(f.failed) << fatal_error_text();
        frame_output o;
        for (int y = 0; y < f.height; ++y)
            o.picture.insert(o.picture.end(), f.picture + y * kFrameWidth, f.picture + y * kFrameWidth + f.width);
        for (int i = 0; i < f.samples; ++i) {
            o.sound.push_back(f.left[i]);
            o.sound.push_back(f.right[i]);
            o.sound.push_back(f.psg[i]);
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Run N frames and save; run on (the state is now stale), load, run M: the
// M frames equal those of the straight run.
TEST_F(Saves, LoadedStateReplaysTheSameFrames) {
    const char* const carts[] = {"demo", "z80_bank", "fm_tone", "psg_z80", "vdp_ints", "vdp_sprites", "sram_boots"};
    for (const char* name : carts) {
        SCOPED_TRACE(name);
        if (std::strcmp(name, "demo") == 0) {
            ASSERT_EQ(cartridge_load_builtin(), nullptr);
            saves_start("");
        } else {
            start(name);
        }
        run(70);
        const std::string file = dir.path + "/" + name + ".state";
        std::string why;
        ASSERT_TRUE(state_write(file, &why)) << why;
        const std::vector<frame_output> straight = run_frames(50);
        run(13);
        ASSERT_EQ(state_read(file, &why), state_load::ok) << why;
        const std::vector<frame_output> again = run_frames(50);
        for (size_t i = 0; i < straight.size(); ++i) ASSERT_TRUE(straight[i] == again[i]) << "frame " << i;
    }
}

// Every record a run leaves between frames passes the soundness check: a
// state saved at any moment loads.
TEST_F(Saves, RecordsOfRunsPassTheCheck) {
    const char* const carts[] = {"demo",     "z80_bank",  "fm_tone",   "fm_lfo",    "fm_timers", "psg_z80",
                                 "dac_z80",  "vdp_ints",  "vdp_dma",   "cpu_heavy", "vdp_interlace", "sram_boots"};
    for (const char* name : carts) {
        SCOPED_TRACE(name);
        if (std::strcmp(name, "demo") == 0) ASSERT_EQ(cartridge_load_builtin(), nullptr);
        else ASSERT_EQ(cartridge_load(cart_path(name).c_str()), nullptr);
        for (int i = 0; i < 240; ++i) {
            machine_run_frame();
            const char* bad = machine_state_check(machine);
            ASSERT_EQ(bad, nullptr) << "frame " << i << ": " << bad;
        }
    }
}

std::string state_bytes() {
    std::string why;
    const std::string path = std::string(VELMORA_BINARY_DIR) + "/saves_test_state.tmp";
    EXPECT_TRUE(state_write(path, &why)) << why;
    std::string bytes = read_all(path);
    std::remove(path.c_str());
    return bytes;
}

// Bad states: each refused with its reason, the running game untouched.
TEST_F(Saves, BadStatesChangeNothing) {
    start("vdp_ints");
    run(30);
    const std::string good = state_bytes();
    ASSERT_EQ(good.size(), kStateHeaderSize + sizeof(machine_state));

    // Another image: the same cartridge with one byte of its ROM changed.
    std::string other_image;
    {
        const std::string rom = read_all(cart_path("vdp_ints"));
        std::string changed = rom;
        changed[0x300] ^= 1;
        const std::string path = dir.path + "/other.bin";
        write_all(path, changed);
        ASSERT_EQ(cartridge_load(path.c_str()), nullptr);
        run(30);
        other_image = state_bytes();
    }
    start("vdp_ints");
    run(40);

    std::string other_version = good;
    other_version[8] ^= 0x40;
    std::string bad_crc = good;
    bad_crc[kStateHeaderSize + 1000] ^= 0x10;
    std::string garbage(good.size(), '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 2654435761u >> 24);
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "not a save state"},
        {"garbage", garbage, "not a save state"},
        {"header only", good.substr(0, kStateHeaderSize), "cut short"},
        {"truncated", good.substr(0, good.size() - 1), "cut short"},
        {"one byte more", good + "x", "too long"},
        {"another version", other_version, "another version"},
        {"another cartridge", other_image, "another cartridge"},
        {"damaged", bad_crc, "damaged (checksum)"},
    };
    const auto before = std::make_unique<machine_state>(machine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path + "/bad.state";
        write_all(path, c.bytes);
        std::string why;
        EXPECT_EQ(state_read(path, &why), state_load::refused);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(std::memcmp(before.get(), &machine, sizeof machine), 0);
        EXPECT_EQ(read_all(path), c.bytes);   // the file is not touched either
    }
    std::string why;
    EXPECT_EQ(state_read(dir.path + "/none.state", &why), state_load::missing);
    EXPECT_EQ(state_read(dir.path, &why), state_load::refused);   // a folder
}

// A record with a sound checksum but fields no run can produce: the check
// refuses it, or, where it lets it through, the machine runs it without
// reaching outside its buffers (the sanitizer build is the judge). Every
// 32-bit word outside the big memories gets each extreme value in turn.
TEST_F(Saves, ForgedRecordsAreRefusedOrHarmless) {
    start("fm_tone");
    run(20);
    const auto base = std::make_unique<machine_state>(machine);
    struct span {
        size_t from, to;
    };
    const span bulk[] = {
        {MACHINE_OFFSET(cpu68k.ram), MACHINE_OFFSET(cpu68k) + sizeof(cpu68k_part)},
        {MACHINE_OFFSET(z80.ram), MACHINE_OFFSET(z80.bank)},
        {MACHINE_OFFSET(vdp.vram), MACHINE_OFFSET(vdp.cram_dirty)},
        {MACHINE_OFFSET(vdp.sat_cache), MACHINE_OFFSET(vdp.sprite_dot_overflow)},
        {MACHINE_OFFSET(cart), sizeof(machine_state)},
    };
    const uint32_t values[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x00012345u};
    int accepted = 0, refused = 0;
    const auto forged = std::make_unique<machine_state>();
    for (size_t at = 0; at + 4 <= sizeof(machine_state); at += 4) {
        bool skip = false;
        for (const span& s : bulk) skip = skip || (at >= s.from && at < s.to);
        if (skip) continue;
        for (const uint32_t v : values) {
            std::memcpy(forged.get(), base.get(), sizeof(machine_state));
            std::memcpy(reinterpret_cast<uint8_t*>(forged.get()) + at, &v, 4);
            if (machine_state_check(*forged) != nullptr) {
                ++refused;
                continue;
            }
            ++accepted;
            std::memcpy(&machine, forged.get(), sizeof(machine_state));
            machine_state_loaded();
            log_capture quiet(0);
            machine_run_frame();
            fatal_error_clear();
        }
    }
    std::printf("forged: %d refused, %d run\n", refused, accepted);
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
    std::memcpy(&machine, base.get(), sizeof(machine_state));
    machine_state_loaded();
}

// The slot keys: 0-9 choose, F5 saves, F7 loads; an empty slot says so.
TEST_F(Saves, SlotKeysSaveAndLoad) {
    start("vdp_ints");
    run(10);
    log_capture log(2);
    saves_key(PK_3, true);
    saves_key(PK_3, false);
    saves_key(PK_F7, true);
    saves_key(PK_F7, false);
    EXPECT_EQ(log.count(2, "No state in slot 3"), 1);
    saves_key(PK_F5, true);
    saves_key(PK_F5, true);   // a key repeat saves nothing more
    saves_key(PK_F5, false);
    EXPECT_EQ(log.count(2, "State 3 saved"), 1);
    EXPECT_TRUE(exists(dir.path + "/states/vdp_ints.3.state"));
    const auto saved = std::make_unique<machine_state>(machine);
    run(10);
    saves_key(PK_F7, true);
    EXPECT_EQ(log.count(2, "State 3 loaded"), 1);
    EXPECT_EQ(std::memcmp(saved->cpu68k.ram, machine.cpu68k.ram, sizeof saved->cpu68k.ram), 0);
    EXPECT_EQ(saved->timing.frame, machine.timing.frame);
    EXPECT_FALSE(saves_key(PK_A, true));
}

}  // namespace
