// SDL backend: windows, host events turned into window messages, the key
// state, game controllers (SDL's game-controller interface, hot-plugged),
// message boxes and the clock.
#include "platform/gamepad.h"
#include "platform/internal.h"
#include <SDL.h>
#include <cstdio>
#include <iterator>
#include <vector>
#if VELMORA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {
// Set only once plat_init has fully succeeded, and cleared by plat_shutdown. Every call that needs
// SDL checks it first. While it is set, plat_init returns 0 at once and does nothing more.
bool sdl_started = false;

#if VELMORA_HAVE_ALSA
// A machine without a sound card is not an error worth a screenful: the
// audio devices report their own failures.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif
// Order matters: popups are inserted at the front and other windows appended, so back() is the
// main window. Routing falls back to that window. plat_window_create adds entries and
// plat_window_destroy removes and deletes them.
std::vector<plat_window*> windows;   // live windows, for routing events

// The main window: the last created (the splash is put first).
plat_window* main_of_windows() { return windows.empty() ? nullptr : windows.back(); }

// Our keys and SDL's scancodes. The keypad's Enter is Enter as well.
struct key_scancode {
    int key;
    SDL_Scancode scancode;
};
// Searched linearly in both directions. PK_RETURN appears twice, so both Enter keys translate to
// PK_RETURN, but scancode_of finds the main Return first; plat_key_down(PK_RETURN) therefore
// checks only that key.
constexpr key_scancode kKeys[] = {
    {PK_ESCAPE, SDL_SCANCODE_ESCAPE}, {PK_RETURN, SDL_SCANCODE_RETURN}, {PK_RETURN, SDL_SCANCODE_KP_ENTER},
    {PK_UP, SDL_SCANCODE_UP}, {PK_DOWN, SDL_SCANCODE_DOWN}, {PK_LEFT, SDL_SCANCODE_LEFT},
    {PK_RIGHT, SDL_SCANCODE_RIGHT}, {PK_KP8, SDL_SCANCODE_KP_8}, {PK_KP2, SDL_SCANCODE_KP_2},
    {PK_KP4, SDL_SCANCODE_KP_4}, {PK_KP6, SDL_SCANCODE_KP_6}, {PK_A, SDL_SCANCODE_A}, {PK_S, SDL_SCANCODE_S},
    {PK_D, SDL_SCANCODE_D}, {PK_F1, SDL_SCANCODE_F1}, {PK_F2, SDL_SCANCODE_F2},
    {PK_PLUS, SDL_SCANCODE_EQUALS},   // the main keyboard's plus key
    {PK_MINUS, SDL_SCANCODE_MINUS}, {PK_KP_PLUS, SDL_SCANCODE_KP_PLUS}, {PK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
    {PK_B, SDL_SCANCODE_B}, {PK_C, SDL_SCANCODE_C}, {PK_E, SDL_SCANCODE_E}, {PK_F, SDL_SCANCODE_F},
    {PK_G, SDL_SCANCODE_G}, {PK_H, SDL_SCANCODE_H}, {PK_I, SDL_SCANCODE_I}, {PK_J, SDL_SCANCODE_J},
    {PK_K, SDL_SCANCODE_K}, {PK_L, SDL_SCANCODE_L}, {PK_M, SDL_SCANCODE_M}, {PK_N, SDL_SCANCODE_N},
    {PK_O, SDL_SCANCODE_O}, {PK_P, SDL_SCANCODE_P}, {PK_Q, SDL_SCANCODE_Q}, {PK_R, SDL_SCANCODE_R},
    {PK_T, SDL_SCANCODE_T}, {PK_U, SDL_SCANCODE_U}, {PK_V, SDL_SCANCODE_V}, {PK_W, SDL_SCANCODE_W},
    {PK_X, SDL_SCANCODE_X}, {PK_Y, SDL_SCANCODE_Y}, {PK_Z, SDL_SCANCODE_Z},
    {PK_0, SDL_SCANCODE_0}, {PK_1, SDL_SCANCODE_1}, {PK_2, SDL_SCANCODE_2}, {PK_3, SDL_SCANCODE_3},
    {PK_4, SDL_SCANCODE_4}, {PK_5, SDL_SCANCODE_5}, {PK_6, SDL_SCANCODE_6}, {PK_7, SDL_SCANCODE_7},
    {PK_8, SDL_SCANCODE_8}, {PK_9, SDL_SCANCODE_9},
    {PK_F3, SDL_SCANCODE_F3}, {PK_F4, SDL_SCANCODE_F4}, {PK_F5, SDL_SCANCODE_F5}, {PK_F6, SDL_SCANCODE_F6},
    {PK_F7, SDL_SCANCODE_F7}, {PK_F8, SDL_SCANCODE_F8}, {PK_F9, SDL_SCANCODE_F9}, {PK_F10, SDL_SCANCODE_F10},
    {PK_F11, SDL_SCANCODE_F11}, {PK_F12, SDL_SCANCODE_F12},
    {PK_KP0, SDL_SCANCODE_KP_0}, {PK_KP1, SDL_SCANCODE_KP_1}, {PK_KP3, SDL_SCANCODE_KP_3},
    {PK_KP5, SDL_SCANCODE_KP_5}, {PK_KP7, SDL_SCANCODE_KP_7}, {PK_KP9, SDL_SCANCODE_KP_9},
    {PK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY}, {PK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
    {PK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
    {PK_TAB, SDL_SCANCODE_TAB}, {PK_SPACE, SDL_SCANCODE_SPACE}, {PK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {PK_INSERT, SDL_SCANCODE_INSERT}, {PK_DELETE, SDL_SCANCODE_DELETE}, {PK_HOME, SDL_SCANCODE_HOME},
    {PK_END, SDL_SCANCODE_END}, {PK_PAGE_UP, SDL_SCANCODE_PAGEUP}, {PK_PAGE_DOWN, SDL_SCANCODE_PAGEDOWN},
    {PK_LSHIFT, SDL_SCANCODE_LSHIFT}, {PK_RSHIFT, SDL_SCANCODE_RSHIFT}, {PK_LCTRL, SDL_SCANCODE_LCTRL},
    {PK_RCTRL, SDL_SCANCODE_RCTRL}, {PK_LALT, SDL_SCANCODE_LALT}, {PK_RALT, SDL_SCANCODE_RALT},
    {PK_COMMA, SDL_SCANCODE_COMMA}, {PK_PERIOD, SDL_SCANCODE_PERIOD}, {PK_SLASH, SDL_SCANCODE_SLASH},
    {PK_SEMICOLON, SDL_SCANCODE_SEMICOLON}, {PK_APOSTROPHE, SDL_SCANCODE_APOSTROPHE},
    {PK_LBRACKET, SDL_SCANCODE_LEFTBRACKET}, {PK_RBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {PK_BACKSLASH, SDL_SCANCODE_BACKSLASH}, {PK_GRAVE, SDL_SCANCODE_GRAVE},
};

// Scancodes not in the table give PK_NONE, and translate_event drops those key events.
int key_from_scancode(SDL_Scancode sc) {
    for (const key_scancode& k : kKeys)
        if (k.scancode == sc) return k.key;
    return PK_NONE;
}

// Returns the first scancode listed for the key, or SDL_SCANCODE_UNKNOWN when the key has none.
SDL_Scancode scancode_of(int key) {
    for (const key_scancode& k : kKeys)
        if (k.key == key) return k.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// Controllers by slot; a slot keeps its controller until it is unplugged.
struct gamepad {
    SDL_GameController* controller = nullptr;
    // A slot is in use only when controller is non-null; slot_of checks that before comparing ids,
    // so an empty slot's -1 never matches.
    SDL_JoystickID id = -1;
    uint32_t pressed = 0;   // buttons pressed since the last read
};
gamepad gamepads[kGamepadSlots];

// A button's index here is its bit number in the pad masks: A is bit 0, and the last d-pad entry
// is bit 14.
constexpr SDL_GameControllerButton kSdlButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
// About half of SDL's axis range (up to 32767). A stick at x = -20000 sets the left bit; at x =
// 10000 it sets nothing. The triggers run from 0 upwards, so only their upper half counts.
constexpr int kHalfway = 16384;

// Returns -1 for ids that are in no slot, such as joysticks never opened as controllers; callers
// then ignore the event.
int slot_of(SDL_JoystickID id) {
    for (int n = 0; n < kGamepadSlots; ++n)
        if (gamepads[n].controller != nullptr && gamepads[n].id == id) return n;
    return -1;
}

// Buttons outside kSdlButtons give -1, and their presses are not recorded.
int pad_bit_of(int sdl_button) {
    for (int b = 0; b < static_cast<int>(std::size(kSdlButtons)); ++b)
        if (kSdlButtons[b] == sdl_button) return b;
    return -1;
}

// The buttons held now, the stick and triggers included.
uint32_t held_buttons(SDL_GameController* c) {
    uint32_t bits = 0;
    for (int b = 0; b < static_cast<int>(std::size(kSdlButtons)); ++b)
        if (SDL_GameControllerGetButton(c, kSdlButtons[b])) bits |= 1u << b;
    // The two axes are tested on their own, so a diagonal push sets two direction bits. These are
    // ORed with the real d-pad buttons, so either one reads the same.
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    if (x <= -kHalfway) bits |= 1u << PB_DPAD_LEFT;
    if (x >= kHalfway) bits |= 1u << PB_DPAD_RIGHT;
    if (y <= -kHalfway) bits |= 1u << PB_DPAD_UP;
    if (y >= kHalfway) bits |= 1u << PB_DPAD_DOWN;
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kHalfway) bits |= 1u << PB_LEFT_TRIGGER;
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kHalfway) bits |= 1u << PB_RIGHT_TRIGGER;
    return bits;
}

// Takes the first free slot. With every slot taken, the device is not opened and no message is
// sent.
void gamepad_added(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // The id comes from SDL before the device is opened; a controller already in a slot is not
    // opened a second time.
    if (slot_of(id) >= 0) return;   // already open (listed at start and announced again)
    for (int n = 0; n < kGamepadSlots; ++n) {
        if (gamepads[n].controller != nullptr) continue;
        SDL_GameController* c = SDL_GameControllerOpen(device_index);
        // A failed open gives up on the device without trying other slots.
        if (c == nullptr) return;
        // The stored id is read back from the opened controller's joystick, because later events
        // name the controller by that instance id.
        gamepads[n] = gamepad{c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)), 0};
        // The message goes to the main window with 1 for added and the slot number. With no window
        // yet, the controller is still stored but no message is sent.
        if (plat_window* w = main_of_windows()) platq_push(plat_msg{w, PM_GAMEPAD, 1, n});
        return;
    }
}

// Clearing the slot lets the next controller that is plugged in reuse it; the message carries 0
// for removed.
void gamepad_removed(SDL_JoystickID id) {
    const int n = slot_of(id);
    if (n < 0) return;
    SDL_GameControllerClose(gamepads[n].controller);
    gamepads[n] = gamepad{};
    if (plat_window* w = main_of_windows()) platq_push(plat_msg{w, PM_GAMEPAD, 0, n});
}

// Closes every open controller without queuing messages, since this runs only at shutdown.
void gamepads_close() {
    for (gamepad& g : gamepads) {
        if (g.controller != nullptr) SDL_GameControllerClose(g.controller);
        g = gamepad{};
    }
}

// A window id that matches no live window (or an event with no window) goes to the main window.
// The result is null only when no window exists.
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
        // Holding either Alt turns the key message into its SYS variant, for both press and
        // release.
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        int type = e.type == SDL_KEYDOWN ? (alt ? PM_SYSKEYDOWN : PM_KEYDOWN)
                                         : (alt ? PM_SYSKEYUP : PM_KEYUP);
        // Only auto-repeated presses carry bit 30 in the second parameter; first presses and
        // releases carry 0.
        const intptr_t repeat = e.type == SDL_KEYDOWN && e.key.repeat ? intptr_t{1} << 30 : 0;
        platq_push(plat_msg{window_of(e.key.windowID), type, static_cast<uintptr_t>(key), repeat});
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
        gamepad_added(e.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        gamepad_removed(e.cdevice.which);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
        // Presses are latched in pressed so that a tap released between two reads still shows in
        // plat_gamepad_buttons. Releases need no handling because the held state is polled.
        if (int n = slot_of(e.cbutton.which); n >= 0)
            if (int b = pad_bit_of(e.cbutton.button); b >= 0) gamepads[n].pressed |= 1u << b;
        return;
    case SDL_CONTROLLERAXISMOTION:
        // Any axis motion latches the whole held state at that moment, so a quick flick of the
        // stick or trigger is not lost between reads.
        if (int n = slot_of(e.caxis.which); n >= 0) gamepads[n].pressed |= held_buttons(gamepads[n].controller);
        return;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            plat_window* w = window_of(e.window.windowID);
            if (w == nullptr) return;
            // The window's stored size is updated before the message is queued, so a handler that
            // reads the window sees the new size.
            w->width = e.window.data1;
            w->height = e.window.data2;
            platq_push(plat_msg{w, PM_SIZE, static_cast<uintptr_t>(w->width), w->height});
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            platq_push(plat_msg{window_of(e.window.windowID), PM_CLOSE, 0, 0});
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            platq_push(plat_msg{window_of(e.window.windowID), PM_PAINT, 0, 0});
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            platq_push(plat_msg{window_of(e.window.windowID), PM_FOCUS,
                                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1u : 0u, 0});
        return;
    case SDL_DROPFILE:
        if (e.drop.file == nullptr) return;
        // The path is stored before SDL's copy is freed; the message itself carries no data.
        platq_set_dropped(e.drop.file);
        SDL_free(e.drop.file);
        platq_push(plat_msg{window_of(e.drop.windowID), PM_DROPFILE, 0, 0});
        return;
    case SDL_QUIT:
        // A quit request from the host reaches the program as a close of the main window.
        if (!windows.empty()) platq_push(plat_msg{windows.back(), PM_CLOSE, 0, 0});
        return;
    default:
        return;
    }
}
}  // namespace

