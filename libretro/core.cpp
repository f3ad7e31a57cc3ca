// Velmora as a libretro core: the machine behind the libretro API, for
// RetroArch and other libretro front ends. The core owns the conversion of
// each frame to the front end's pixel format (XRGB8888, else RGB565), the
// sound mixed at the console's levels and resampled to 48 kHz, two pads of
// three or six buttons, the region, battery RAM as the front end's save RAM
// and the machine record as its save state (the state files' header and
// version). Options are the classic key/value variables.
#include <libretro.h>

#include "base/report.h"
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "frontend/region.h"
#include "frontend/settings.h"
#include "frontend/state_file.h"
#include "machine/machine.h"
#include "present/colours.h"
#include "present/mix_levels.h"
#include "sound/sound.h"
#include "video/vdp.h"
#include <speex/speex_resampler.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Gives each retro_ entry point C linkage and default visibility, so the front end can look it up
// by its plain name.
#define VELMORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The output rate is reported in fill_av_info and is also the resampler's target, so the two
// always agree.
constexpr int kOutRate = 48000;
constexpr int kMaxWidth = 320, kMaxHeight = 480;
// 48000 / 40 = 1200 frames per buffer, against the 960 that a 50 Hz frame needs (48000 / 50);
// mixed and out16 hold two floats or shorts per frame, and out_len starts at this cap so the
// resampler never writes past them.
constexpr int kMaxOutFrames = kOutRate / 40;   // a 50 Hz frame's 960 with room to spare

// retro_run and read_pads call video_cb, input_poll_cb and input_state_cb without checking them,
// so the front end's setters must run before the first frame; log_cb and audio_batch_cb are
// checked before each use.
retro_environment_t environ_cb;
retro_video_refresh_t video_cb;
retro_audio_sample_batch_t audio_batch_cb;
retro_input_poll_t input_poll_cb;
retro_input_state_t input_state_cb;
retro_log_printf_t log_cb;

// Set by retro_init and cleared by retro_deinit; retro_load_game refuses a game while it is false.
bool modules_ready = false;
bool game_loaded = false;
// Chosen when a game loads: true for XRGB8888, false for RGB565. It decides both the colour
// table's depth and the pixel width in send_picture.
bool xrgb8888 = true;
// REGION_AUTO leaves the choice to the cartridge header in chosen_model.
int region_choice = REGION_AUTO;      // the option
// Kept here so read_options can put the kinds back onto machine.pads after machine_reset has set
// them.
int pad_kinds[2] = {PAD_KIND_3, PAD_KIND_3};

// Sized for the largest 32-bit picture; the RGB565 path reuses the same buffer as 16-bit pixels
// and fills at most half of it.
uint32_t pixels[kMaxWidth * kMaxHeight];
// Used when retro_run hands the front end a null frame to repeat the previous picture.
int last_width = 320, last_height = 224;

// Built on the first sound frame and rebuilt whenever the machine's sample rate changes;
// reset_sound drops it.
SpeexResamplerState* resampler = nullptr;
double resampler_in_rate = 0;
// The steady level's removal, per channel (left FM, right FM, PSG): y = x - x' + r y'.
float hp_in[3], hp_out[3];
// Interleaved stereo input to the resampler, two floats per sample, which is why send_sound caps
// the count at kSoundFrameCapacity.
float mix_in[2 * kSoundFrameCapacity];
float mixed[2 * kMaxOutFrames];
int16_t out16[2 * kMaxOutFrames];

// Each value is "label; choice|choice", and the first choice is the default; read_options compares
// against these choice strings, so renaming one means changing both places. The null pair ends the
// list.
retro_variable kVariables[] = {
    {"velmora_region", "Region (reloads the console); auto|us|eu|jp"},
    {"velmora_pad1", "Pad 1; 3 buttons|6 buttons"},
    {"velmora_pad2", "Pad 2; 3 buttons|6 buttons|none"},
    {nullptr, nullptr},
};

// Program levels 0 and 1 become errors, 2 a warning, and anything higher info.
void log_to_front_end(int level, const char* text) {
    if (log_cb == nullptr) return;
    log_cb(level <= 1 ? RETRO_LOG_ERROR : level == 2 ? RETRO_LOG_WARN : RETRO_LOG_INFO, "%s\n", text);
}

