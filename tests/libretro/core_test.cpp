// A libretro front end of our own around velmora_libretro.so: the core is
// opened with dlopen and driven through its callbacks as RetroArch drives
// it, and what it hands back (pictures, sound, save RAM, states) is checked
// against the machine run directly in this program.
#include <libretro.h>

#include "frontend/region.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "present/present.h"
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled in by SetUp through dlsym; every pointer stays null until then, and handle stays null
// when the core is not built, which is how TearDown knows there is nothing to close.
struct core_api {
    void* handle = nullptr;
// Each member takes the exact type of the libretro.h function of the same name, so a symbol looked
// up by that name can be called with its declared signature.
#define API(name) decltype(&::name) name = nullptr;
    API(retro_api_version) API(retro_set_environment) API(retro_set_video_refresh) API(retro_set_audio_sample)
    API(retro_set_audio_sample_batch) API(retro_set_input_poll) API(retro_set_input_state) API(retro_init)
    API(retro_deinit) API(retro_get_system_info) API(retro_get_system_av_info) API(retro_load_game)
    API(retro_unload_game) API(retro_run) API(retro_reset) API(retro_serialize_size) API(retro_serialize)
    API(retro_unserialize) API(retro_get_memory_data) API(retro_get_memory_size) API(retro_get_region)
#undef API
};

// What the front end offers and what the core hands back.
struct front_end {
    // When false, environment refuses XRGB8888, so the core has to settle for another format; the
    // pictures test then expects RGB565.
    bool accept_xrgb8888 = true;
    // Stays -1 until the core asks for a format; video treats anything other than XRGB8888 as
    // 16-bit pixels.
    int pixel_format = -1;
    // Option values that GET_VARIABLE answers from; a key missing here gets a null value and a
    // false return.
    std::map<std::string, std::string> variables;
    // GET_VARIABLE_UPDATE reports this flag and then clears it, so each change is seen once.
    bool variables_changed = false;
    // Counts the entries of the core's SET_VARIABLES array up to its null-key terminator; the
    // description test expects 3.
    int declared_variables = 0;
    // input_state answers with bit `id` of the port's word, so a test holds a button by setting 1
    // << RETRO_DEVICE_ID_JOYPAD_*.
    uint16_t buttons[2] = {0, 0};   // RETRO_DEVICE_ID_JOYPAD_* bits held per port
    // The last frame.
    std::vector<uint32_t> picture;   // as 0x00RRGGBB, whatever the format
    // Only filled in 16-bit formats; cleared at the start of every new frame.
    std::vector<uint16_t> raw565;
    unsigned width = 0, height = 0;
    // Set when the core passes null data to repeat the previous frame; picture then keeps that
    // earlier frame.
    bool duped = false;
    // LibretroCore::run zeroes this before each retro_run, so after a run it holds only the last
    // frame's stereo sample count.
    size_t samples_this_frame = 0;
    // Interleaved left/right samples, kept from every frame since fe was last reset.
    std::vector<int16_t> sound;
};
// The plain callbacks have no context pointer, so they all write into this one object; SetUp
// replaces it before each core is opened.
front_end fe;

bool environment(unsigned cmd, void* data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
        const auto f = *static_cast<retro_pixel_format*>(data);
        if (f == RETRO_PIXEL_FORMAT_XRGB8888 && !fe.accept_xrgb8888) return false;
        fe.pixel_format = f;
        return true;
    }
    case RETRO_ENVIRONMENT_SET_VARIABLES: {
        // Only counts the declarations; their keys and values are not kept.
        for (auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v) ++fe.declared_variables;
        return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* v = static_cast<retro_variable*>(data);
        auto it = fe.variables.find(v->key);
        // The returned pointer points into the map's string and stays valid until that entry
        // changes.
        v->value = it == fe.variables.end() ? nullptr : it->second.c_str();
        return it != fe.variables.end();
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = fe.variables_changed;
        fe.variables_changed = false;
        return true;
    // These three are accepted without doing anything.
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
        return true;
    default:
        // Every other command is reported unsupported, so the core must work without it.
        return false;
    }
}

// Widens each field to the top of its byte with zero low bits, e.g. 0xFFFF gives 31<<19 | 63<<10 |
// 31<<3 = 0xF8FCF8, the same mask the pictures test applies to the reference.
uint32_t from565(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return (r << 19) | (g << 10) | (b << 3);
}