// Returns 0 on success, and also when SDL is already started. Returns 1 when SDL fails to start,
// and 2 when there is nothing to show a window on.
int plat_init() {
    if (sdl_started) return 0;
    // Ours, not SDL's: its handlers only queue a quit event, which nothing
    // reads while a message box is up, and leave SIGHUP out.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    plat_catch_end_requests();
    // Tests only the environment, before SDL_Init, so no driver is tried at all.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
        return 2;   // nothing to show a window on; spare the drivers' own complaints
#if VELMORA_HAVE_ALSA
    snd_lib_error_set_handler(quiet_alsa);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    // Controllers are a bonus: without the subsystem the keyboard still plays.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The result is ignored; without the subsystem, controller events simply never arrive.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // With no display SDL falls back to drivers that show nothing; a window
    // nobody can see is no window, unless the user asked for that driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // An invisible driver is accepted only when SDL_VIDEODRIVER names exactly that driver;
    // otherwise SDL is shut down again and sdl_started stays false.
    if (invisible && !(wanted && SDL_strcmp(wanted, driver) == 0)) {
        SDL_Quit();
        return 2;
    }
    sdl_started = true;
    return 0;
}

// The queue and controllers are cleared even when SDL never started; both must go before SDL_Quit,
// which needs the controllers still open to close them.
void plat_shutdown() {
    platq_clear();
    gamepads_close();
    if (sdl_started) SDL_Quit();
    sdl_started = false;
}