// Null when there is no environment or the front end has no value; callers then keep their current
// setting.
const char* variable(const char* key) {
    retro_variable v{key, nullptr};
    if (environ_cb == nullptr || !environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE, &v)) return nullptr;
    return v.value;
}

// Reads the options; true when the region changed.
bool read_options() {
    const int old_region = region_choice;
    if (const char* v = variable("velmora_region"); v != nullptr) {
        if (std::strcmp(v, "us") == 0) region_choice = REGION_US;
        else if (std::strcmp(v, "eu") == 0) region_choice = REGION_EU;
        else if (std::strcmp(v, "jp") == 0) region_choice = REGION_JP;
        else region_choice = REGION_AUTO;
    }
    // "6 buttons" is matched by its first character. "none" is honoured only for pad 2, so pad 1
    // set to "none" falls through to three buttons.
    for (int n = 0; n < 2; ++n) {
        const char* v = variable(n == 0 ? "velmora_pad1" : "velmora_pad2");
        if (v == nullptr) continue;
        pad_kinds[n] = std::strncmp(v, "6", 1) == 0 ? PAD_KIND_6 : std::strcmp(v, "none") == 0 && n == 1 ? PAD_KIND_NONE
                                                                                                      : PAD_KIND_3;
    }
    // Written on every call, even when nothing changed, which is what lets a call after
    // machine_reset restore the kinds.
    for (int n = 0; n < 2; ++n) machine.pads[n].kind = pad_kinds[n];
    return region_choice != old_region;
}

// With REGION_AUTO the region is read from the loaded image's header, so a cartridge must already
// be inserted.
console_model chosen_model() {
    const int region = region_choice == REGION_AUTO ? region_from_header(cartridge_image, cartridge_size)
                                                    : region_choice;
    return region_model(region);
}

double frame_rate() {
    // NTSC gives 53693100 / (3420 * 262) ≈ 59.92 fps; PAL gives 53203424 / (3420 * 313) ≈ 49.70
    // fps.
    const double master = machine.model.pal ? 53203424.0 : 53693100.0;
    return master / (3420.0 * (machine.model.pal ? 313 : 262));
}

void fill_av_info(retro_system_av_info* info) {
    info->geometry.base_width = 320;
    // The base size follows the model, while the maximum stays fixed so the front end can take
    // taller frames without a new geometry.
    info->geometry.base_height = machine.model.pal ? 240 : 224;
    info->geometry.max_width = kMaxWidth;
    info->geometry.max_height = kMaxHeight;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = frame_rate();
    info->timing.sample_rate = kOutRate;
}

// Clears the filters' memory so no old level carries into new sound, and drops the resampler so
// send_sound builds a fresh one.
void reset_sound() {
    if (resampler != nullptr) speex_resampler_destroy(resampler);
    resampler = nullptr;
    resampler_in_rate = 0;
    for (int k = 0; k < 3; ++k) hp_in[k] = hp_out[k] = 0;
}

// The frame's picture in the chosen format.
void send_picture(const machine_frame& frame) {
    uint32_t table[192];
    // A null frame.cram means the VDP's current colour RAM is used. Pixel indices of 192 and above
    // fall back to table entry 0.
    colour_table_from_cram(xrgb8888 ? 32 : 16, frame.cram != nullptr ? frame.cram : vdp_state.cram, table);
    // Only the height is capped. Source rows are kFrameWidth bytes apart, while the output is
    // packed w pixels per row, and the pitch passed to video_cb is in bytes.
    const int w = frame.width, h = frame.height < kMaxHeight ? frame.height : kMaxHeight;
    if (xrgb8888) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = frame.picture + y * kFrameWidth;
            uint32_t* dst = pixels + y * w;
            for (int x = 0; x < w; ++x) dst[x] = table[src[x] < 192 ? src[x] : 0];
        }
        video_cb(pixels, w, h, static_cast<size_t>(w) * 4);
    } else {
        // The table was built at 16 bits, so each entry's low half already holds the RGB565 value.
        auto* out = reinterpret_cast<uint16_t*>(pixels);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = frame.picture + y * kFrameWidth;
            uint16_t* dst = out + y * w;
            for (int x = 0; x < w; ++x) dst[x] = static_cast<uint16_t>(table[src[x] < 192 ? src[x] : 0]);
        }
        video_cb(pixels, w, h, static_cast<size_t>(w) * 2);
    }
    last_width = w;
    last_height = h;
}