// Converts each frame into picture as 0x00RRGGBB whatever the format, so tests compare one form.
void video(const void* data, unsigned width, unsigned height, size_t pitch) {
    if (data == nullptr) {
        fe.duped = true;
        return;
    }
    fe.duped = false;
    fe.width = width;
    fe.height = height;
    fe.picture.assign(static_cast<size_t>(width) * height, 0);
    fe.raw565.clear();
    for (unsigned y = 0; y < height; ++y) {
        // pitch is in bytes and may exceed width times pixel size, so every row is found through
        // pitch.
        const auto* row = static_cast<const uint8_t*>(data) + y * pitch;
        for (unsigned x = 0; x < width; ++x) {
            if (fe.pixel_format == RETRO_PIXEL_FORMAT_XRGB8888) {
                uint32_t p;
                // memcpy reads a possibly unaligned pixel in host order; the top byte is dropped.
                std::memcpy(&p, row + 4 * x, 4);
                fe.picture[y * width + x] = p & 0xFFFFFF;
            } else {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                fe.raw565.push_back(p);
                fe.picture[y * width + x] = from565(p);
            }
        }
    }
}

// frames counts stereo pairs, so 2 * frames values are copied; returning frames tells the core all
// were taken.
size_t audio_batch(const int16_t* data, size_t frames) {
    fe.samples_this_frame += frames;
    fe.sound.insert(fe.sound.end(), data, data + 2 * frames);
    return frames;
}
// The single-sample path is ignored, so sound only holds what arrives through audio_batch.
void audio_sample(int16_t, int16_t) {}
void input_poll() {}
int16_t input_state(unsigned port, unsigned device, unsigned, unsigned id) {
    // Only ports 0 and 1 as joypads answer; anything else reads as released.
    if (port > 1 || device != RETRO_DEVICE_JOYPAD) return 0;
    return (fe.buttons[port] >> id) & 1;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, which load asserts against.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string cart(const char* name) { return std::string(VELMORA_BINARY_DIR) + "/carts/" + name + ".bin"; }

// The machine in this program, run as velmora runs it: the reference.
struct reference {
    explicit reference(const std::vector<uint8_t>& image, int region = REGION_AUTO) {
        // The static runs the module and sound setup once per process; later references reuse the
        // result.
        static bool ready = machine_init_modules() && machine_sound_init();
        EXPECT_TRUE(ready);
        // The image is copied into a zero-filled buffer 16 bytes longer; machine_insert_cartridge
        // must return null for it to be taken.
        auto* bytes = static_cast<uint8_t*>(std::calloc(image.size() + 16, 1));
        std::memcpy(bytes, image.data(), image.size());
        EXPECT_EQ(machine_insert_cartridge(bytes, static_cast<uint32_t>(image.size())), nullptr);
        // With REGION_AUTO the region comes from the cartridge header, as the core picks it when
        // no option is set.
        if (region == REGION_AUTO) region = region_from_header(bytes, static_cast<uint32_t>(image.size()));
        machine_set_model(region_model(region));
        machine_reset();
    }
    // Runs the frames and converts only the last one; with zero frames f stays value-initialized.
    std::vector<uint32_t> run(int frames) {
        machine_frame f{};
        for (int i = 0; i < frames; ++i) f = machine_run_frame();
        std::vector<uint32_t> pixels;
        present_frame_pixels(f, &pixels);
        width = f.width;
        height = f.height;
        return pixels;
    }
    int width = 0, height = 0;
};

class LibretroCore : public ::testing::Test {
protected:
    // Opens a fresh copy of the core, resolves all entry points, checks the API version and
    // installs every callback before retro_init.
    void SetUp() override {
#ifndef VELMORA_LIBRETRO_CORE
        GTEST_SKIP() << "the libretro core is not built (VELMORA_LIBRETRO=OFF)";
#else
        fe = front_end{};
        api.handle = dlopen(VELMORA_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(api.handle, nullptr) << dlerror();
// The same name list now assigns each pointer from dlsym by its stringified name and fails the
// test if any is missing.
#define API(name) api.name = reinterpret_cast<decltype(api.name)>(dlsym(api.handle, #name)); ASSERT_NE(api.name, nullptr) << #name;
        API(retro_api_version) API(retro_set_environment) API(retro_set_video_refresh) API(retro_set_audio_sample)
        API(retro_set_audio_sample_batch) API(retro_set_input_poll) API(retro_set_input_state) API(retro_init)
        API(retro_deinit) API(retro_get_system_info) API(retro_get_system_av_info) API(retro_load_game)
        API(retro_unload_game) API(retro_run) API(retro_reset) API(retro_serialize_size) API(retro_serialize)
        API(retro_unserialize) API(retro_get_memory_data) API(retro_get_memory_size) API(retro_get_region)
#undef API
        ASSERT_EQ(api.retro_api_version(), RETRO_API_VERSION);
        // Callbacks go in before retro_init so the core can declare its options and format through
        // environment.
        api.retro_set_environment(environment);
        api.retro_set_video_refresh(video);
        api.retro_set_audio_sample(audio_sample);
        api.retro_set_audio_sample_batch(audio_batch);
        api.retro_set_input_poll(input_poll);
        api.retro_set_input_state(input_state);
        api.retro_init();
#endif
    }
    // Unloads only a game that load succeeded on, then deinitializes and closes the library.
    void TearDown() override {
        if (api.handle == nullptr) return;
        if (loaded) api.retro_unload_game();
        api.retro_deinit();
        dlclose(api.handle);
    }
    // image is kept as a member because info points into its bytes and the core reports
    // need_fullpath false.
    void load(const std::string& path) {
        image = read_file(path);
        ASSERT_FALSE(image.empty()) << path;
        retro_game_info info{path.c_str(), image.data(), image.size(), nullptr};
        ASSERT_TRUE(api.retro_load_game(&info));
        loaded = true;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            fe.samples_this_frame = 0;
            api.retro_run();
        }
    }
    uint8_t ram(uint32_t offset) {
        auto* p = static_cast<uint8_t*>(api.retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
        return p == nullptr ? 0 : p[offset];   // work RAM in address order
    }
    core_api api;
    std::vector<uint8_t> image;
    bool loaded = false;
};

// 53693100 / (3420 * 262) = 53693100 / 896040, about 59.92 frames per second.
TEST_F(LibretroCore, DescribesItselfAndTheConsoleTiming) {
    retro_system_info info{};
    api.retro_get_system_info(&info);
    EXPECT_STREQ(info.library_name, "Velmora");
    EXPECT_STREQ(info.valid_extensions, "bin|md|gen|smd");
    EXPECT_FALSE(info.need_fullpath);
    EXPECT_EQ(fe.declared_variables, 3);
    load(cart("smoke"));
    retro_system_av_info av{};
    api.retro_get_system_av_info(&av);
    EXPECT_NEAR(av.timing.fps, 53693100.0 / (3420.0 * 262), 1e-9);
    EXPECT_EQ(av.timing.sample_rate, 48000.0);
    EXPECT_EQ(av.geometry.max_width, 320u);
    EXPECT_EQ(av.geometry.max_height, 480u);
    EXPECT_EQ(api.retro_get_region(), static_cast<unsigned>(RETRO_REGION_NTSC));
}

// 53693100 is replaced by 53203424 and 262 by 313 lines: 53203424 / 1070460, about 49.70 frames
// per second.
TEST_F(LibretroCore, RegionOptionChoosesTheFiftyHertzConsole) {
    fe.variables["velmora_region"] = "eu";
    load(cart("pad_echo"));
    run(3);
    retro_system_av_info av{};
    api.retro_get_system_av_info(&av);
    EXPECT_NEAR(av.timing.fps, 53203424.0 / (3420.0 * 313), 1e-9);
    EXPECT_EQ(api.retro_get_region(), static_cast<unsigned>(RETRO_REGION_PAL));
    // The cartridge stores the version register in work RAM byte 2; both top bits must be set.
    EXPECT_EQ(ram(2) & 0xC0, 0xC0) << "the version register the game reads says overseas, 50 Hz";
}

// The core's pictures are the program's, pixel for pixel, in both formats.
TEST_F(LibretroCore, PicturesEqualTheProgramsInBothFormats) {
    struct format_case {
        const char* cartridge;
        bool xrgb;
        int frames;
        unsigned width, height;   // the picture's size: H40 or H32, 224 or 240 lines, interlaced double
        bool europe;
    };
    for (const format_case c : {format_case{"demo", true, 90, 320, 224, false},
                                format_case{"demo", false, 90, 320, 224, false},
                                format_case{"vdp_interlace", true, 30, 320, 448, false},
                                format_case{"vdp_limits_h32", true, 10, 256, 224, false},
                                format_case{"vdp_v30", true, 10, 320, 240, true}}) {
        SCOPED_TRACE(c.cartridge);
        // The core is reopened for each case so the format offer and region option are in place
        // before retro_load_game; loaded is cleared because TearDown has already unloaded.
        TearDown();
        loaded = false;
        SetUp();
        fe.accept_xrgb8888 = c.xrgb;
        if (c.europe) fe.variables["velmora_region"] = "eu";
        load(cart(c.cartridge));
        EXPECT_EQ(fe.pixel_format, c.xrgb ? RETRO_PIXEL_FORMAT_XRGB8888 : RETRO_PIXEL_FORMAT_RGB565);
        run(c.frames);
        // The reference runs the same bytes for the same frame count, forced to Europe for the
        // 240-line case.
        reference ref(image, c.europe ? REGION_EU : REGION_AUTO);
        std::vector<uint32_t> want = ref.run(c.frames);
        ASSERT_EQ(fe.width, c.width);
        ASSERT_EQ(fe.height, c.height);
        ASSERT_EQ(fe.width, static_cast<unsigned>(ref.width));
        ASSERT_EQ(fe.height, static_cast<unsigned>(ref.height));
        // Masking to 0xF8FCF8 keeps the 5-6-5 bits; the tolerance of 8 for red and blue and 4 for
        // green allows one step, e.g. reference red 0xFF masks to 0xF8 and matches a core red of
        // 0xF8.
        if (!c.xrgb)   // the same colours at 5-6-5: each component within one step
            for (uint32_t& p : want) p &= 0xF8FCF8;
        size_t differing = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            if (c.xrgb) differing += fe.picture[i] != want[i];
            else differing += std::abs(static_cast<int>(fe.picture[i] >> 16) - static_cast<int>(want[i] >> 16)) > 8 ||
                              std::abs(static_cast<int>((fe.picture[i] >> 8) & 255) - static_cast<int>((want[i] >> 8) & 255)) > 4 ||
                              std::abs(static_cast<int>(fe.picture[i] & 255) - static_cast<int>(want[i] & 255)) > 8;
        }
        EXPECT_EQ(differing, 0u) << fe.width << "x" << fe.height;
    }
}

TEST_F(LibretroCore, SoundIsFortyEightKilohertzFrameByFrame) {
    load(cart("psg_tone"));
    const double fps = 53693100.0 / (3420.0 * 262);
    size_t total = 0;
    const int frames = 300;
    for (int i = 0; i < frames; ++i) {
        run(1);
        total += fe.samples_this_frame;
        if (i >= 2) {
            EXPECT_GE(fe.samples_this_frame, 799u) << "frame " << i;
            EXPECT_LE(fe.samples_this_frame, 803u) << "frame " << i;
        }
    }
    // 48000 / 59.92 is about 801 samples a frame, so 300 frames give about 240300 in total; the
    // per-frame bounds of 799 to 803 skip the first two frames.
    EXPECT_NEAR(static_cast<double>(total), frames * 48000.0 / fps, 64.0);
    int peak = 0;
    for (int16_t v : fe.sound) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 1000) << "the cartridge's tone is heard";
}