const char* plat_backend_name() { return "sdl"; }

// Every pending SDL event is translated before one message is popped, so one call may queue
// several messages but returns only the oldest.
bool plat_peek_message(plat_msg* out) {
    if (sdl_started) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate_event(e);
    }
    return platq_pop(out);
}

// Reads the live keyboard state, not the message queue. Pumping first makes the state current even
// when no messages have been read.
bool plat_key_down(int key) {
    if (!sdl_started) return false;
    SDL_Scancode sc = scancode_of(key);
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    SDL_PumpEvents();
    return SDL_GetKeyboardState(nullptr)[sc] != 0;
}

// The headless backend's test hooks; in this backend they have nothing to act on.
void plat_headless_set_key(int, bool) {}
void plat_headless_advance_clock(uint32_t) {}
void plat_headless_set_screen_size(int, int) {}
void plat_headless_drop_file(plat_window*, const char*) {}

// The text always goes to standard error, so it is seen even before SDL starts. The modal box is
// bracketed by plat_box_up.
void plat_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (!sdl_started) return;
    plat_box_up(true);
    SDL_ShowSimpleMessageBox(0, caption, text, nullptr);
    plat_box_up(false);
}

plat_window* plat_window_create(const char* caption, int width, int height, bool full_screen,
                                plat_window_proc proc) {
    if (!sdl_started) return nullptr;
    // Full screen uses the desktop's resolution, so the requested size is not what the window
    // gets.
    Uint32 flags = full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    // Made for OpenGL from the start: SDL's OpenGL renderer would otherwise
    // destroy the window and make it again, a good part of a second.
    SDL_Window* sw = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                      flags | SDL_WINDOW_OPENGL);
    if (sw == nullptr)   // no OpenGL: the renderer falls back to another driver
        sw = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (sw == nullptr) return nullptr;
    auto* w = new plat_window;
    w->title = caption;
    w->full_screen = full_screen;
    // The real size is read back rather than the requested one, since full-screen windows take the
    // desktop's size.
    SDL_GetWindowSize(sw, &w->width, &w->height);
    w->proc = proc;
    w->native = sw;
    // Appending makes this the main window, the one that gets events without a window of their
    // own.
    windows.push_back(w);
    // The cursor setting is global, so the most recently created window decides it.
    SDL_ShowCursor(full_screen ? SDL_DISABLE : SDL_ENABLE);   // no pointer over a full-screen picture
    return w;
}

