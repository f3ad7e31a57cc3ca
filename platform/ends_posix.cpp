// Ending requests on POSIX: SIGTERM, SIGINT and SIGHUP (see internal.h).
#include "platform/internal.h"
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
volatile sig_atomic_t requested = 0;
volatile sig_atomic_t box_up = 0;
// The main thread's children, where Linux lists them: a message box may run
// in a child process of its own (SDL's X11 box does), which must not outlive us.
char children_list[64];

void end_children() {
    const int fd = open(children_list, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char text[512];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    pid_t child = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            child = child * 10 + (text[i] - '0');
        } else {
            if (child > 0) kill(child, SIGKILL);
            child = 0;
        }
    }
    if (child > 0) kill(child, SIGKILL);
}

void on_end_signal(int) {
    // A box up, or a second request before the first was seen: nothing is
    // reading the queue, so end here.
    if (box_up || requested) {
        end_children();
        _exit(1);
    }
    requested = 1;
}
}  // namespace

void plat_catch_end_requests() {
    std::snprintf(children_list, sizeof children_list, "/proc/self/task/%d/children", static_cast<int>(getpid()));
    struct sigaction a {};
    a.sa_handler = on_end_signal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &a, nullptr);
}

bool plat_end_requested_take() {
    if (!requested) return false;
    requested = 0;
    return true;
}

void plat_box_up(bool up) { box_up = up ? 1 : 0; }
