// The Win32 backend under Wine (or Windows): thread queues on thread
// messages, the main window's messages as the front end sees them, both
// display paths (DirectDraw and the GDI fallback), the audio stream and the
// tone devices with and without a sound device, and PNG files.
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/png_io.h"
#include "platform/thread_queue.h"
#include "platform/tone_devices.h"
#include "present/tone.h"
#include "platform/win32/win32.h"
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// ---- threads ----

struct recorder {
    std::vector<plat_thread_msg> got;
    bool ended_by_quit = false;
};

void record_until_quit(void* arg) {
    auto* r = static_cast<recorder*>(arg);
    plat_thread_msg m;
    while (plat_thread_get_message(&m)) r->got.push_back(m);
    r->ended_by_quit = true;
    // A wait after the quit still reports the end.
    r->ended_by_quit = r->ended_by_quit && !plat_thread_get_message(&m);
}

TEST(Win32Thread, MessagesArriveInOrderAndQuitComesAfterThem) {
    recorder r;
    // Taken before the thread is made, so the check after the join shows the join removed exactly
    // this thread from the live count.
    const int before = plat_thread_live_count();
    plat_thread* t = plat_thread_create(record_until_quit, &r);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(plat_thread_set_time_critical(t));
    // The ids cycle through three values: for i = 4, 957 + (4 % 3) * 3141 = 4098, with wparam 4
    // and lparam -4, so a negative lparam must survive the queue.
    for (uint32_t i = 0; i < 200; ++i) ASSERT_TRUE(plat_thread_post(t, 957 + (i % 3) * 3141, i, -static_cast<intptr_t>(i)));
    plat_thread_post_quit(t);
    // 4098 is also one of the cycled ids, so only the exact count of 200 shows this late post was
    // never delivered.
    EXPECT_TRUE(plat_thread_post(t, 4098, 1, 2));   // after the quit: queued, never taken
    plat_thread_join(t);
    EXPECT_EQ(plat_thread_live_count(), before);
    ASSERT_EQ(r.got.size(), 200u);
    for (uint32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(r.got[i].message, 957 + (i % 3) * 3141);
        EXPECT_EQ(r.got[i].wparam, i);
        EXPECT_EQ(r.got[i].lparam, -static_cast<intptr_t>(i));
    }
    EXPECT_TRUE(r.ended_by_quit);
}

struct gate {
    HANDLE release;
    int taken = 0;
};

// Blocks on the event before taking anything, so every post stays queued until the test releases
// it.
void take_after_gate(void* arg) {
    auto* g = static_cast<gate*>(arg);
    WaitForSingleObject(g->release, INFINITE);
    plat_thread_msg m;
    while (plat_thread_get_message(&m)) g->taken += 1;
}

TEST(Win32Thread, WaitIdleWaitsUntilEveryPostedMessageIsTaken) {
    // Manual-reset event, initially unsignalled, so the thread keeps waiting until SetEvent.
    gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    plat_thread* t = plat_thread_create(take_after_gate, &g);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(plat_thread_post(t, 5000, 0, 0));
    // Fails after 50 ms because the thread has not taken any of the five messages yet.
    EXPECT_FALSE(plat_thread_wait_idle(t, 50));   // the thread has not taken them
    SetEvent(g.release);
    // Idle means all five were taken; the thread is still alive and blocked in the next wait,
    // which the has_ended check confirms.
    EXPECT_TRUE(plat_thread_wait_idle(t, 10000));
    EXPECT_EQ(g.taken, 5);
    EXPECT_FALSE(plat_thread_has_ended(t));
    plat_thread_post_quit(t);
    plat_thread_join(t);
    CloseHandle(g.release);
}

// Returns at once so the thread ends before any message is posted.
void return_at_once(void*) {}