// The frame's sound: both chips at the console's levels, the steady level
// removed, resampled to 48 kHz.
void send_sound(const machine_frame& frame) {
    // No frame goes out when there is no sound, no samples or no batch callback; the filters keep
    // their state until the next frame.
    if (frame.left == nullptr || frame.samples <= 0 || audio_batch_cb == nullptr) return;
    const int n = frame.samples < kSoundFrameCapacity ? frame.samples : kSoundFrameCapacity;
    if (resampler == nullptr || resampler_in_rate != frame.sample_rate) {
        if (resampler != nullptr) speex_resampler_destroy(resampler);
        // The ratio exactly: the chip's rate is master / 1008.
        const auto master = static_cast<spx_uint32_t>(std::lround(frame.sample_rate * 1008));
        int err = 0;
        resampler = speex_resampler_init_frac(2, master, 1008u * kOutRate,
                                              static_cast<spx_uint32_t>(std::lround(frame.sample_rate)), kOutRate,
                                              4, &err);
        if (resampler == nullptr) return;
        // Drops the filter's initial latency of zeros, so the first output samples line up with
        // the first input.
        speex_resampler_skip_zeros(resampler);
        resampler_in_rate = frame.sample_rate;
    }
    // The one-pole high-pass coefficient for this rate. The state in hp_in and hp_out carries from
    // frame to frame, so a cut would click without it.
    const float r = static_cast<float>(std::exp(-2 * M_PI * kHighPassHz / frame.sample_rate));
    auto high_pass = [r](int k, float x) {
        hp_out[k] = x - hp_in[k] + r * hp_out[k];
        hp_in[k] = x;
        return hp_out[k];
    };
    for (int i = 0; i < n; ++i) {
        // The PSG is mono, so it is filtered once and added to both sides, while each FM side has
        // its own filter; this is why there are three channels of state.
        const float p = high_pass(2, frame.psg[i] * kPsgGain);
        mix_in[2 * i] = high_pass(0, frame.left[i] * kFmGain) + p;
        mix_in[2 * i + 1] = high_pass(1, frame.right[i] * kFmGain) + p;
    }
    // Both lengths count stereo frames, not floats. On return, out_len holds the frames produced,
    // never more than 1200.
    spx_uint32_t in_len = static_cast<spx_uint32_t>(n), out_len = kMaxOutFrames;
    speex_resampler_process_interleaved_float(resampler, mix_in, &in_len, mixed, &out_len);
    for (spx_uint32_t i = 0; i < 2 * out_len; ++i) {
        // Rounds to the nearest integer and then clamps to 16 bits; for example, 40000.4 becomes
        // 32767.
        const float v = std::nearbyint(mixed[i]);
        out16[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
    }
    if (out_len > 0) audio_batch_cb(out16, out_len);
}

void read_pads() {
    // Polls once, then reads both ports. Pads are written even when their kind is none.
    input_poll_cb();
    for (unsigned port = 0; port < 2; ++port) {
        pad_record& p = machine.pads[port];
        auto held = [port](unsigned id) { return input_state_cb(port, RETRO_DEVICE_JOYPAD, 0, id) ? 1 : 0; };
        p.up = held(RETRO_DEVICE_ID_JOYPAD_UP);
        p.down = held(RETRO_DEVICE_ID_JOYPAD_DOWN);
        p.left = held(RETRO_DEVICE_ID_JOYPAD_LEFT);
        p.right = held(RETRO_DEVICE_ID_JOYPAD_RIGHT);
        // The console's A B C on the pad's left, bottom and right face
        // buttons; X Y Z on L, top and R; Mode on Select.
        p.a = held(RETRO_DEVICE_ID_JOYPAD_Y);
        p.b = held(RETRO_DEVICE_ID_JOYPAD_B);
        p.c = held(RETRO_DEVICE_ID_JOYPAD_A);
        p.start = held(RETRO_DEVICE_ID_JOYPAD_START);
        p.x = held(RETRO_DEVICE_ID_JOYPAD_L);
        p.y = held(RETRO_DEVICE_ID_JOYPAD_X);
        p.z = held(RETRO_DEVICE_ID_JOYPAD_R);
        p.mode = held(RETRO_DEVICE_ID_JOYPAD_SELECT);
    }
}

void describe_inputs() {
    static const retro_input_descriptor kDescriptors[] = {
#define PAD(port)                                                                        \
    {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},                     \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},             \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},             \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},           \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "A"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "B"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "C"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "X"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Y"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "Z"},                   \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Mode"},           \
        {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Start"}
        PAD(0), PAD(1),
#undef PAD
        {0, 0, 0, 0, nullptr},
    };
    // The front end's environment takes a non-const pointer. The labels mirror the mapping in
    // read_pads, and the list ends at the entry with a null description.
    environ_cb(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kDescriptors));
}

