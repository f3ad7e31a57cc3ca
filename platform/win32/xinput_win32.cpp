// Game controllers on the Win32 backend through XInput: the library (loaded
// at run time, so that the program starts where there is none), the four
// user indices polled as the message queue is read, and the slots the front
// end numbers controllers by (the first free slot for each one plugged in).
#include "platform/win32/xinput_win32.h"
#include "platform/gamepad.h"
#include "platform/platform.h"
#include <cstdio>
#include <iterator>

namespace {
// Newest first: 1.4 comes with Windows 8 and later, 1.3 with the DirectX
// runtime, 9.1.0 with Vista and 7.
constexpr const char* kLibraries[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
// XInputGetStateEx (ordinal 100 of 1.3 and 1.4) also reports the guide button.
constexpr WORD kGuide = 0x0400;
constexpr uint32_t kScanEveryMs = 1000;

struct xpad {
    bool present = false;
    DWORD user = 0;          // XInput's user index
    uint32_t pressed = 0;    // buttons seen since the last read
    char name[32] = {};
};
xpad pads[kGamepadSlots];

HMODULE library = nullptr;
const char* library_name = "";
xinput_get_state library_get_state = nullptr;
xinput_get_state test_get_state = nullptr;
const char* const* test_names = nullptr;
int test_name_count = 0;
bool scanned = false;
uint32_t last_scan = 0;

xinput_get_state get_state() { return test_get_state != nullptr ? test_get_state : library_get_state; }

constexpr struct {
    WORD mask;
    int button;
} kButtons[] = {
    {XINPUT_GAMEPAD_A, PB_A}, {XINPUT_GAMEPAD_B, PB_B}, {XINPUT_GAMEPAD_X, PB_X}, {XINPUT_GAMEPAD_Y, PB_Y},
    {XINPUT_GAMEPAD_BACK, PB_BACK}, {kGuide, PB_GUIDE}, {XINPUT_GAMEPAD_START, PB_START},
    {XINPUT_GAMEPAD_LEFT_THUMB, PB_LEFT_STICK}, {XINPUT_GAMEPAD_RIGHT_THUMB, PB_RIGHT_STICK},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PB_LEFT_SHOULDER}, {XINPUT_GAMEPAD_RIGHT_SHOULDER, PB_RIGHT_SHOULDER},
    {XINPUT_GAMEPAD_DPAD_UP, PB_DPAD_UP}, {XINPUT_GAMEPAD_DPAD_DOWN, PB_DPAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, PB_DPAD_LEFT}, {XINPUT_GAMEPAD_DPAD_RIGHT, PB_DPAD_RIGHT},
};
// Half-way as SDL counts it: its axes run to 32767, its triggers from 0.
constexpr int kHalfway = 16384;
constexpr int kTriggerHalfway = 128;   // 128 * 65535 / 255 / 2 is SDL's first trigger value past 16384

// A controller's buttons now, or false when its index has none.
bool read(DWORD user, uint32_t* bits) {
    const xinput_get_state get = get_state();
    if (get == nullptr) return false;
    XINPUT_STATE state{};
    if (get(user, &state) != ERROR_SUCCESS) return false;
    *bits = xinput_pad_buttons(state.Gamepad);
    return true;
}

void post(plat_window* window, bool added, int slot) {
    if (window != nullptr) plat_post_message(window, PM_GAMEPAD, added ? 1 : 0, slot);
}

bool user_taken(DWORD user) {
    for (const xpad& p : pads)
        if (p.present && p.user == user) return true;
    return false;
}

void scan(plat_window* window) {
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        uint32_t bits = 0;
        if (user_taken(user) || !read(user, &bits)) continue;
        for (int n = 0; n < kGamepadSlots; ++n) {
            if (pads[n].present) continue;
            pads[n].present = true;
            pads[n].user = user;
            pads[n].pressed = bits;
            std::snprintf(pads[n].name, sizeof pads[n].name, "XInput controller %lu",
                          static_cast<unsigned long>(user + 1));
            post(window, true, n);
            break;
        }
    }
}
}  // namespace

uint32_t xinput_pad_buttons(const XINPUT_GAMEPAD& pad) {
    uint32_t bits = 0;
    for (const auto& b : kButtons)
        if ((pad.wButtons & b.mask) != 0) bits |= 1u << b.button;
    // SDL reports the stick's vertical axis upside down (up negative).
    const int x = pad.sThumbLX;
    const int y = -1 - pad.sThumbLY;
    if (x <= -kHalfway) bits |= 1u << PB_DPAD_LEFT;
    if (x >= kHalfway) bits |= 1u << PB_DPAD_RIGHT;
    if (y <= -kHalfway) bits |= 1u << PB_DPAD_UP;
    if (y >= kHalfway) bits |= 1u << PB_DPAD_DOWN;
    if (pad.bLeftTrigger >= kTriggerHalfway) bits |= 1u << PB_LEFT_TRIGGER;
    if (pad.bRightTrigger >= kTriggerHalfway) bits |= 1u << PB_RIGHT_TRIGGER;
    return bits;
}

void xinput_start() {
    if (library != nullptr) return;
    const char* const* names = test_names != nullptr ? test_names : kLibraries;
    const int count = test_names != nullptr ? test_name_count : static_cast<int>(std::size(kLibraries));
    for (int i = 0; i < count && library == nullptr; ++i) {
        library = LoadLibraryA(names[i]);
        if (library != nullptr) library_name = names[i];
    }
    if (library == nullptr) return;
    FARPROC get = GetProcAddress(library, MAKEINTRESOURCEA(100));
    if (get == nullptr) get = GetProcAddress(library, "XInputGetState");
    library_get_state = reinterpret_cast<xinput_get_state>(reinterpret_cast<void*>(get));
}

void xinput_stop() {
    for (xpad& p : pads) p = xpad{};
    scanned = false;
    library_get_state = nullptr;
    library_name = "";
    if (library != nullptr) FreeLibrary(library);
    library = nullptr;
}

void xinput_poll(plat_window* window, uint32_t now_ms) {
    if (get_state() == nullptr) return;
    for (int n = 0; n < kGamepadSlots; ++n) {
        if (!pads[n].present) continue;
        uint32_t bits = 0;
        if (read(pads[n].user, &bits)) {
            pads[n].pressed |= bits;
        } else {
            pads[n] = xpad{};
            post(window, false, n);
        }
    }
    if (!scanned || now_ms - last_scan >= kScanEveryMs) {
        scanned = true;
        last_scan = now_ms;
        scan(window);
    }
}

const char* xinput_library() { return library_name; }

void xinput_test_names(const char* const* names, int count) {
    test_names = names;
    test_name_count = count;
}

void xinput_test_source(xinput_get_state get_state) { test_get_state = get_state; }

bool plat_gamepad_present(int slot) { return slot >= 0 && slot < kGamepadSlots && pads[slot].present; }

uint32_t plat_gamepad_buttons(int slot) {
    if (!plat_gamepad_present(slot)) return 0;
    xpad& p = pads[slot];
    uint32_t bits = 0;
    read(p.user, &bits);   // a controller just lost is noticed by the next poll
    bits |= p.pressed;
    p.pressed = 0;
    return bits;
}

const char* plat_gamepad_name(int slot) { return plat_gamepad_present(slot) ? pads[slot].name : ""; }

void plat_headless_set_gamepad(int, bool, uint32_t) {}