TEST(Win32Thread, AnEndedThreadRefusesPostsAndCountsAsIdle) {
    plat_thread* t = plat_thread_create(return_at_once, nullptr);
    ASSERT_NE(t, nullptr);
    // An ended thread counts as idle at once; a post to it returns false.
    EXPECT_TRUE(plat_thread_wait_idle(t, 10000));
    EXPECT_TRUE(plat_thread_has_ended(t));
    EXPECT_FALSE(plat_thread_post(t, 957, 0, 0));
    plat_thread_join(t);
    plat_thread_msg m;
    // The calling thread was not made by plat_thread_create, so there is no queue to wait on.
    EXPECT_FALSE(plat_thread_get_message(&m));   // not a thread made here
    EXPECT_FALSE(plat_thread_post(nullptr, 957, 0, 0));
    EXPECT_EQ(plat_thread_create(nullptr, nullptr), nullptr);
}

// ---- windows and messages ----

struct seen_message {
    int type;
    uintptr_t wparam;
    intptr_t lparam;
};
// Global because the window procedure is a plain function; SetUp clears it after the creation
// messages are pumped.
std::vector<seen_message> seen;

// Records only key, close and paint messages; everything else goes to the default procedure
// unrecorded.
long recording_proc(plat_window* w, int msg, uintptr_t wparam, intptr_t lparam) {
    if (msg == PM_KEYDOWN || msg == PM_KEYUP || msg == PM_SYSKEYDOWN || msg == PM_SYSKEYUP || msg == PM_CLOSE ||
        msg == PM_PAINT)
        seen.push_back(seen_message{msg, wparam, lparam});
    // Skipping default processing here is what keeps the window alive, which the closing test
    // checks with IsWindow.
    if (msg == PM_CLOSE) return 0;   // a close is the front end's to act on
    return plat_default_window_proc(w, msg, wparam, lparam);
}

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override {
        // plat_init must succeed before a window can be made; TearDown undoes it with
        // plat_shutdown after the window is gone.
        ASSERT_EQ(plat_init(), 0);
        window = plat_window_create("Velmora", 328, 267, false, recording_proc);
        ASSERT_NE(window, nullptr) << "no window (is there a display?)";
        // Pumped and then cleared, so paints and other messages from creation are not counted by
        // the tests.
        pump();
        seen.clear();
    }
    void TearDown() override {
        plat_window_destroy(window);
        plat_msg m;
        // Drains anything still queued so no message outlives the window into the next test's
        // plat_init.
        while (plat_peek_message(&m)) {}
        plat_shutdown();
    }
    // Dispatches everything queued; true when a quit was among it (its code in *code).
    bool pump(int* code = nullptr) {
        plat_msg m;
        bool quit = false;
        while (plat_peek_message(&m)) {
            if (m.type == PM_QUIT) {
                quit = true;
                if (code) *code = static_cast<int>(m.wparam);
                // The quit is not dispatched, but the loop goes on, so messages queued behind it
                // still reach the procedure.
                continue;
            }
            // Translated before dispatch, as a front-end loop would do.
            plat_translate_message(&m);
            plat_dispatch_message(&m);
        }
        return quit;
    }
    plat_window* window = nullptr;
};

TEST_F(Win32Window, HasTheOuterSizeAskedForAndTakesTitles) {
    int w = 0, h = 0;
    // Reports the outer size, frame included, which must equal the 328 by 267 passed to
    // plat_window_create.
    plat_window_size(window, &w, &h);
    EXPECT_EQ(w, 328);
    EXPECT_EQ(h, 267);
    EXPECT_FALSE(plat_window_is_full_screen(window));
    plat_window_set_title(window, "Velmora .13b - 59 FPS");
    char text[64] = {};
    GetWindowTextA(win32_hwnd(window), text, sizeof text);
    EXPECT_STREQ(text, "Velmora .13b - 59 FPS");
    EXPECT_STREQ(plat_window_title(window), "Velmora .13b - 59 FPS");
    EXPECT_STREQ(plat_backend_name(), "win32");
}

