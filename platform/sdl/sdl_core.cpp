// SDL backend: windows, host events turned into window messages, the key
// state, message boxes and the clock.
#include "platform/internal.h"
#include <SDL.h>
#include <cstdio>
#include <vector>
#if VELMORA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {
bool sdl_started = false;

#if VELMORA_HAVE_ALSA
// A machine without a sound card is not an error worth a screenful: the
// audio devices report their own failures.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif
std::vector<plat_window*> windows;   // live windows, for routing events

int key_from_scancode(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return PK_ESCAPE;
    case SDL_SCANCODE_RETURN: return PK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return PK_RETURN;
    case SDL_SCANCODE_UP: return PK_UP;
    case SDL_SCANCODE_DOWN: return PK_DOWN;
    case SDL_SCANCODE_LEFT: return PK_LEFT;
    case SDL_SCANCODE_RIGHT: return PK_RIGHT;
    case SDL_SCANCODE_KP_8: return PK_KP8;
    case SDL_SCANCODE_KP_2: return PK_KP2;
    case SDL_SCANCODE_KP_4: return PK_KP4;
    case SDL_SCANCODE_KP_6: return PK_KP6;
    case SDL_SCANCODE_A: return PK_A;
    case SDL_SCANCODE_S: return PK_S;
    case SDL_SCANCODE_D: return PK_D;
    case SDL_SCANCODE_F1: return PK_F1;
    case SDL_SCANCODE_F2: return PK_F2;
    case SDL_SCANCODE_EQUALS: return PK_PLUS;   // the main keyboard's plus key
    case SDL_SCANCODE_MINUS: return PK_MINUS;
    case SDL_SCANCODE_KP_PLUS: return PK_KP_PLUS;
    case SDL_SCANCODE_KP_MINUS: return PK_KP_MINUS;
    case SDL_SCANCODE_F5: return PK_F5;
    case SDL_SCANCODE_F7: return PK_F7;
    case SDL_SCANCODE_0: return PK_0;
    default:
        if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return PK_1 + (sc - SDL_SCANCODE_1);
        return PK_NONE;
    }
}

SDL_Scancode scancode_of(int key) {
    switch (key) {
    case PK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case PK_RETURN: return SDL_SCANCODE_RETURN;
    case PK_UP: return SDL_SCANCODE_UP;
    case PK_DOWN: return SDL_SCANCODE_DOWN;
    case PK_LEFT: return SDL_SCANCODE_LEFT;
    case PK_RIGHT: return SDL_SCANCODE_RIGHT;
    case PK_KP8: return SDL_SCANCODE_KP_8;
    case PK_KP2: return SDL_SCANCODE_KP_2;
    case PK_KP4: return SDL_SCANCODE_KP_4;
    case PK_KP6: return SDL_SCANCODE_KP_6;
    case PK_A: return SDL_SCANCODE_A;
    case PK_S: return SDL_SCANCODE_S;
    case PK_D: return SDL_SCANCODE_D;
    case PK_F1: return SDL_SCANCODE_F1;
    case PK_F2: return SDL_SCANCODE_F2;
    case PK_PLUS: return SDL_SCANCODE_EQUALS;
    case PK_MINUS: return SDL_SCANCODE_MINUS;
    case PK_KP_PLUS: return SDL_SCANCODE_KP_PLUS;
    case PK_KP_MINUS: return SDL_SCANCODE_KP_MINUS;
    case PK_F5: return SDL_SCANCODE_F5;
    case PK_F7: return SDL_SCANCODE_F7;
    case PK_0: return SDL_SCANCODE_0;
    default:
        if (key >= PK_1 && key <= PK_9) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - PK_1));
        return SDL_SCANCODE_UNKNOWN;
    }
}

plat_window* window_of(uint32_t sdl_window_id) {
    for (plat_window* w : windows)
        if (w->native && SDL_GetWindowID(static_cast<SDL_Window*>(w->native)) == sdl_window_id) return w;
    return windows.empty() ? nullptr : windows.back();
}

