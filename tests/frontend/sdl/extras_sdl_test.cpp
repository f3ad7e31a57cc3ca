// SDL's own events in velmora's main loop, in a real window: the window
// losing and getting back the keyboard (pause on focus loss), and a file
// dropped on it (the cartridge replaced). The events are pushed into SDL's
// queue as the window system would post them. Run under Xvfb by gamepad.sh.
#include "cartridge/cartridge.h"
#include "frontend/frontend.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string cart(const char* name) { return std::string(VELMORA_BINARY_DIR) + "/carts/" + name + ".bin"; }

std::string header_name() {
    if (cartridge_image == nullptr || cartridge_size < 0x140) return "";
    std::string name(reinterpret_cast<const char*>(cartridge_image) + 0x120, 48);
    return name.substr(0, name.find_last_not_of(std::string(" \0", 2)) + 1);
}

std::vector<std::string> problems;
std::string dropped;
uint64_t frames_at_pause = 0;

void check(bool ok, const std::string& what) {
    if (!ok) problems.push_back(what);
}

void push_focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Window* w = SDL_GetKeyboardFocus();
    e.window.windowID = w != nullptr ? SDL_GetWindowID(w) : 0;
    check(SDL_PushEvent(&e) == 1, std::string("focus event not queued: ") + SDL_GetError());
}

void on_pass(uint64_t pass) {
    switch (pass) {
    case 10: push_focus(false); break;
    case 20:
        check(paused, "losing the keyboard did not pause the game");
        frames_at_pause = velmora_frames_run();
        push_focus(true);
        break;
    case 30: check(!paused, "getting the keyboard back did not resume the game"); break;
    case 40: {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(dropped.c_str());   // SDL's event owns the text; the backend frees it
        check(SDL_PushEvent(&e) == 1, std::string("drop event not queued: ") + SDL_GetError());
        break;
    }
    case 70: check(header_name() == "VELMORA CHEAT TARGET", "the dropped cartridge is not running: " + header_name()); break;
    default: break;
    }
}

TEST(SdlEvents, FocusLossPausesAndADroppedFileOpens) {
    if (!std::ifstream(cart("smoke")) || !std::ifstream(cart("cheat_colour"))) GTEST_SKIP() << "cartridges not built";
    dropped = cart("cheat_colour");
    settings = settings_defaults();
    settings.splash = false;
    settings.scale = 1;
    run_options options;
    options.frame_limit = 80;
    options.pass_hook = on_pass;
    ASSERT_EQ(velmora_main(cart("smoke").c_str(), options), 0);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    // Ten passes paused: the focus went at pass 10 and came back at 20.
    EXPECT_LE(frames_at_pause, 11u);
    EXPECT_EQ(velmora_frames_run(), 70u);
}

}  // namespace