void plat_window_set_size(plat_window* window, int width, int height) {
    // Full-screen windows keep the desktop size, so requests are ignored. The size is then read
    // back, because the window system may not grant the exact request.
    if (window == nullptr || window->full_screen || window->native == nullptr) return;
    auto* sw = static_cast<SDL_Window*>(window->native);
    SDL_SetWindowSize(sw, width, height);
    SDL_GetWindowSize(sw, &window->width, &window->height);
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

// Removing the window from the list and from the queue before deleting it keeps stale messages and
// events from pointing at freed memory.
void plat_window_destroy(plat_window* window) {
    if (window == nullptr) return;
    std::erase(windows, window);
    platq_forget_window(window);
    if (window->native) SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
    delete window;
}

void plat_window_set_title(plat_window* window, const char* title) {
    // Compares pointers, not text: a new pointer to the same words still updates the title.
    if (window->title == title) return;   // the loop sets it every pass
    window->title = title;
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window->native), title);
}

// Falls back to 640 by 480 when SDL is not running or the first display cannot be queried.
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

bool plat_gamepad_present(int slot) {
    return slot >= 0 && slot < kGamepadSlots && gamepads[slot].controller != nullptr;
}

// Read-and-clear: returns the buttons held now plus any latched since the last call. A second call
// right after returns only what is still held.
uint32_t plat_gamepad_buttons(int slot) {
    if (!plat_gamepad_present(slot)) return 0;
    gamepad& g = gamepads[slot];
    const uint32_t bits = held_buttons(g.controller) | g.pressed;
    g.pressed = 0;
    return bits;
}

// Gives an empty string for an empty or invalid slot, and "controller" when SDL knows no name.
const char* plat_gamepad_name(int slot) {
    if (!plat_gamepad_present(slot)) return "";
    const char* name = SDL_GameControllerName(gamepads[slot].controller);
    return name != nullptr ? name : "controller";
}

void plat_headless_set_gamepad(int, bool, uint32_t) {}

// Milliseconds since SDL started; the 32-bit count wraps after about 49 days.
uint32_t plat_millis() { return SDL_GetTicks(); }
void plat_sleep(uint32_t ms) { SDL_Delay(ms); }