// The same header and record as the state files, so the size is fixed and retro_serialize_size
// never changes for a loaded game.
size_t state_size() { return kStateHeaderSize + sizeof(machine_state); }

// Battery-backed RAM (or a serial EEPROM's bytes), as the program keeps in its .srm files.
size_t save_ram_size() { return game_loaded && sram_layout.battery ? sram_layout.size : 0; }
}  // namespace

VELMORA_EXPORT unsigned retro_api_version() { return RETRO_API_VERSION; }

// Registers the options, says that a game is required, and fetches the log interface, leaving
// log_cb null when the front end has none.
VELMORA_EXPORT void retro_set_environment(retro_environment_t cb) {
    environ_cb = cb;
    cb(RETRO_ENVIRONMENT_SET_VARIABLES, kVariables);
    bool no_game = false;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
    retro_log_callback logging{};
    log_cb = cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
}
VELMORA_EXPORT void retro_set_video_refresh(retro_video_refresh_t cb) { video_cb = cb; }
// Sound goes out only through the batch callback.
VELMORA_EXPORT void retro_set_audio_sample(retro_audio_sample_t) {}
VELMORA_EXPORT void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audio_batch_cb = cb; }
VELMORA_EXPORT void retro_set_input_poll(retro_input_poll_t cb) { input_poll_cb = cb; }
VELMORA_EXPORT void retro_set_input_state(retro_input_state_t cb) { input_state_cb = cb; }

// Captures the program's messages into the front end's log. Modules start once until retro_deinit
// clears modules_ready; the fatal text is cleared first so that a failure logs this attempt's
// reason.
VELMORA_EXPORT void retro_init() {
    log_set_capture(log_to_front_end, 2);
    if (!modules_ready) {
        fatal_error_clear();
        modules_ready = machine_init_modules() && machine_sound_init();
        if (!modules_ready && log_cb != nullptr) log_cb(RETRO_LOG_ERROR, "%s\n", fatal_error_text());
    }
}

VELMORA_EXPORT void retro_deinit() {
    reset_sound();
    if (modules_ready) machine_release();
    modules_ready = false;
    log_set_capture(nullptr, 0);
}

VELMORA_EXPORT void retro_get_system_info(retro_system_info* info) {
    std::memset(info, 0, sizeof *info);
    info->library_name = "Velmora";
    info->library_version = ".13b";
    info->valid_extensions = "bin|md|gen|smd";
    // The front end hands over the bytes, which retro_load_game copies, and it may unpack archives
    // itself.
    info->need_fullpath = false;
    info->block_extract = false;
}

VELMORA_EXPORT void retro_get_system_av_info(retro_system_av_info* info) { fill_av_info(info); }

// Port devices are ignored; the pads' kinds come only from the options.
VELMORA_EXPORT void retro_set_controller_port_device(unsigned, unsigned) {}

VELMORA_EXPORT bool retro_load_game(const retro_game_info* game) {
    if (!modules_ready || game == nullptr || game->data == nullptr || game->size == 0 || game->size > 0x1000000)
        return false;
    // XRGB8888 is tried first, then RGB565; a front end that takes neither gets no game.
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    xrgb8888 = environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
    if (!xrgb8888) {
        format = RETRO_PIXEL_FORMAT_RGB565;
        if (!environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) return false;
    }
    const auto size = static_cast<uint32_t>(game->size);
    // Zeroed, with 16 bytes past the image, the same margin that the other loaders give
    // machine_insert_cartridge.
    auto* bytes = static_cast<uint8_t*>(std::calloc(size + 16, 1));
    if (bytes == nullptr) return false;
    std::memcpy(bytes, game->data, size);
    fatal_error_clear();
    if (const char* failure = machine_insert_cartridge(bytes, size); failure != nullptr) {
        if (log_cb != nullptr) log_cb(RETRO_LOG_ERROR, "%s %s\n", failure, cartridge_failure_reason());
        return false;
    }
    // The options are read before the model so that chosen_model sees the region, the model is set
    // before the reset so the reset uses it, and the sound is cleared so filters and resampler
    // start from the new game.
    read_options();
    machine_set_model(chosen_model());
    machine_reset();
    read_options();   // the pads' kinds over what the reset left
    reset_sound();
    describe_inputs();
    game_loaded = true;
    return true;
}

