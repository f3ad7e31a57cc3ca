// Controllers through SDL's game-controller interface, with SDL's virtual
// joysticks (no device needed), in a real window: the pad echo cartridge
// runs in velmora's main loop while controllers are plugged in, pressed and
// unplugged, and what the cartridge read from pad 1 is looked at. Run under
// Xvfb by gamepad.sh.
#include "frontend/frontend.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "platform/gamepad.h"
#include "platform/platform.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The virtual controller's buttons in SDL's game-controller order, and its axes.
constexpr int kButtons = 15;
constexpr int kAxes = 6;

SDL_Joystick* attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, 0);
    if (index < 0) return nullptr;
    if (!SDL_IsGameController(index)) {
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const std::string mapping = std::string(guid) +
            ",Velmora test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
            "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,"
            "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        SDL_GameControllerAddMapping(mapping.c_str());
    }
    return SDL_JoystickOpen(index);
}

void detach(SDL_Joystick* j) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

// What the pad echo cartridge read, by pass: (TH high, TH low).
struct seen {
    uint8_t high, low;
};
std::vector<seen> reads;
std::vector<std::string> problems;
SDL_Joystick* first = nullptr;
SDL_Joystick* second = nullptr;

void check(bool ok, const std::string& what) {
    if (!ok) problems.push_back(what);
}

// The script of the run, one step per pass.
void on_pass(uint64_t pass) {
    if (pass > 0) reads.push_back(seen{cpu68k_ram[0], cpu68k_ram[1]});
    switch (pass) {
    case 5:
        first = attach();
        check(first != nullptr, std::string("no virtual joystick: ") + SDL_GetError());
        break;
    case 20:
        check(plat_gamepad_present(0), "the first controller is not in slot 0");
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_X, 1);   // A on pad 1
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
        break;
    case 30:
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_X, 0);
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_START, 1);
        SDL_JoystickSetVirtualAxis(first, 1, -32768);   // left stick up
        break;
    case 40:
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_START, 0);
        SDL_JoystickSetVirtualAxis(first, 1, 0);
        second = attach();
        break;
    case 55:
        check(plat_gamepad_present(1), "the second controller is not in slot 1");
        // The second controller plays pad 2, not pad 1.
        SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, 1);
        break;
    case 65:
        check(pad_state[1].c == 1, "pad 2's C is not held by the second controller's b");
        SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, 0);
        detach(first);
        first = nullptr;
        break;
    case 75:
        check(!plat_gamepad_present(0) && plat_gamepad_present(1), "unplugging left the wrong slots");
        first = attach();   // plugged in again: the free slot 0
        break;
    case 85:
        // Pressed and released before the frame: the frame still sees it.
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_X, 1);
        SDL_PumpEvents();
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_X, 0);
        SDL_PumpEvents();
        break;
    case 90:
        check(plat_gamepad_present(0), "the controller plugged in again is not in slot 0");
        SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);   // B on pad 1
        break;
    case 99:
        detach(first);
        detach(second);
        break;
    default:
        break;
    }
}

TEST(Gamepad, VirtualControllersPlayThePadsInARealWindow) {
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/pad_echo.bin";
    if (!std::ifstream(cart)) GTEST_SKIP() << "cartridge not built: " << cart;
    settings = settings_defaults();
    settings.splash = false;
    settings.scale = 1;
    run_options options;
    options.frame_limit = 100;
    options.pass_hook = on_pass;
    ASSERT_EQ(velmora_main(cart.c_str(), options), 0);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    ASSERT_EQ(reads.size(), 99u);
    // Reads after each change has had a few passes to arrive (hot-plug, then the press).
    auto at = [](int pass) { return reads[pass - 1]; };
    EXPECT_EQ(at(18).high, 0x7F);   // plugged in, nothing pressed
    EXPECT_EQ(at(18).low, 0x33);
    EXPECT_EQ(at(28).high, 0x77);   // Right (the d-pad)
    EXPECT_EQ(at(28).low, 0x23);    // A (the left face button)
    EXPECT_EQ(at(38).high, 0x7E);   // Up (the left stick)
    EXPECT_EQ(at(38).low, 0x12);    // Start, Up
    EXPECT_EQ(at(62).high, 0x7F);   // the second controller's press is pad 2's
    EXPECT_EQ(at(62).low, 0x33);
    EXPECT_EQ(at(86).low, 0x23);    // the tap of A, shorter than a frame
    EXPECT_EQ(at(87).low, 0x33);
    EXPECT_EQ(at(98).high, 0x6F);   // B (the bottom face button) on the controller plugged in again
}

}  // namespace
