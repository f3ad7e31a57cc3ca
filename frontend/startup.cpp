// Start-up in fixed module order, the main loop (one message, the player's
// keys and one frame per pass), a cartridge replacing the running one, and
// shutdown.
#include "frontend/frontend.h"
#include "frontend/cheat_codes.h"
#include "frontend/gdb_link.h"
#include "frontend/input.h"
#include "frontend/keys.h"
#include "frontend/player_extras.h"
#include "frontend/recent.h"
#include "frontend/region.h"
#include "frontend/rewind.h"
#include "frontend/run_ahead.h"
#include "frontend/saves.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/window.h"
#include "cartridge/cartridge.h"
#include "frontend/cartridge_check.h"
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
#include <filesystem>
#include <string>
#include <vector>

plat_window* main_window = nullptr;
plat_window* splash_window = nullptr;
int full_screen = 0;
int frame_skip = 0;
bool present_frames = true;

namespace {
uint64_t frames_run = 0;
machine_frame last_frame{};
bool fatal_shown = false;
std::string image_path;    // as given: the refusal and the stopped cartridge's box name it
std::string game_name;     // from the header, for the title

// The splash stays up until this long after start-up began (the display's
// own start and start-up's steps included), so the first frame comes within it.
constexpr uint32_t kSplashMillis = 1000;
constexpr const char* kPausedText = "Paused";
constexpr const char* kRewindText = "Rewinding";
constexpr const char* kNoImageInArchive = "No cartridge image in the archive.";

// Checks a file before it replaces the running cartridge: "" when it may,
// else why not. The loader's own checks follow it.
std::string cartridge_switch_refusal(const char* path) {
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::u8path(path), ec);
    if (ec) return ec.message();
    if (status.type() == std::filesystem::file_type::directory) return "is a folder, not a file";
    return "";
}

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
        osd_show(("Screenshot saved: " + path).c_str());
        std::fprintf(stderr, "velmora: screenshot saved to %s\n", path.c_str());
    } else {
        osd_show("Screenshot failed");
        std::fprintf(stderr, "velmora: no screenshot: %s\n", error.c_str());
    }
}

void switch_cartridge(const std::string& next);