// Turns one SDL event into at most one queued message.
void translate_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int key = key_from_scancode(e.key.keysym.scancode);
        if (key == PK_NONE) return;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        int type = e.type == SDL_KEYDOWN ? (alt ? PM_SYSKEYDOWN : PM_KEYDOWN)
                                         : (alt ? PM_SYSKEYUP : PM_KEYUP);
        platq_push(plat_msg{window_of(e.key.windowID), type, static_cast<uintptr_t>(key), 0});
        return;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            platq_push(plat_msg{window_of(e.window.windowID), PM_CLOSE, 0, 0});
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            platq_push(plat_msg{window_of(e.window.windowID), PM_PAINT, 0, 0});
        return;
    case SDL_QUIT:
        if (!windows.empty()) platq_push(plat_msg{windows.back(), PM_CLOSE, 0, 0});
        return;
    default:
        return;
    }
}
}  // namespace

int plat_init() {
    if (sdl_started) return 0;
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
        return 2;   // nothing to show a window on; spare the drivers' own complaints
#if VELMORA_HAVE_ALSA
    snd_lib_error_set_handler(quiet_alsa);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    // With no display SDL falls back to drivers that show nothing; a window
    // nobody can see is no window, unless the user asked for that driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !(wanted && SDL_strcmp(wanted, driver) == 0)) {
        SDL_Quit();
        return 2;
    }
    sdl_started = true;
    return 0;
}

void plat_shutdown() {
    platq_clear();
    if (sdl_started) SDL_Quit();
    sdl_started = false;
}

const char* plat_backend_name() { return "sdl"; }

bool plat_peek_message(plat_msg* out) {
    if (sdl_started) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate_event(e);
    }
    return platq_pop(out);
}

bool plat_key_down(int key) {
    if (!sdl_started) return false;
    SDL_Scancode sc = scancode_of(key);
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    SDL_PumpEvents();
    return SDL_GetKeyboardState(nullptr)[sc] != 0;
}

void plat_headless_set_key(int, bool) {}
void plat_headless_advance_clock(uint32_t) {}

void plat_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (sdl_started) SDL_ShowSimpleMessageBox(0, caption, text, nullptr);
}

plat_window* plat_window_create(const char* caption, int width, int height, bool full_screen,
                                plat_window_proc proc) {
    if (!sdl_started) return nullptr;
    Uint32 flags = full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_SHOWN;
    SDL_Window* sw = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      width, height, flags);
    if (sw == nullptr) return nullptr;
    auto* w = new plat_window;
    w->title = caption;
    w->full_screen = full_screen;
    SDL_GetWindowSize(sw, &w->width, &w->height);
    w->proc = proc;
    w->native = sw;
    windows.push_back(w);
    return w;
}

plat_window* plat_popup_create(int width, int height, plat_window_proc proc) {
    if (!sdl_started) return nullptr;
    SDL_Window* sw = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    if (sw == nullptr) return nullptr;
    auto* w = new plat_window;
    w->title = "Velmora";
    w->width = width;
    w->height = height;
    w->proc = proc;
    w->native = sw;
    windows.insert(windows.begin(), w);   // events without a window go to the main window, the last one
    return w;
}

void plat_window_destroy(plat_window* window) {
    if (window == nullptr) return;
    std::erase(windows, window);
    platq_forget_window(window);
    if (window->native) SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
    delete window;
}

void plat_window_set_title(plat_window* window, const char* title) {
    if (window->title == title) return;   // the loop sets it every pass
    window->title = title;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window->native), title);
}

void plat_screen_size(int* width, int* height) {
    SDL_DisplayMode mode;
    if (sdl_started && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
}

uint32_t plat_millis() { return SDL_GetTicks(); }
void plat_sleep(uint32_t ms) { SDL_Delay(ms); }