// pad_echo mirrors the pad into work RAM bytes 0 and 1, active low: 0x3F means nothing is held.
TEST_F(LibretroCore, PadButtonsReachTheGame) {
    load(cart("pad_echo"));
    run(5);
    EXPECT_EQ(ram(0) & 0x3F, 0x3F) << "nothing held";
    fe.buttons[0] = 1 << RETRO_DEVICE_ID_JOYPAD_RIGHT | 1 << RETRO_DEVICE_ID_JOYPAD_START | 1 << RETRO_DEVICE_ID_JOYPAD_B;
    run(3);
    // Right clears bit 3 and B clears bit 4 of byte 0.
    EXPECT_EQ(ram(0) & 0x3F, 0x3F & ~(1 << 3) & ~(1 << 4)) << "Right and B held";
    // In byte 1, bit 5 is Start and bit 4 is A, so 0x10 means Start held and A released.
    EXPECT_EQ(ram(1) & 0x30, 0x10) << "Start held, A not";
    fe.buttons[0] = 1 << RETRO_DEVICE_ID_JOYPAD_Y;   // the console's A
    run(3);
    EXPECT_EQ(ram(1) & 0x30, 0x20) << "A held, Start not";
}

TEST_F(LibretroCore, SixButtonPadsFromTheOption) {
    struct pad_case {
        const char* option;
        bool six;
    };
    for (const pad_case c : {pad_case{"3 buttons", false}, pad_case{"6 buttons", true}}) {
        SCOPED_TRACE(c.option);
        TearDown();
        loaded = false;
        SetUp();
        fe.variables["velmora_pad1"] = c.option;
        load(cart("pad_six"));
        fe.buttons[0] = 1 << RETRO_DEVICE_ID_JOYPAD_L;   // X
        run(5);
        // The third TH-low read (step 6) shows the six-button pad's mark;
        // the fourth TH-high read (step 7) its extra buttons, X held.
        if (c.six) {
            // A low nibble of 0 at byte 5 is the six-button mark; bit 2 clear at byte 6 is X held.
            EXPECT_EQ(ram(5) & 0x0F, 0x00);
            EXPECT_EQ(ram(6) & 0x0F, 0x0F & ~(1 << 2));
        } else {
            EXPECT_NE(ram(5) & 0x0F, 0x00);
        }
    }
}