// Each native key message must arrive with the front end's message type and key code; VK_PAUSE has
// no key of its own and still arrives, as PK_NONE.
TEST_F(Win32Window, NativeKeyMessagesArriveAsTheFrontEndsKeys) {
    struct key_case {
        UINT msg;
        WPARAM vk;
        int type;
        int key;
    };
    const key_case cases[] = {
        {WM_KEYDOWN, VK_LEFT, PM_KEYDOWN, PK_LEFT},        {WM_KEYUP, VK_NUMPAD4, PM_KEYUP, PK_KP4},
        {WM_KEYDOWN, VK_RETURN, PM_KEYDOWN, PK_RETURN},    {WM_SYSKEYUP, VK_RETURN, PM_SYSKEYUP, PK_RETURN},
        {WM_KEYDOWN, VK_OEM_PLUS, PM_KEYDOWN, PK_PLUS},    {WM_KEYDOWN, VK_SUBTRACT, PM_KEYDOWN, PK_KP_MINUS},
        {WM_KEYDOWN, 'S', PM_KEYDOWN, PK_S},               {WM_KEYDOWN, VK_F2, PM_KEYDOWN, PK_F2},
        {WM_KEYDOWN, 'Q', PM_KEYDOWN, PK_Q},               {WM_KEYDOWN, VK_F11, PM_KEYDOWN, PK_F11},
        {WM_KEYDOWN, VK_PAUSE, PM_KEYDOWN, PK_NONE},
    };
    // Posted straight to the native handle, so the backend's translation from virtual keys is what
    // gets tested; lparam 0x00010001 must pass through unchanged.
    for (const key_case& c : cases) PostMessageA(win32_hwnd(window), c.msg, c.vk, 0x00010001);
    EXPECT_FALSE(pump());
    std::vector<seen_message> keys;
    // Paints may come at any point, so they are left out before comparing the keys one by one.
    for (const seen_message& m : seen)
        if (m.type != PM_PAINT) keys.push_back(m);
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].type, cases[i].type) << i;
        EXPECT_EQ(keys[i].wparam, static_cast<uintptr_t>(cases[i].key)) << i;
        EXPECT_EQ(keys[i].lparam, 0x00010001) << i;
    }
}

TEST_F(Win32Window, PostedMessagesKeepTheirOrderAndTheQuitComesLast) {
    plat_post_message(window, PM_KEYDOWN, PK_UP, 7);
    plat_post_quit(3);
    plat_post_message(window, PM_KEYUP, PK_UP, 8);
    int code = -1;
    // The quit's code 3 comes back through wparam, and the key-up posted after the quit is still
    // delivered, giving two recorded messages.
    EXPECT_TRUE(pump(&code));
    EXPECT_EQ(code, 3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, PM_KEYDOWN);
    EXPECT_EQ(seen[0].lparam, 7);
    EXPECT_EQ(seen[1].type, PM_KEYUP);
}

TEST_F(Win32Window, ClosingAsksTheProcedureAndKeepsTheWindow) {
    // A system-menu close must reach the procedure as PM_CLOSE instead of destroying the window.
    PostMessageA(win32_hwnd(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    bool closed = false;
    for (const seen_message& m : seen) closed = closed || m.type == PM_CLOSE;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(IsWindow(win32_hwnd(window)));
}

TEST_F(Win32Window, KeysNotHeldReadUp) {
    // Covers every key from PK_ESCAPE up to but not including PK_COUNT, plus PK_NONE.
    for (int key = PK_ESCAPE; key < PK_COUNT; ++key) EXPECT_FALSE(plat_key_down(key)) << key;
    EXPECT_FALSE(plat_key_down(PK_NONE));
}

TEST_F(Win32Window, ClockAdvancesWithSleep) {
    uint32_t start = plat_millis();
    plat_sleep(30);
    uint32_t spent = plat_millis() - start;
    // The lower bound of 25 ms allows a few milliseconds of timer granularity under the 30 ms
    // asked for.
    EXPECT_GE(spent, 25u);
    EXPECT_LT(spent, 5000u);
}

TEST_F(Win32Window, SplashPopupShowsBitmap103AtItsOwnSizeAndThenTheGivenPicture) {
    plat_window* popup = plat_popup_create(64, 48, recording_proc);
    ASSERT_NE(popup, nullptr);
    HWND hwnd = win32_hwnd(popup);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The popup's outer rectangle is exactly the 64 by 48 asked for.
    EXPECT_EQ(r.right - r.left, 64);
    EXPECT_EQ(r.bottom - r.top, 48);
    plat_picture picture;
    picture.width = 8;
    picture.height = 4;
    // Palette indices: every pixel uses index 1 except pixel 0, which uses index 2.
    picture.pixels.assign(32, 1);
    picture.pixels[0] = 2;
    picture.palette[1] = 0x00FF8000;
    picture.palette[2] = 0x000000FF;
    plat_window_draw_picture(popup, picture);
    plat_window_set_icon(popup, picture);
    HDC dc = GetDC(hwnd);
    COLORREF corner = GetPixel(dc, 0, 0), inside = GetPixel(dc, 5, 2);
    ReleaseDC(hwnd, dc);
    // Palette entries read as 0x00RRGGBB: 0x000000FF shows as blue. Point (5, 2) is picture pixel
    // 2 * 8 + 5 = 21, index 1, so orange there means the picture is drawn unscaled from the
    // top-left corner.
    EXPECT_EQ(corner, RGB(0, 0, 255));
    EXPECT_EQ(inside, RGB(255, 128, 0));
    plat_window_destroy(popup);
}

// ---- display ----

class Win32Display : public Win32Window, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        // Clears the forced GDI path so later tests start on DirectDraw again.
        win32_display_force_gdi(false);
        Win32Window::TearDown();
    }
};

