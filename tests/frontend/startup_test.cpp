// Start-up and the reporting functions on the headless backend.
#include "frontend/frontend.h"
#include "frontend/report.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
std::vector<std::pair<int, std::string>> captured;
void capture(int level, const char* text) { captured.emplace_back(level, text); }

TEST(Report, LogMessagePassesLevelsUpToTheCaptureLevel) {
    captured.clear();
    log_set_capture(capture, 3);
    log_message(1, "%08X [MEM] Invalid memory fetch (byte) 0x%X", 0x200u, 0x400000u);
    log_message(3, "CPU: %d instructions supported by %d routines", 54592, 1614);
    log_message(5, "AUTOVECTOR %d", 6);
    log_set_capture(nullptr, 0);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].second, "00000200 [MEM] Invalid memory fetch (byte) 0x400000");
    EXPECT_EQ(captured[1].first, 3);
}

TEST(Report, FatalErrorPostsQuitWithCodeOne) {
    fatal_error_clear();
    testing::internal::CaptureStderr();
    fatal_error("%s", "Image is corrupt.");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Velmora: Image is corrupt.\n");
    EXPECT_TRUE(fatal_error_raised());
    plat_msg msg{};
    bool quit = false;
    while (plat_peek_message(&msg))
        if (msg.type == PM_QUIT) { quit = true; EXPECT_EQ(msg.wparam, 1u); }
    EXPECT_TRUE(quit);
    fatal_error_clear();
}

TEST(Startup, MissingImageIsAFatalErrorWithStatusOne) {
    testing::internal::CaptureStderr();
    int status = velmora_main("/nonexistent/velmora/missing.bin", run_options{});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Velmora: Unable to open file."), std::string::npos);
    EXPECT_EQ(velmora_frames_run(), 0u);
}

TEST(Startup, ArgumentsJoinIntoOnePath) {
    char a[] = "my", b[] = "game", c[] = "(USA).bin";
    char* args[] = {a, b, c};
    EXPECT_EQ(join_arguments(3, args), "my game (USA).bin");
    EXPECT_EQ(join_arguments(0, args), "");
}
}  // namespace
