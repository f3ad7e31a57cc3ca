// Start-up and the reporting functions on the headless backend.
#include "frontend/frontend.h"
#include "base/report.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The capture is set to level 3: messages at levels 1 and 3 are kept, level 5 is dropped, and the
// text is formatted printf-style.
TEST(Report, LogMessagePassesLevelsUpToTheCaptureLevel) {
    std::vector<logged> captured;
    {
        log_capture log{3};
        log_message(1, "%08X [MEM] Invalid memory fetch (byte) 0x%X", 0x200u, 0x400000u);
        log_message(3, "CPU: %d instructions supported by %d routines", 54592, 1604);
        log_message(5, "AUTOVECTOR %d", 6);
        // take() is called inside the block, while the capture still exists.
        captured = log.take();
    }
    log_message(1, "after the capture ended");
    // The message sent after the block is not captured by anything.
    EXPECT_TRUE(log_capture::empty());
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].text, "00000200 [MEM] Invalid memory fetch (byte) 0x400000");
    EXPECT_EQ(captured[1].level, 3);
}

// fatal_error keeps the first message and prints nothing. frontend_report_fatal prints it once,
// even when called twice, and posts a single quit whose code is 1.
TEST(Report, FatalErrorIsShownOnceByTheFrontEndWhichQuitsWithCodeOne) {
    fatal_error_clear();
    testing::internal::CaptureStderr();
    fatal_error("%s", "Image is corrupt.");
    fatal_error("%s", "Out of memory!");   // the first error stands
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // recorded, not shown yet
    EXPECT_TRUE(fatal_error_raised());
    EXPECT_STREQ(fatal_error_text(), "Image is corrupt.");
    testing::internal::CaptureStderr();
    frontend_report_fatal();
    frontend_report_fatal();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Velmora: Image is corrupt.\n");
    plat_msg msg{};
    int quits = 0;
    while (plat_peek_message(&msg))
        if (msg.type == PM_QUIT) { ++quits; EXPECT_EQ(msg.wparam, 1u); }
    EXPECT_EQ(quits, 1);
    // Cleared again so later tests start with no error raised.
    fatal_error_clear();
}

TEST(Startup, MissingImageIsAFatalErrorWithStatusOne) {
    testing::internal::CaptureStderr();
    // A path that cannot be opened makes velmora_main print the error and return 1 before any
    // frame is run.
    int status = velmora_main("/nonexistent/velmora/missing.bin", run_options{});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Velmora: Unable to open file."), std::string::npos);
    EXPECT_EQ(velmora_frames_run(), 0u);
}

TEST(Startup, ArgumentsJoinIntoOnePath) {
    char a[] = "my", b[] = "game", c[] = "(USA).bin";
    char* args[] = {a, b, c};
    // Arguments join with single spaces; zero arguments give an empty string.
    EXPECT_EQ(join_arguments(3, args), "my game (USA).bin");
    EXPECT_EQ(join_arguments(0, args), "");
}
}  // namespace
