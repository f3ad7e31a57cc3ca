// Start-up in fixed module order, the main loop (one message, the player's
// keys and one frame per pass), and shutdown.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/keys.h"
#include "frontend/region.h"
#include "frontend/saves.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/window.h"
#include "cartridge/cartridge.h"
#include "frontend/cartridge_file.h"
#include "machine/machine.h"
#include "base/report.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "present/osd.h"
#include "present/present.h"
#include "present/sound_out.h"
#include "sound/ym2612.h"
#include <cstdio>
#include <cstring>
#include <string>

plat_window* main_window = nullptr;
plat_window* splash_window = nullptr;
int full_screen = 0;
int frame_skip = 0;
bool present_frames = true;

namespace {
uint64_t frames_run = 0;
machine_frame last_frame{};
bool fatal_shown = false;

// The splash stays up this long from its creation, start-up's own time included.
constexpr uint32_t kSplashMillis = 1000;
constexpr const char* kPausedText = "Paused";

// Leaves the loop on quit; returns false then.
bool handle_one_message() {
    plat_msg msg;
    if (!plat_peek_message(&msg)) return true;
    if (msg.type == PM_QUIT) return false;
    plat_translate_message(&msg);
    plat_dispatch_message(&msg);
    frontend_report_fatal();
    return true;
}

void take_screenshot() {
    std::string path, error;
    if (screenshot_save(last_frame, screenshot_folder(), &path, &error)) {
        osd_show("Screenshot saved");
        std::fprintf(stderr, "velmora: screenshot saved to %s\n", path.c_str());
    } else {
        osd_show("Screenshot failed");
        std::fprintf(stderr, "velmora: no screenshot: %s\n", error.c_str());
    }
}

// The requests the window procedure left for the loop.
void take_requests() {
    if (reset_request) {
        reset_request = false;
        machine_soft_reset();
        osd_show("Reset");
    }
    if (screenshot_request) {
        screenshot_request = false;
        take_screenshot();
    }
}

// Pause and fast-forward as the keys left them; returns true while paused.
bool was_paused = false, was_fast = false;

bool follow_speed_keys() {
    const bool fast = fast_forward && !paused;
    if (fast != was_fast) {
        plat_display_set_paced(!fast);
        was_fast = fast;
    }
    sound_out_set_fast(fast || frame_skip > 1);
    if (paused != was_paused) {
        stream_pause(paused);
        if (paused) osd_show(kPausedText);
        else if (const char* m = osd_current(plat_millis()); m != nullptr && std::strcmp(m, kPausedText) == 0)
            osd_hide();
        was_paused = paused;
    }
    if (paused && osd_current(plat_millis()) == nullptr) osd_show(kPausedText);   // it stays while paused
    return paused;
}

void main_loop(const run_options& options) {
    uint32_t frames = 0;
    uint32_t last_time = 0;
    uint32_t fps = 0;
    uint64_t passes = 0;
    char title[64];
    for (;; ++passes) {
        if (options.frame_limit >= 0 && passes >= static_cast<uint64_t>(options.frame_limit)) return;
        if (options.keys != nullptr) key_script_apply(options.keys, passes);
        if (options.pass_hook != nullptr) options.pass_hook(passes);
        if (!handle_one_message()) return;
        if (quit_key || plat_key_down(PK_ESCAPE)) return;
        input_sample();
        take_requests();
        if (follow_speed_keys()) {
            // No frame runs; the last picture is shown again with the message on it.
            if (present_frames) present_repeat_last();
            else plat_sleep(16);
            continue;
        }
        frames += 1;
        const machine_frame frame = machine_run_frame();
        last_frame = frame;
        frames_run += 1;
        if (frame.failed) frontend_report_fatal();
        if (present_frames) frame_end_present(frame);
        sound_out_frame(frame);
        saves_frame();
        uint32_t now = plat_millis();
        if (now - last_time > 1000) {
            fps = frames * 1000u / (now - last_time);
            last_time = plat_millis();
            frames = 0;
        }
        if (full_screen == 0 && main_window != nullptr) {
            std::snprintf(title, sizeof title, "Velmora .13b - %u FPS", fps);
            plat_window_set_title(main_window, title);
        }
        plat_sleep(0);
    }
}

// The cartridge, then the console model its region (or the settings) asks for.
bool load_cartridge(const char* path) {
    // No image named: the demo cartridge built into the program.
    const char* failure = path[0] == '\0' ? cartridge_load_builtin() : cartridge_load(path);
    if (failure != nullptr) {
        const char* reason = cartridge_load_reason();
        if (path[0] != '\0' && reason[0] != '\0') fatal_error("%s\n%s: %s", failure, path, reason);
        else fatal_error("%s", failure);
        return false;
    }
    const int region = settings.region == REGION_AUTO ? region_from_header(cartridge_image, cartridge_size)
                                                      : settings.region;
    const console_model model = region_model(region);
    if (std::memcmp(&model, &machine.model, sizeof model) != 0) {
        machine_set_model(model);
        machine_reset();
    }
    return true;
}
}  // namespace

