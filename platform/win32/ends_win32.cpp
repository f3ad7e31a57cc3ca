// Ending requests on Windows: the console's Ctrl+C, Ctrl+Break and close
// (see internal.h). The handler runs on a thread of its own.
#include "platform/internal.h"
#include <atomic>
#include <windows.h>

namespace {
std::atomic<bool> requested{false};
std::atomic<bool> box_up{false};

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (box_up || requested) ExitProcess(1);
    requested = true;
    return TRUE;
}
}  // namespace

void plat_catch_end_requests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool plat_end_requested_take() { return requested.exchange(false); }

void plat_box_up(bool up) { box_up = up; }
