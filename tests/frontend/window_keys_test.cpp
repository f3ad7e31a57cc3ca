// The main window's key map onto pad 1, the polled letter keys, the
// Alt+Enter switch and closing.
#include "machine/machine.h"
#include "platform/gamepad.h"
#include "present/osd.h"
#include "window_fixture.h"
#include "video/vdp.h"
#include <cstring>

namespace {

// Member pointers indexed by button number, so entry i must be the pad_record field for button i;
// the tests use it to set the field a mapped_key names.
constexpr int32_t pad_record::*kFields[PAD_BUTTON_COUNT] = {
    &pad_record::up, &pad_record::down, &pad_record::left, &pad_record::right,
    &pad_record::a,  &pad_record::b,    &pad_record::c,    &pad_record::start,
    &pad_record::x,  &pad_record::y,    &pad_record::z,    &pad_record::mode,
};

// A key code, the pad it drives (0 or 1) and the button number it presses.
struct mapped_key {
    int key;
    int pad;
    int button;
};

// The default keys: pad 1 keeps the original keyboard, pad 2 the other letters.
const mapped_key kDefaultKeys[] = {
    {PK_UP, 0, PAD_UP},       {PK_KP8, 0, PAD_UP},       {PK_DOWN, 0, PAD_DOWN},   {PK_KP2, 0, PAD_DOWN},
    {PK_LEFT, 0, PAD_LEFT},   {PK_KP4, 0, PAD_LEFT},     {PK_RIGHT, 0, PAD_RIGHT}, {PK_KP6, 0, PAD_RIGHT},
    {PK_RETURN, 0, PAD_START}, {PK_A, 0, PAD_A},         {PK_S, 0, PAD_B},         {PK_D, 0, PAD_C},
    {PK_Q, 0, PAD_X},         {PK_W, 0, PAD_Y},          {PK_E, 0, PAD_Z},         {PK_RSHIFT, 0, PAD_MODE},
    {PK_T, 1, PAD_UP},        {PK_G, 1, PAD_DOWN},       {PK_F, 1, PAD_LEFT},      {PK_H, 1, PAD_RIGHT},
    {PK_J, 1, PAD_A},         {PK_K, 1, PAD_B},          {PK_L, 1, PAD_C},         {PK_SPACE, 1, PAD_START},
    {PK_U, 1, PAD_X},         {PK_I, 1, PAD_Y},          {PK_O, 1, PAD_Z},         {PK_M, 1, PAD_MODE},
};

// Byte-for-byte comparison, so any field set on either side makes the two records differ.
bool pads_equal(const pad_record& x, const pad_record& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// For every default key, a press sets exactly one field of one pad to 1, and the release brings
// both pads back to all zero.
TEST_F(WindowTest, KeyMessagesDriveOneButtonEach) {
    for (const mapped_key& k : kDefaultKeys) {
        SCOPED_TRACE(k.key);
        pad_record expected[2] = {};
        send(PM_KEYDOWN, k.key);
        // expected is rebuilt on each pass, so only this key's field is set in it.
        expected[k.pad].*kFields[k.button] = 1;
        EXPECT_TRUE(pads_equal(pad_state[0], expected[0]));
        EXPECT_TRUE(pads_equal(pad_state[1], expected[1]));
        send(PM_KEYUP, k.key);
        EXPECT_TRUE(pads_equal(pad_state[0], pad_record{}));
        EXPECT_TRUE(pads_equal(pad_state[1], pad_record{}));
    }
}

// Bindings are taken from the global settings, so a change made after the window exists counts on
// the next key: J, pad 2's default A, stops working once A is bound only to Z.
TEST_F(WindowTest, KeysComeFromTheSettings) {
    settings.pads[1].keys[PAD_A][0] = PK_Z;
    settings.pads[1].keys[PAD_A][1] = PK_NONE;
    send(PM_KEYDOWN, PK_J);
    EXPECT_EQ(pad_state[1].a, 0);
    send(PM_KEYDOWN, PK_Z);
    EXPECT_EQ(pad_state[1].a, 1);
    send(PM_KEYUP, PK_Z);
    EXPECT_EQ(pad_state[1].a, 0);
}

TEST_F(WindowTest, OtherKeyMessagesLeaveThePadsAlone) {
    // Player's keys, a digit and an arbitrary code: none of them is bound to a pad.
    const int others[] = {PK_F1, PK_ESCAPE, PK_PLUS, PK_P, PK_F12, PK_TAB, PK_F9, PK_5, 0x1234};
    for (int key : others) send(PM_KEYDOWN, key);
    EXPECT_TRUE(pads_equal(pad_state[0], pad_record{}));
    EXPECT_TRUE(pads_equal(pad_state[1], pad_record{}));
}

TEST_F(WindowTest, OnlyTheLow16BitsAreTheKeyCode) {
    // The bits above the low 16 are ignored, so 0x7FFF0000 | PK_UP still presses Up.
    send(PM_KEYDOWN, 0x7FFF0000 | PK_UP);
    EXPECT_EQ(pad_state[0].up, 1);
}

// A field is not counted per key: releasing either key clears it while the other is still down,
// and the held key's next repeat sets it again.
TEST_F(WindowTest, BothKeysOfAFieldShareIt) {
    send(PM_KEYDOWN, PK_LEFT);
    send(PM_KEYDOWN, PK_KP4);
    send(PM_KEYUP, PK_KP4);
    EXPECT_EQ(pad_state[0].left, 0);   // although the arrow is still held
    send(PM_KEYDOWN, PK_LEFT);         // the held key's repeat sets it again
    EXPECT_EQ(pad_state[0].left, 1);
}

// The player's keys act once per press; auto-repeat (bit 30) does nothing.
TEST_F(WindowTest, PlayerKeysActOncePerPress) {
    // Bit 30 of lparam marks an auto-repeat.
    constexpr intptr_t kRepeat = intptr_t{1} << 30;
    frame_skip = 0;
    // Traced: the first press takes frame_skip from 0 to 2, both repeats change nothing, and after
    // a release keypad plus gives 3. Four minus presses from 3 reach 0 and stay there.
    send(PM_KEYDOWN, PK_PLUS);
    send(PM_KEYDOWN, PK_PLUS, kRepeat);
    send(PM_KEYDOWN, PK_PLUS, kRepeat);
    EXPECT_EQ(frame_skip, 2);   // 1 would show every frame, as 0 does
    send(PM_KEYUP, PK_PLUS);
    send(PM_KEYDOWN, PK_KP_PLUS);
    EXPECT_EQ(frame_skip, 3);
    for (int i = 0; i < 4; ++i) send(PM_KEYDOWN, i % 2 ? PK_KP_MINUS : PK_MINUS);
    EXPECT_EQ(frame_skip, 0);   // never below 0

    // F1 sets whole-frame rendering and F2 clears it.
    whole_frame_render = 0;
    send(PM_KEYDOWN, PK_F1);
    EXPECT_EQ(whole_frame_render, 1);
    send(PM_KEYDOWN, PK_F2);
    EXPECT_EQ(whole_frame_render, 0);

    // P toggles pause on each fresh press: a repeat while it is held leaves the game paused, and a
    // release followed by a new press unpauses it.
    send(PM_KEYDOWN, PK_P);
    EXPECT_TRUE(paused);
    send(PM_KEYDOWN, PK_P, kRepeat);
    EXPECT_TRUE(paused);
    send(PM_KEYUP, PK_P);
    send(PM_KEYDOWN, PK_P);
    EXPECT_FALSE(paused);

    // F12 and F9 raise one-shot requests, Tab holds fast-forward until it is released, and Escape
    // raises quit_key.
    send(PM_KEYDOWN, PK_F12);
    EXPECT_TRUE(reset_request);
    send(PM_KEYDOWN, PK_F9);
    EXPECT_TRUE(screenshot_request);
    send(PM_KEYDOWN, PK_TAB);
    EXPECT_TRUE(fast_forward);
    send(PM_SYSKEYUP, PK_TAB);   // released with Alt held
    EXPECT_FALSE(fast_forward);
    send(PM_KEYDOWN, PK_ESCAPE);
    EXPECT_TRUE(quit_key);
}

// Keys that no pad and no player's key takes choose the save slot.
TEST_F(WindowTest, UnusedKeysGoToTheSaveKeys) {
    // Digit 3 is bound to no pad and is no player's key, so it reaches the save keys, which show
    // "Slot 3" on the on-screen display.
    send(PM_KEYDOWN, PK_3);
    send(PM_KEYUP, PK_3);
    const char* shown = osd_current(plat_millis());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown, "Slot 3");
    // The display is hidden first, so the null check below shows that F12 put nothing on it.
    osd_hide();
    send(PM_KEYDOWN, PK_F12);   // a player's key goes no further
    EXPECT_TRUE(reset_request);
    EXPECT_EQ(osd_current(plat_millis()), nullptr);
}

TEST_F(WindowTest, ControllersPlayPadOneAndPadTwo) {
    // The default controller bindings apply: pad 1's X is A, D-pad up is Up and Back is Mode; pad
    // 2's Start is Start and the right shoulder is Z.
    plat_headless_set_gamepad(0, true, 1u << PB_X | 1u << PB_DPAD_UP | 1u << PB_BACK);
    plat_headless_set_gamepad(1, true, 1u << PB_START | 1u << PB_RIGHT_SHOULDER);
    input_sample();
    pad_record one{}, two{};
    one.a = one.up = one.mode = 1;
    two.start = two.z = 1;
    EXPECT_TRUE(pads_equal(pad_state[0], one));
    EXPECT_TRUE(pads_equal(pad_state[1], two));
    // The keyboard holds a button the controller lets go of.
    send(PM_KEYDOWN, PK_A);
    plat_headless_set_gamepad(0, true, 0);
    plat_headless_set_gamepad(1, false, 0);   // unplugged
    input_sample();
    pad_record keys{};
    keys.a = 1;
    // After the next sample, pad 1 holds only the keyboard's A, and the unplugged pad 2 is all
    // released.
    EXPECT_TRUE(pads_equal(pad_state[0], keys));
    EXPECT_TRUE(pads_equal(pad_state[1], pad_record{}));
    // clear_input does not reset the headless controllers, so pad 1's is unplugged here for the
    // tests that follow.
    plat_headless_set_gamepad(0, false, 0);
}

// Plain Enter is Start. With Alt (system key messages), Enter never presses Start, and the switch
// to full screen waits for the release.
TEST_F(WindowTest, EnterIsStartButAltEnterSwitchesOnRelease) {
    send(PM_KEYDOWN, PK_RETURN);
    EXPECT_EQ(pad_state[0].start, 1);
    send(PM_KEYUP, PK_RETURN);
    EXPECT_EQ(pad_state[0].start, 0);

    send(PM_SYSKEYDOWN, PK_RETURN);
    EXPECT_EQ(full_screen, 0);
    EXPECT_EQ(pad_state[0].start, 0);
    send(PM_SYSKEYUP, PK_RETURN);
    EXPECT_EQ(full_screen, 1);
    EXPECT_EQ(pad_state[0].start, 0);
    ASSERT_NE(main_window, nullptr);
    EXPECT_TRUE(plat_window_is_full_screen(main_window));
    // In full screen the window takes the headless screen's whole size.
    int w = 0, h = 0, sw = 0, sh = 0;
    plat_window_size(main_window, &w, &h);
    plat_screen_size(&sw, &sh);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
}

// A second switch leaves full screen and restores the window's earlier size and its title.
TEST_F(WindowTest, TwoSwitchesReturnToTheWindowsSize) {
    int w0 = 0, h0 = 0;
    plat_window_size(main_window, &w0, &h0);
    send(PM_SYSKEYUP, PK_RETURN);
    send(PM_SYSKEYUP, PK_RETURN);
    EXPECT_EQ(full_screen, 0);
    ASSERT_NE(main_window, nullptr);
    EXPECT_FALSE(plat_window_is_full_screen(main_window));
    int w = 0, h = 0;
    plat_window_size(main_window, &w, &h);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
    EXPECT_STREQ(plat_window_title(main_window), "Velmora");
}

// Alt+Enter switches when Enter is released, whichever key goes first.
TEST_F(WindowTest, AltEnterSwitchesWhenAltIsReleasedFirst) {
    send(PM_SYSKEYDOWN, PK_RETURN);
    EXPECT_EQ(full_screen, 0);
    send(PM_KEYUP, PK_RETURN);   // Alt went up before Enter
    EXPECT_EQ(full_screen, 1);
    EXPECT_EQ(pad_state[0].start, 0);
    send(PM_KEYDOWN, PK_RETURN);   // a plain Enter afterwards is Start again, no switch
    send(PM_KEYUP, PK_RETURN);
    EXPECT_EQ(full_screen, 1);
}

// The window is a whole multiple of the picture's area: 320 x 224, 320 x 240
// at 4:3 or on a 50 Hz console; scale 0 picks what the screen has room for,
// and a scale larger than that is reduced to the largest that fits (room
// left for panels and the frame: 90 % of the width, 85 % of the height).
TEST_F(WindowTest, TheWindowIsAWholeMultipleOfThePicture) {
    // Each case gives the settings' scale and aspect, the console's 50 Hz flag, the screen's size
    // and the window size expected.
    struct size_case {
        int scale;
        bool tv;
        bool pal;
        int screen_w, screen_h;
        int w, h;
    };
    // Traced: 85% of 1080 is 918, so scale 5 (1600 x 1120) drops to 4, which is 1280 x 896. At 50
    // Hz scale 8 drops to 3, which is 960 x 720. On 640 x 480 only scale 1 fits inside 576 x 408.
    const size_case cases[] = {
        {1, false, false, 1920, 1080, 320, 224},  {2, false, false, 1920, 1080, 640, 448},
        {3, false, false, 1920, 1080, 960, 672},  {2, true, false, 1920, 1080, 640, 480},
        {2, false, true, 1920, 1080, 640, 480},   {0, false, false, 640, 480, 320, 224},
        {5, false, false, 1920, 1080, 1280, 896}, {8, false, true, 1920, 1080, 960, 720},
        {2, false, false, 640, 480, 320, 224},    {8, false, false, 100, 100, 320, 224},   // never below 1
    };
    // machine is global, so its model is saved here and restored after the cases.
    const console_model saved = machine.model;
    for (const size_case& c : cases) {
        // The label packs scale, tv and pal as digits: "801 on 1920" is scale 8 at 50 Hz on a
        // 1920-wide screen.
        SCOPED_TRACE(std::to_string(c.scale * 100 + c.tv * 10 + c.pal) + " on " + std::to_string(c.screen_w));
        plat_headless_set_screen_size(c.screen_w, c.screen_h);
        settings.scale = c.scale;
        settings.tv_aspect = c.tv;
        machine.model = console_model{0, static_cast<uint8_t>(c.pal)};
        // The size is chosen when the window is made, so each case destroys it and makes it again.
        plat_window_destroy(main_window);
        ASSERT_EQ(main_window_create(), 1);
        int w = 0, h = 0;
        plat_window_size(main_window, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // Puts the screen back to 640 x 480 for the tests that follow.
    plat_headless_set_screen_size(640, 480);
    machine.model = saved;
}

// Alt with an arrow neither switches the screen nor presses the pad, and the window is not
// replaced.
TEST_F(WindowTest, OtherSystemKeysDoNothing) {
    plat_window* before = main_window;
    send(PM_SYSKEYUP, PK_LEFT);
    send(PM_SYSKEYDOWN, PK_LEFT);
    EXPECT_EQ(main_window, before);
    EXPECT_EQ(full_screen, 0);
    EXPECT_EQ(pad_state[0].left, 0);
}

// A release that arrives as a system key, because Alt went down during the hold, still releases
// the pad button.
TEST_F(WindowTest, AKeyReleasedWithAltHeldIsReleased) {
    send(PM_KEYDOWN, PK_RIGHT);
    send(PM_SYSKEYUP, PK_RIGHT);
    EXPECT_EQ(pad_state[0].right, 0);
}

// Closing posts one quit with code 0; paint and size messages post none.
TEST_F(WindowTest, CloseEndsTheProgramWithCodeZero) {
    EXPECT_EQ(send(PM_CLOSE), std::vector<int>{0});
    EXPECT_TRUE(send(PM_PAINT).empty());
    EXPECT_TRUE(send(PM_SIZE).empty());
}

// The 32 x 32 icon is set when the window is made and is still there after the switch to full
// screen.
TEST_F(WindowTest, MainWindowCarriesTheIcon) {
    const plat_picture* icon = plat_headless_window_icon(main_window);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    send(PM_SYSKEYUP, PK_RETURN);
    EXPECT_NE(plat_headless_window_icon(main_window), nullptr);
}

}  // namespace