void frontend_report_fatal() {
    if (!fatal_error_raised()) {
        fatal_shown = false;
        return;
    }
    if (fatal_shown) return;
    fatal_shown = true;
    plat_message_box("Velmora", fatal_error_text());
    plat_post_quit(1);
}

uint64_t velmora_frames_run() { return frames_run; }
machine_frame velmora_last_frame() { return last_frame; }

std::string join_arguments(int count, char* const* args) {
    std::string path;
    for (int i = 0; i < count; ++i) {
        if (i > 0) path += ' ';
        path += args[i];
    }
    return path;
}

int velmora_main(const char* path, const run_options& options) {
    frames_run = 0;
    last_frame = machine_frame{};
    fatal_error_clear();
    fatal_shown = false;
    present_frames = options.present;
    full_screen = settings.fullscreen ? 1 : 0;
    frame_skip = settings.frame_skip;
    paused = fast_forward = quit_key = reset_request = screenshot_request = false;
    was_paused = was_fast = false;
    if (plat_init() != 0) {
        std::fprintf(stderr, "velmora: no display to open a window on (is DISPLAY set?)\n");
        return 1;
    }
    // A fatal error skips the remaining start-up steps: no module whose
    // initialisation failed is used, and no frame runs.
    bool ok = machine_init_modules();
    uint32_t splash_since = 0;
    if (ok) {
        if (settings.splash) {
            splash_create();
            splash_since = plat_millis();
        }
        if (main_window_create() == 0) {
            std::fprintf(stderr, "velmora: cannot create a window (%s backend)\n", plat_backend_name());
            splash_destroy();
            plat_shutdown();
            return 1;
        }
        ok = machine_sound_init();
        ym2612_set_ladder(settings.fm_ladder);
        if (ok) sound_out_start(main_window);
    }
    if (ok) {
        input_apply_pad_types();
        input_reset();
        ok = load_cartridge(path);
        if (ok) {
            saves_start(path);
            main_window_fit();   // a 50 Hz console's picture is taller
        }
    }
    frontend_report_fatal();
    if (ok) {
        // The presentation is made while the splash shows (creating a
        // renderer can take a good part of a second); the splash then stays
        // for what is left of its second.
        if (present_frames) present_init();   // a failure is reported by the presentation itself
        if (splash_window != nullptr) {
            const uint32_t shown = plat_millis() - splash_since;
            if (shown < kSplashMillis) plat_sleep(kSplashMillis - shown);
        }
        splash_destroy();
        main_loop(options);
        saves_stop();
        present_shutdown();
        plat_display_set_paced(true);
        sound_out_set_fast(false);
    }
    sound_out_stop();
    splash_destroy();   // still up after a failed start-up
    if (main_window != nullptr) {
        plat_window_destroy(main_window);
        main_window = nullptr;
    }
    plat_shutdown();
    return fatal_error_raised() ? 1 : 0;
}