TEST_F(LibretroCore, BatteryRamIsTheFrontEndsSaveRam) {
    load(cart("sram_boots"));
    run(10);
    auto* ram_data = static_cast<uint8_t*>(api.retro_get_memory_data(RETRO_MEMORY_SAVE_RAM));
    ASSERT_NE(ram_data, nullptr);
    // The core must expose exactly 0x2000 bytes of battery RAM for this cartridge.
    ASSERT_EQ(api.retro_get_memory_size(RETRO_MEMORY_SAVE_RAM), 0x2000u);
    EXPECT_EQ(std::memcmp(ram_data, "BOOT", 4), 0);
    // The boot counter is big-endian at bytes 4 and 5, after the "BOOT" tag.
    EXPECT_EQ(ram_data[4] << 8 | ram_data[5], 1) << "the first boot";
    std::vector<uint8_t> saved(ram_data, ram_data + 0x2000);
    // As RetroArch does: the .srm's bytes into the core's save RAM after
    // loading, then the game boots with them.
    api.retro_unload_game();
    loaded = false;
    load(cart("sram_boots"));
    ram_data = static_cast<uint8_t*>(api.retro_get_memory_data(RETRO_MEMORY_SAVE_RAM));
    // The saved bytes are copied into the core's own buffer after loading, and only the reset lets
    // the game's boot code read them.
    std::memcpy(ram_data, saved.data(), saved.size());
    api.retro_reset();
    run(10);
    EXPECT_EQ(ram_data[4] << 8 | ram_data[5], 2) << "the second boot counts on from the saved RAM";
    // The game also copies the count into work RAM bytes 0 and 1.
    EXPECT_EQ(ram(0) << 8 | ram(1), 2);

    api.retro_unload_game();
    loaded = false;
    load(cart("smoke"));
    // A cartridge without battery RAM must report no buffer and a size of zero.
    EXPECT_EQ(api.retro_get_memory_data(RETRO_MEMORY_SAVE_RAM), nullptr) << "no battery RAM declared";
    EXPECT_EQ(api.retro_get_memory_size(RETRO_MEMORY_SAVE_RAM), 0u);
}