TEST_P(Win32Display, ShowsTheBackSurfaceStretchedIntoTheWindow) {
    // The parameter false runs the DirectDraw path; true forces GDI.
    const bool gdi = GetParam();
    win32_display_force_gdi(gdi);
    plat_display* d = nullptr;
    ASSERT_EQ(plat_display_create(&d), DISPLAY_OK);
    // The skip comes after create because create may fall back to GDI when DirectDraw is missing.
    if (!gdi && !win32_display_is_directdraw()) {
        GTEST_SKIP() << "DirectDraw is not available here";
    }
    // Set-up order: cooperative level, primary, a 320 by 240 back surface, then the clipper on the
    // window.
    ASSERT_EQ(plat_display_set_cooperative_level(d, window, false), DISPLAY_OK);
    ASSERT_EQ(plat_display_create_primary(d), DISPLAY_OK);
    ASSERT_EQ(plat_display_create_back(d, 320, 240), DISPLAY_OK);
    ASSERT_EQ(plat_display_create_clipper(d, window), DISPLAY_OK);
    int bits = 0;
    ASSERT_EQ(plat_display_primary_bits(d, &bits), DISPLAY_OK);
    uint32_t green = 0;
    ASSERT_EQ(plat_display_green_mask(d, &green), DISPLAY_OK);
    ASSERT_TRUE(bits == 16 || bits == 24 || bits == 32) << bits;
    if (gdi) {
        EXPECT_EQ(bits, 32);
    }

    uint8_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(plat_display_lock_back(d, &pixels, &pitch), DISPLAY_OK);
    ASSERT_NE(pixels, nullptr);
    // For 32 bits the pitch must be at least 320 * 4 = 1280 bytes; rows may be padded beyond that.
    ASSERT_GE(pitch, 320 * bits / 8);
    if (gdi) {
        uint8_t* again = nullptr;
        int again_pitch = 0;
        // The GDI path refuses a second lock while the first is held.
        EXPECT_EQ(plat_display_lock_back(d, &again, &again_pitch), DISPLAY_ERR_SURFACEBUSY);
    }
    // Left half green, right half red (full intensity in every format).
    const uint32_t red = bits == 16 ? (green == 0x3E0 ? 0x7C00u : 0xF800u) : 0xFF0000u;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint32_t c = x < 160 ? green : red;
            uint8_t* p = pixels + y * pitch + x * (bits / 8);
            // Each pixel is written low byte first, bits / 8 bytes of it.
            for (int b = 0; b < bits / 8; ++b) p[b] = static_cast<uint8_t>(c >> (8 * b));
        }
    ASSERT_EQ(plat_display_unlock_back(d), DISPLAY_OK);
    if (gdi) {
        EXPECT_EQ(plat_display_unlock_back(d), DISPLAY_ERR_NOTLOCKED);
    }
    // A width of 321, one more than the 320-pixel back surface, must be refused as an invalid
    // rectangle.
    EXPECT_EQ(plat_display_blit(d, 321, 224, 4, 22, 320, 240), DISPLAY_ERR_INVALIDRECT);
    const uint32_t shown = plat_display_frames_shown();
    ASSERT_EQ(plat_display_blit(d, 320, 224, 4, 22, 320, 240), DISPLAY_OK);
    // Only the successful blit adds one to the frames-shown count.
    EXPECT_EQ(plat_display_frames_shown(), shown + 1);

    // Wine's DirectDraw draws past GDI, so its blit cannot be read back
    // here; the real-window test looks at it on the X screen instead.
    if (!gdi && GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr) {
        plat_display_release(d);
        GTEST_SKIP() << "DirectDraw's picture cannot be read through GDI under Wine";
    }
    // The picture lands at (4, 22) from the window's outer corner.
    HWND hwnd = win32_hwnd(window);
    HDC dc = GetWindowDC(hwnd);
    // Window-DC coordinates count from the outer corner; x 44 and 284 fall in the green left and
    // red right halves at back-surface columns 40 and 280, both on row 100.
    COLORREF left = GetPixel(dc, 4 + 40, 22 + 100);
    COLORREF right = GetPixel(dc, 4 + 280, 22 + 100);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(left, RGB(0, 255, 0)) << std::hex << left;
    EXPECT_EQ(right, RGB(255, 0, 0)) << std::hex << right;
    plat_display_release(d);
}

