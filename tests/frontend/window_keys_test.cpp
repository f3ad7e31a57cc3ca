// The main window's key map onto pad 1, the polled letter keys, the
// Alt+Enter switch and closing.
#include "machine/machine.h"
#include "window_fixture.h"
#include <cstring>

namespace {

struct mapped_key {
    int key;
    int32_t pad_record::*field;
};

const mapped_key kMessageKeys[] = {
    {PK_UP, &pad_record::up},       {PK_KP8, &pad_record::up},     {PK_DOWN, &pad_record::down},
    {PK_KP2, &pad_record::down},    {PK_LEFT, &pad_record::left},  {PK_KP4, &pad_record::left},
    {PK_RIGHT, &pad_record::right}, {PK_KP6, &pad_record::right},  {PK_RETURN, &pad_record::start},
};

bool pads_equal(const pad_record& x, const pad_record& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST_F(WindowTest, KeyMessagesDriveOneFieldEach) {
    for (const mapped_key& k : kMessageKeys) {
        SCOPED_TRACE(k.key);
        pad_record expected{};
        send(PM_KEYDOWN, k.key);
        expected.*k.field = 1;
        EXPECT_TRUE(pads_equal(pad_state[0], expected));
        send(PM_KEYUP, k.key);
        EXPECT_TRUE(pads_equal(pad_state[0], pad_record{}));
    }
    EXPECT_TRUE(pads_equal(pad_state[1], pad_record{}));   // pad 2 never receives input
}

TEST_F(WindowTest, OtherKeyMessagesAreIgnored) {
    const int others[] = {PK_A, PK_S, PK_D, PK_F1, PK_ESCAPE, PK_PLUS, 0x1234};
    for (int key : others) send(PM_KEYDOWN, key);
    EXPECT_TRUE(pads_equal(pad_state[0], pad_record{}));
}

TEST_F(WindowTest, OnlyTheLow16BitsAreTheKeyCode) {
    send(PM_KEYDOWN, 0x7FFF0000 | PK_UP);
    EXPECT_EQ(pad_state[0].up, 1);
}

TEST_F(WindowTest, BothKeysOfAFieldShareIt) {
    send(PM_KEYDOWN, PK_LEFT);
    send(PM_KEYDOWN, PK_KP4);
    send(PM_KEYUP, PK_KP4);
    EXPECT_EQ(pad_state[0].left, 0);   // although the arrow is still held
    send(PM_KEYDOWN, PK_LEFT);         // the held key's repeat sets it again
    EXPECT_EQ(pad_state[0].left, 1);
}

TEST_F(WindowTest, PolledButtonsFollowTheKeyState) {
    struct polled {
        bool a, s, d;
    };
    const polled cases[] = {{true, false, false}, {false, true, false}, {false, false, true},
                            {true, true, true}, {false, false, false}};
    for (const polled& c : cases) {
        plat_headless_set_key(PK_A, c.a);
        plat_headless_set_key(PK_S, c.s);
        plat_headless_set_key(PK_D, c.d);
        pad_buttons_sample();
        EXPECT_EQ(pad_state[0].a, c.a);
        EXPECT_EQ(pad_state[0].b, c.s);
        EXPECT_EQ(pad_state[0].c, c.d);
    }
    plat_headless_set_key(PK_UP, true);   // directions are message-driven only
    pad_buttons_sample();
    EXPECT_EQ(pad_state[0].up, 0);
}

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
    int w = 0, h = 0, sw = 0, sh = 0;
    plat_window_size(main_window, &w, &h);
    plat_screen_size(&sw, &sh);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
}

TEST_F(WindowTest, TwoSwitchesReturnToTheSmallWindow) {
    send(PM_SYSKEYUP, PK_RETURN);
    send(PM_SYSKEYUP, PK_RETURN);
    EXPECT_EQ(full_screen, 0);
    ASSERT_NE(main_window, nullptr);
    EXPECT_FALSE(plat_window_is_full_screen(main_window));
    int w = 0, h = 0;
    plat_window_size(main_window, &w, &h);
    EXPECT_EQ(w, 328);
    EXPECT_EQ(h, 267);
    EXPECT_STREQ(plat_window_title(main_window), "Velmora");
}

TEST_F(WindowTest, OtherSystemKeysDoNothing) {
    plat_window* before = main_window;
    send(PM_SYSKEYUP, PK_LEFT);
    send(PM_SYSKEYDOWN, PK_LEFT);
    EXPECT_EQ(main_window, before);
    EXPECT_EQ(full_screen, 0);
    EXPECT_EQ(pad_state[0].left, 0);
}

TEST_F(WindowTest, CloseEndsTheProgramWithCodeZero) {
    EXPECT_EQ(send(PM_CLOSE), std::vector<int>{0});
    EXPECT_TRUE(send(PM_PAINT).empty());
    EXPECT_TRUE(send(PM_SIZE).empty());
}

TEST_F(WindowTest, MainWindowCarriesTheIcon) {
    const plat_picture* icon = plat_headless_window_icon(main_window);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    send(PM_SYSKEYUP, PK_RETURN);
    EXPECT_NE(plat_headless_window_icon(main_window), nullptr);
}

}  // namespace