TEST_F(LibretroCore, StatesRoundTripAndRefuseDamage) {
    load(cart("demo"));
    run(60);
    const size_t size = api.retro_serialize_size();
    ASSERT_GT(size, 32u);
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(api.retro_serialize(state.data(), state.size()));
    EXPECT_EQ(std::memcmp(state.data(), "VELMSTAT", 8), 0);
    // A buffer one byte short must be refused.
    EXPECT_FALSE(api.retro_serialize(state.data(), size - 1)) << "a buffer too small";
    run(45);
    const std::vector<uint32_t> later = fe.picture;
    run(1);
    // This proves the frames change, so the equality after loading the state is meaningful.
    ASSERT_NE(fe.picture, later) << "the demo moves";
    ASSERT_TRUE(api.retro_unserialize(state.data(), state.size()));
    run(45);
    EXPECT_EQ(fe.picture, later) << "the same frames follow the loaded state";

    struct damage_case {
        const char* what;
        size_t offset;   // a byte flipped, or the length cut when cut is set
        bool cut;
    };
    // A bit is flipped in the tag at byte 0, in byte 9 and in byte 132; the last case drops the
    // final byte, and every one must be refused.
    for (const damage_case d : {damage_case{"magic", 0, false}, damage_case{"version", 9, false},
                                damage_case{"record", 32 + 100, false}, damage_case{"length", size - 1, true}}) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bad = state;
        if (d.cut) bad.resize(d.offset);
        else bad[d.offset] ^= 0x40;
        EXPECT_FALSE(api.retro_unserialize(bad.data(), bad.size()));
    }
    // A non-null frame after the refusals shows the machine kept running.
    run(1);
    EXPECT_FALSE(fe.duped) << "the machine runs on after refused states";
}

TEST_F(LibretroCore, RefusesWhatIsNotACartridge) {
    const uint8_t bytes[1] = {0};
    // A zero size and then null data with size 1 must both be refused.
    retro_game_info info{"x.bin", bytes, 0, nullptr};
    EXPECT_FALSE(api.retro_load_game(&info)) << "an empty image";
    info.data = nullptr;
    info.size = 1;
    EXPECT_FALSE(api.retro_load_game(&info)) << "no bytes";
}

}  // namespace