// Names the instances Gdi and DirectDraw instead of numbers.
INSTANTIATE_TEST_SUITE_P(DirectDrawAndGdi, Win32Display, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gdi" : "DirectDraw"; });

// A display made ready for blits: DirectDraw (or GDI when gdi is set).
plat_display* ready_display(plat_window* window, bool gdi) {
    // The flag must be set before plat_display_create, which picks the backend; on any failed step
    // the display is released and null returned.
    win32_display_force_gdi(gdi);
    plat_display* d = nullptr;
    if (plat_display_create(&d) != DISPLAY_OK) return nullptr;
    if (plat_display_set_cooperative_level(d, window, false) != DISPLAY_OK ||
        plat_display_create_primary(d) != DISPLAY_OK || plat_display_create_back(d, 320, 240) != DISPLAY_OK ||
        plat_display_create_clipper(d, window) != DISPLAY_OK) {
        plat_display_release(d);
        return nullptr;
    }
    return d;
}

TEST_F(Win32Window, VsyncWaitsForTheVerticalBlankOnDirectDrawOnly) {
    plat_display* d = ready_display(window, false);
    ASSERT_NE(d, nullptr);
    if (!win32_display_is_directdraw()) {
        plat_display_release(d);
        GTEST_SKIP() << "DirectDraw is not available here";
    }
    auto blit = [&] { return plat_display_blit(d, 320, 224, 0, 0, 320, 224); };
    const uint32_t before = win32_display_vblank_waits();
    // With vsync on by default, one blit counts exactly one vertical-blank wait.
    ASSERT_EQ(blit(), DISPLAY_OK);   // vsync is on from the start
    const uint32_t waited = win32_display_vblank_waits();
    EXPECT_EQ(waited, before + 1) << "the driver refused to wait for the vertical blank";
    plat_display_set_vsync(d, false);
    ASSERT_EQ(blit(), DISPLAY_OK);
    EXPECT_EQ(win32_display_vblank_waits(), waited);
    plat_display_set_vsync(d, true);
    // Vsync is back on, yet an unpaced blit still adds no wait; only paced and vsync together
    // wait.
    plat_display_set_paced(false);   // running as fast as possible waits for nothing
    ASSERT_EQ(blit(), DISPLAY_OK);
    EXPECT_EQ(win32_display_vblank_waits(), waited);
    plat_display_set_paced(true);
    ASSERT_EQ(blit(), DISPLAY_OK);
    EXPECT_EQ(win32_display_vblank_waits(), waited + 1);
    plat_display_release(d);

    plat_display* g = ready_display(window, true);
    ASSERT_NE(g, nullptr);
    // The GDI display never waits, so the count stays at waited + 1 from the last DirectDraw blit.
    ASSERT_EQ(plat_display_blit(g, 320, 224, 0, 0, 320, 224), DISPLAY_OK);
    EXPECT_EQ(win32_display_vblank_waits(), waited + 1);
    plat_display_release(g);
    win32_display_force_gdi(false);
}

// ---- sound devices ----

bool have_wave_device() { return waveOutGetNumDevs() > 0; }

TEST_F(Win32Window, AudioStreamOpensOnADeviceAndStaysClosedWithoutOne) {
    const bool device = have_wave_device();
    const int rate = stream_open(window, stream_default_rate, stream_default_latency_ms);
    // 800 stereo frames, 1600 samples, all of value 100.
    std::vector<int16_t> frames(2 * 800, 100);
    if (!device || rate == 0) {
        // No device: start-up goes on silent.
        EXPECT_EQ(rate, 0);
        EXPECT_FALSE(stream_is_open());
        EXPECT_FALSE(stream_wanted());
        // With no stream, a write returns 1 and nothing is queued.
        EXPECT_EQ(stream_write(frames.data(), 800), 1);
        EXPECT_EQ(stream_queued(), 0);
        EXPECT_FALSE(stream_pace());
    } else {
        EXPECT_EQ(rate, stream_default_rate);
        ASSERT_TRUE(stream_is_open());
        EXPECT_EQ(stream_rate(), rate);
        const int before = stream_queued();
        // Before any write the queue holds at most the default latency's worth of frames at the
        // opened rate.
        EXPECT_LE(before, rate * stream_default_latency_ms / 1000);
        EXPECT_EQ(stream_write(frames.data(), 800), 0);
        EXPECT_GT(stream_queued(), before);
        // The queue is bounded: a writer far ahead of the device is refused.
        int refused = 0;
        // Twenty more writes of 800 frames outrun the device, so at least one returns 1.
        for (int i = 0; i < 20; ++i) refused += stream_write(frames.data(), 800);
        EXPECT_GT(refused, 0);
        // The queue never grows past twice the longest latency's worth of frames.
        EXPECT_LE(stream_queued(), 2 * rate * stream_longest_latency_ms / 1000);
        // A negative frame count is refused.
        EXPECT_EQ(stream_write(frames.data(), -1), 1);
    }
    stream_close();
    EXPECT_FALSE(stream_is_open());
    stream_close();   // twice is harmless
    // Opening with no window gives rate 0 and leaves the stream closed.
    EXPECT_EQ(stream_open(nullptr, stream_default_rate, stream_default_latency_ms), 0);
    EXPECT_FALSE(stream_is_open());
}

TEST(Win32Tone, WaveOutRefusesOtherFormatsAndBadHandles) {
    // Preset to a non-null value so the test can see a failed open clear it.
    plat_wave_out* dev = reinterpret_cast<plat_wave_out*>(1);
    const plat_wave_format stereo{2, 22050, 8, 44100, 2};
    // Two channels are refused as a bad format.
    EXPECT_EQ(plat_wave_open(&dev, -1, stereo, nullptr), WAVERR_BADFORMAT);
    EXPECT_EQ(dev, nullptr);
    const plat_wave_format mono{1, 22050, 8, 22050, 1};
    // Device id 5 is refused as a bad device.
    EXPECT_EQ(plat_wave_open(&dev, 5, mono, nullptr), MMSYSERR_BADDEVICEID);
    plat_wave_header h;
    EXPECT_EQ(plat_wave_prepare(nullptr, &h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(plat_wave_write(nullptr, &h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(plat_wave_close(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(plat_midi_short_message(nullptr, 0x90), MMSYSERR_INVALHANDLE);
}

// Thread body for wave notifications: counts MM_WOM_DONE and returns on MM_WOM_CLOSE.
void count_done(void* arg) {
    auto* done = static_cast<int*>(arg);
    plat_thread_msg m;
    while (plat_thread_get_message(&m)) {
        if (m.message == MM_WOM_DONE) *done += 1;
        if (m.message == MM_WOM_CLOSE) return;
    }
}

TEST(Win32Tone, WaveOutPlaysQueuedBuffersOrFailsWithoutADevice) {
    int done = 0;
    plat_thread* t = plat_thread_create(count_done, &done);
    ASSERT_NE(t, nullptr);
    plat_wave_out* dev = nullptr;
    const plat_wave_format mono{1, 22050, 8, 22050, 1};
    // The thread is passed as the target of the device's notifications.
    int r = plat_wave_open(&dev, WAVE_MAPPER, mono, t);
    if (!have_wave_device()) {
        EXPECT_NE(r, MMSYSERR_NOERROR);
        EXPECT_EQ(dev, nullptr);
        plat_thread_post_quit(t);
        plat_thread_join(t);
        return;
    }
    ASSERT_EQ(r, MMSYSERR_NOERROR);
    // 8-bit PCM is unsigned, so 128 is the silent level.
    std::vector<uint8_t> data(256, 128);
    plat_wave_header headers[2];
    for (plat_wave_header& h : headers) {
        h.data = data.data();
        h.length = 256;
        // A write before prepare is refused as unprepared.
        EXPECT_EQ(plat_wave_write(dev, &h), WAVERR_UNPREPARED);
        ASSERT_EQ(plat_wave_prepare(dev, &h), MMSYSERR_NOERROR);
        ASSERT_EQ(plat_wave_write(dev, &h), MMSYSERR_NOERROR);
    }
    // The reset ends both buffers, so two done notifications come before the close.
    plat_wave_reset(dev);
    ASSERT_EQ(plat_wave_close(dev), MMSYSERR_NOERROR);
    // The thread returns only after the close notification, so done is final once the join
    // returns.
    plat_thread_join(t);   // ends on the close notification
    EXPECT_EQ(done, 2);
    for (const plat_wave_header& h : headers) EXPECT_TRUE(h.flags & WHDR_DONE);
}

// With neither device the PSG goes silent: tone output off, no thread left.
TEST(Win32Tone, ToneOutputFallsBackToMidiThenSilenceWithoutDevices) {
    if (have_wave_device() || midiOutGetNumDevs() > 0) {
        GTEST_SKIP() << "this system has sound devices";
    }
    plat_midi_out* midi = nullptr;
    // The MIDI mapper fails to open too and leaves the pointer null.
    EXPECT_NE(plat_midi_open(&midi, MIDI_MAPPER), MMSYSERR_NOERROR);
    EXPECT_EQ(midi, nullptr);
    const int before = plat_thread_live_count();
    // With neither device, tone_init returns 1 with tone_mode 0 and both device pointers null.
    EXPECT_EQ(tone_init(22050, 72), 1);
    EXPECT_EQ(tone_mode.load(), 0);
    EXPECT_EQ(tone_wave_device, nullptr);
    EXPECT_EQ(tone_midi_device, nullptr);
    tone_set_voice(0, 440, 240);   // nothing to play it on: ignored
    tone_shutdown();
    // No tone thread is left running once shut down.
    EXPECT_EQ(plat_thread_live_count(), before);
}

// ---- PNG ----

TEST(Win32Png, WritesAndReadsBackThePixels) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string path = std::string(dir) + "velmora_png_test.png";
    std::vector<uint32_t> pixels(7 * 3);
    // Varied 24-bit colours: i = 1 gives 0x0B1D3F, i = 2 gives 0x163A7E; the mask keeps the top
    // byte zero so the read-back compares equal.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x0B1D3F) & 0xFFFFFF;
    ASSERT_TRUE(plat_png_write(path.c_str(), pixels.data(), 7, 3));
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_png_read(path.c_str(), &back, &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(back, pixels);
    std::remove(path.c_str());
    // Reading the removed file fails, and a zero width is refused on write.
    EXPECT_FALSE(plat_png_read(path.c_str(), &back, &w, &h));
    EXPECT_FALSE(plat_png_write(path.c_str(), pixels.data(), 0, 3));
}

TEST(Win32Png, ReadsTheLinuxBuildsGoldenPictures) {
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/carts/vdp_ints/golden.png";
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // The golden picture is 320 by 224 and must decode here too.
    ASSERT_TRUE(plat_png_read(path.c_str(), &pixels, &w, &h)) << path;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(pixels.size(), 320u * 224u);
}
}  // namespace