VELMORA_EXPORT bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

// game_loaded is cleared first, so retro_run repeats the last picture and saves are refused from
// then on.
VELMORA_EXPORT void retro_unload_game() {
    game_loaded = false;
    cartridge_unload();
}

VELMORA_EXPORT unsigned retro_get_region() { return machine.model.pal ? RETRO_REGION_PAL : RETRO_REGION_NTSC; }

VELMORA_EXPORT void retro_reset() {
    if (game_loaded) machine_soft_reset();
}

VELMORA_EXPORT void retro_run() {
    bool updated = false;
    // read_options runs only when the front end reports a change. A change of pads alone takes
    // effect through machine.pads without a reset.
    if (environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated && read_options()) {
        const console_model model = chosen_model();
        // If AUTO resolves to the same model as before, nothing is reset. A real change resets the
        // console and announces the new timing and height.
        if (std::memcmp(&model, &machine.model, sizeof model) != 0) {
            machine_set_model(model);
            machine_reset();
            read_options();
            retro_system_av_info av;
            fill_av_info(&av);
            environ_cb(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av);
        }
    }
    read_pads();
    // After a fatal error no more frames run, and the front end is asked to show the previous
    // picture again.
    if (!game_loaded || fatal_error_raised()) {
        video_cb(nullptr, last_width, last_height, 0);   // the last picture again
        return;
    }
    const machine_frame frame = machine_run_frame();
    if (frame.failed) {
        if (log_cb != nullptr) log_cb(RETRO_LOG_ERROR, "%s\n", fatal_error_text());
        video_cb(nullptr, last_width, last_height, 0);
        return;
    }
    send_picture(frame);
    send_sound(frame);
}

VELMORA_EXPORT size_t retro_serialize_size() { return state_size(); }

VELMORA_EXPORT bool retro_serialize(void* data, size_t size) {
    // The buffer must hold at least state_size bytes; only that many are written.
    if (!game_loaded || size < state_size()) return false;
    state_put(static_cast<uint8_t*>(data));
    return true;
}

VELMORA_EXPORT bool retro_unserialize(const void* data, size_t size) {
    if (!game_loaded) return false;
    std::string why;
    // A refused state leaves the machine as it was and is logged as a warning with state_take's
    // reason.
    if (!state_take(static_cast<const uint8_t*>(data), size, &why)) {
        if (log_cb != nullptr) log_cb(RETRO_LOG_WARN, "state refused: %s\n", why.c_str());
        return false;
    }
    // Emulated time jumped: the sound filters start again from the new level.
    for (int k = 0; k < 3; ++k) hp_in[k] = hp_out[k] = 0;
    return true;
}

VELMORA_EXPORT void retro_cheat_reset() {}
VELMORA_EXPORT void retro_cheat_set(unsigned, bool, const char*) {}

VELMORA_EXPORT void* retro_get_memory_data(unsigned id) {
    // The front end reads and writes the cartridge's RAM in place, save_ram_size bytes of it, and
    // only when that RAM is battery-backed. System RAM is the 68000's 64 KB.
    if (id == RETRO_MEMORY_SAVE_RAM) return save_ram_size() > 0 ? machine.cart.sram : nullptr;
    if (id == RETRO_MEMORY_SYSTEM_RAM) return machine.cpu68k.ram;
    return nullptr;
}

VELMORA_EXPORT size_t retro_get_memory_size(unsigned id) {
    if (id == RETRO_MEMORY_SAVE_RAM) return save_ram_size();
    if (id == RETRO_MEMORY_SYSTEM_RAM) return 0x10000;
    return 0;
}