// The requests the window procedure left for the loop.
void take_requests() {
    if (!cartridge_request.empty()) {
        const std::string next = cartridge_request;
        cartridge_request.clear();
        switch_cartridge(next);
    }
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

// The history, as the settings size it (a second is 60 frames, the faster
// console's rate).
void start_history() {
    if (!settings.rewind) return;
    const size_t memory = static_cast<size_t>(settings.rewind_memory_mb) << 20;
    if (!rewind_start(settings.rewind_seconds * 60, memory))
        std::fprintf(stderr, "velmora: no memory for the rewind history; rewind is off\n");
}

// The rewind key: the message while it is held; true while rewinding.
bool was_rewinding = false, rewind_silent = false;

bool follow_rewind_key() {
    const bool back = rewind_on() && input_rewind_held();
    if (back != was_rewinding) {
        if (back) {
            osd_show(kRewindText);
        } else {
            if (const char* m = osd_current(plat_millis()); m != nullptr && std::strcmp(m, kRewindText) == 0)
                osd_hide();
            // The sound stopped at the oldest frame: it comes back fading in.
            if (rewind_silent) sound_out_fade_in();
            rewind_silent = false;
        }
        was_rewinding = back;
    }
    if (back && osd_current(plat_millis()) == nullptr) osd_show(kRewindText);
    return back;
}

// One frame back, shown with the frame that follows it and that frame's
// sound backwards. At the oldest frame the picture stays and the sound
// fades out.
machine_frame rewind_one_frame(const machine_frame& shown) {
    if (rewind_silent) return shown;
    const bool moved = rewind_step();
    if (!moved && rewind_frames() == 0) return shown;
    const machine_frame frame = run_ahead(1);
    const bool oldest = rewind_frames() < 2;
    sound_out_frame_backwards(frame, oldest);
    rewind_silent = oldest;
    return frame;
}

// Frames counted over each second for the title; a pause starts the count afresh.
uint32_t counted_frames = 0, count_since = 0, fps = 0;

// "Velmora .13b - 60 FPS - GAME" ("Paused" for the figure while paused).
void show_title(bool is_paused) {
    if (full_screen != 0 || main_window == nullptr) return;
    char title[128];
    char figure[16];
    if (is_paused) std::snprintf(figure, sizeof figure, "Paused");
    else std::snprintf(figure, sizeof figure, "%u FPS", fps);
    if (game_name.empty()) std::snprintf(title, sizeof title, "Velmora .13b - %s", figure);
    else std::snprintf(title, sizeof title, "Velmora .13b - %s - %s", figure, game_name.c_str());
    plat_window_set_title(main_window, title);
}

void count_frame() {
    counted_frames += 1;
    const uint32_t now = plat_millis();
    if (now - count_since > 1000) {
        fps = counted_frames * 1000u / (now - count_since);
        count_since = plat_millis();
        counted_frames = 0;
    }
}

void main_loop(const run_options& options) {
    uint64_t passes = 0;
    counted_frames = fps = 0;
    count_since = plat_millis();
    for (;; ++passes) {
        if (options.frame_limit >= 0 && passes >= static_cast<uint64_t>(options.frame_limit)) return;
        if (options.keys != nullptr) key_script_apply(options.keys, passes);
        if (options.pass_hook != nullptr) options.pass_hook(passes);
        if (!handle_one_message()) return;
        if (quit_key || plat_key_down(PK_ESCAPE)) return;
        input_sample();
        take_requests();
        if (gdb_link_poll()) {
            // The debugger holds the machine: the window stays live, and a
            // held pass does not count towards the frame limit.
            if (present_frames) present_repeat_last();
            gdb_link_wait(16);
            --passes;
            continue;
        }
        const bool held = follow_speed_keys();
        if (held && frame_advance_request) frame_advance_request = false;   // one frame, then paused again
        else if (held) {
            // No frame runs; the last picture is shown again with the message on it.
            show_title(true);
            counted_frames = 0;
            count_since = plat_millis();
            if (present_frames) present_repeat_last();
            else plat_sleep(16);
            continue;
        }
        machine_frame frame{};
        // Rewinding and frames run ahead run the machine where a debugger's
        // breakpoints would stop it: neither while a debugger is attached.
        if (!gdb_link_attached() && follow_rewind_key()) {
            frame = rewind_one_frame(last_frame);
        } else {
            frame = machine_run_frame();
            if (frame.stopped) {   // the debugger's breakpoint, step or watchpoint: the frame goes on later
                gdb_link_stopped();
                --passes;
                continue;
            }
            // The real frame's sound, before frames run ahead replace it.
            sound_out_frame(frame);
            rewind_capture();
            if (settings.run_ahead > 0 && !frame.failed && !gdb_link_attached())
                frame = run_ahead(settings.run_ahead);
        }
        last_frame = frame;
        frames_run += 1;
        if (frame.failed) {
            // The machine's technical line, kept under a sentence naming the file.
            const std::string text = cartridge_stopped_text(image_path.c_str(), fatal_error_text());
            fatal_error_clear();
            fatal_error("%s", text.c_str());
            frontend_report_fatal();
        }
        if (present_frames && frame.picture != nullptr) frame_end_present(frame);
        saves_frame();
        count_frame();
        show_title(false);
        plat_sleep(0);
    }
}

// The cartridge, then the console model its region (or the settings) asks
// for. On failure *message says why.
bool try_load_cartridge(const char* path, std::string* message) {
    // No image named: the demo cartridge built into the program.
    const char* failure = path[0] == '\0' ? cartridge_load_builtin() : cartridge_load(path);
    if (failure != nullptr && std::strcmp(failure, kNoImageInArchive) == 0) {
        // "it holds no data", "it holds no .bin ... file"
        const std::string reason = cartridge_load_reason();
        const std::string what = reason.rfind("it ", 0) == 0 ? "an archive that " + reason.substr(3) : reason;
        *message = cartridge_refusal_text(path, what);
        return false;
    }
    std::string why;
    if (failure == nullptr && !cartridge_plausible(cartridge_image, cartridge_size, &why)) {
        cartridge_unload();
        *message = cartridge_refusal_text(path, why);
        return false;
    }
    if (failure != nullptr) {
        const char* reason = cartridge_load_reason();
        *message = failure;
        if (path[0] != '\0' && reason[0] != '\0') *message += std::string("\n") + path + ": " + reason;
        return false;
    }
    const int region = settings.region == REGION_AUTO ? region_from_header(cartridge_image, cartridge_size)
                                                      : settings.region;
    const console_model model = region_model(region);
    if (std::memcmp(&model, &machine.model, sizeof model) != 0) {
        machine_set_model(model);
        machine_reset();
    }
    game_name = cartridge_header_name(cartridge_image, cartridge_size);
    // Without a sound device the frames are paced at the console's own rate.
    plat_display_set_frame_rate(static_cast<double>(machine.timing.master_clock) /
                                (machine.timing.master_per_line * (machine.model.pal ? 313 : 262)));
    return true;
}

bool load_cartridge(const char* path) {
    std::string message;
    if (try_load_cartridge(path, &message)) return true;
    fatal_error("%s", message.c_str());
    return false;
}

// What follows every load: the cheats, the recent list (velmora only), and
// the battery RAM.
std::string current_path;

void cartridge_started(const char* path) {
    current_path = path;
    std::vector<std::string> warnings;
    const int cheats = cheats_start(path, &warnings);
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "velmora: %s\n", w.c_str());
        osd_show(w.c_str());
    }
    if (cheats > 0 && warnings.empty()) {
        char text[40];
        std::snprintf(text, sizeof text, cheats == 1 ? "%d cheat on" : "%d cheats on", cheats);
        osd_show(text);
    }
    std::string why;
    if (present_frames && path[0] != '\0' && !recent_add(path, &why))
        std::fprintf(stderr, "velmora: the recent list is not kept: %s\n", why.c_str());
    saves_start(path);
}

