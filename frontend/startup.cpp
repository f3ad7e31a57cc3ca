// Start-up in fixed module order, the main loop (one message, the keys and
// one frame per pass), and shutdown.
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "frontend/saves.h"
#include "frontend/window.h"
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "machine/report.h"
#include "platform/platform.h"
#include "present/present.h"
#include "present/sound_out.h"
#include <cstdio>

plat_window* main_window = nullptr;
plat_window* splash_window = nullptr;
int full_screen = 0;
int frame_skip = 0;
bool present_frames = true;

namespace {
uint64_t frames_run = 0;
machine_frame last_frame{};
bool fatal_shown = false;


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

void sample_front_end_keys() {
    if (plat_key_down(PK_F1)) whole_frame_render = 1;
    if (plat_key_down(PK_F2)) whole_frame_render = 0;
    if (plat_key_down(PK_PLUS) || plat_key_down(PK_KP_PLUS)) frame_skip += 1;
    if (plat_key_down(PK_MINUS) || plat_key_down(PK_KP_MINUS)) {
        frame_skip -= 1;
        if (frame_skip < 0) frame_skip = 0;
    }
}

void main_loop(const run_options& options) {
    uint32_t frames = 0;
    uint32_t last_time = 0;
    uint32_t fps = 0;
    char title[64];
    for (;;) {
        if (options.frame_limit >= 0 && frames_run >= static_cast<uint64_t>(options.frame_limit)) return;
        if (options.keys != nullptr) key_script_apply(options.keys, frames_run);
        if (!handle_one_message()) return;
        pad_buttons_sample();
        if (plat_key_down(PK_ESCAPE)) return;
        sample_front_end_keys();
        frames += 1;
        const machine_frame frame = machine_run_frame();
        last_frame = frame;
        frames_run += 1;
        if (frame.failed) frontend_report_fatal();
        if (frame.quit) plat_post_quit(0);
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
    if (plat_init() != 0) {
        std::fprintf(stderr, "velmora: no display to open a window on (is DISPLAY set?)\n");
        return 1;
    }
    // A fatal error skips the remaining start-up steps: no module whose
    // initialisation failed is used, and no frame runs.
    bool ok = machine_init_modules();
    if (ok) {
        splash_create();
        if (main_window_create() == 0) {
            std::fprintf(stderr, "velmora: cannot create a window (%s backend)\n", plat_backend_name());
            splash_destroy();
            plat_shutdown();
            return 1;
        }
        ok = machine_sound_init();
        if (ok) sound_out_start(main_window);
    }
    if (ok) {
        // No image named: the demo cartridge built into the program.
        const char* failure = path[0] == '\0' ? cartridge_load_builtin() : cartridge_load(path);
        if (failure != nullptr) {
            fatal_error("%s", failure);
            ok = false;
        } else {
            saves_start(path);
        }
    }
    frontend_report_fatal();
    if (ok) {
        plat_sleep(1000);   // the splash stays up for this second
        splash_destroy();
        if (present_frames) present_init();   // a failure is reported by the presentation itself
        main_loop(options);
        saves_stop();
        present_shutdown();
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
