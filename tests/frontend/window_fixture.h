// A main window on the headless backend with pad 1 cleared, and a helper
// that sends messages the way the main loop does (post, then take and
// dispatch).
#pragma once
#include "machine/machine.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/settings.h"
#include "frontend/window.h"
#include "io/io.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <vector>

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plat_init(), 0);
        full_screen = 0;
        settings = settings_defaults();
        clear_input();
        ASSERT_EQ(main_window_create(), 1);
    }

    void TearDown() override {
        if (main_window != nullptr) plat_window_destroy(main_window);
        main_window = nullptr;
        full_screen = 0;
        settings = settings_defaults();
        clear_input();
        plat_shutdown();
    }

    // Pads, keys, controllers and the player's keys all released.
    static void clear_input() {
        input_reset();
        pad_state[0] = pad_record{};
        pad_state[1] = pad_record{};
        for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);
        paused = fast_forward = quit_key = reset_request = screenshot_request = false;
    }

    // Posts to the main window and dispatches everything queued; returns the
    // exit codes of the quit messages seen.
    std::vector<int> send(int type, int key = 0, intptr_t lparam = 0) {
        plat_post_message(main_window, type, static_cast<uintptr_t>(key), lparam);
        return pump();
    }

    std::vector<int> pump() {
        std::vector<int> quits;
        plat_msg msg;
        while (plat_peek_message(&msg)) {
            if (msg.type == PM_QUIT) quits.push_back(static_cast<int>(msg.wparam));
            else plat_dispatch_message(&msg);
        }
        return quits;
    }
};