// A cartridge dropped on the window or chosen from the recent list takes
// the running one's place; one that cannot be opened is reported and the
// running cartridge starts again.
void switch_cartridge(const std::string& next) {
    if (const std::string refusal = cartridge_switch_refusal(next.c_str()); !refusal.empty()) {
        const std::string text = next + ": " + refusal;
        plat_message_box("Velmora", text.c_str());
        return;
    }
    rewind_stop();
    saves_stop();
    std::string message;
    if (try_load_cartridge(next.c_str(), &message)) {
        cartridge_started(next.c_str());
    } else {
        plat_message_box("Velmora", message.c_str());
        const std::string previous = current_path;
        if (!load_cartridge(previous.c_str())) return;
        cartridge_started(previous.c_str());
    }
    main_window_fit();
    sound_out_splice();
    start_history();
}
}  // namespace

void frontend_report_fatal() {
    if (!fatal_error_raised()) {
        fatal_shown = false;
        return;
    }
    if (fatal_shown) return;
    fatal_shown = true;
    saves_flush();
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
    image_path = path;
    game_name.clear();
    main_window_fitted = false;
    fatal_error_clear();
    fatal_shown = false;
    present_frames = options.present;
    full_screen = settings.fullscreen ? 1 : 0;
    frame_skip = settings.frame_skip;
    paused = fast_forward = quit_key = reset_request = screenshot_request = false;
    extras_reset();
    was_paused = was_fast = false;
    was_rewinding = rewind_silent = false;
    if (options.gdb_port > 0 && !gdb_link_open(options.gdb_port, present_frames ? "velmora" : "velmora-run")) return 1;
    const uint32_t started = plat_millis();
    if (plat_init() != 0) {
        gdb_link_close();
        std::fprintf(stderr, "velmora: no display to open a window on (is DISPLAY set?)\n");
        return 1;
    }
    // A fatal error skips the remaining start-up steps: no module whose
    // initialisation failed is used, and no frame runs.
    bool ok = machine_init_modules();
    if (ok) {
        if (settings.splash) splash_create();
        if (main_window_create() == 0) {
            std::fprintf(stderr, "velmora: cannot create a window (%s backend)\n", plat_backend_name());
            splash_destroy();
            plat_shutdown();
            gdb_link_close();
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
            cartridge_started(path);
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
            const uint32_t shown = plat_millis() - started;
            if (shown < kSplashMillis) plat_sleep(kSplashMillis - shown);
        }
        splash_destroy();
        start_history();
        main_loop(options);
        rewind_stop();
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
    gdb_link_close();
    osd_clear_queue();
    return fatal_error_raised() ? 1 : 0;
}
