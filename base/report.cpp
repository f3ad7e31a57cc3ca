// log_message and fatal_error.
#include "base/report.h"
#include <cstdio>

// Set by the first fatal_error and cleared only by fatal_error_clear; while it is set, later
// fatal_error calls return without touching fatal_text.
bool fatal_error_seen = false;
int log_highest_wanted = 0;

namespace {
char log_scratch[512];       // level-1 messages are formatted here and dropped
char fatal_text[512];
int print_level = 0;
log_capture_fn capture = nullptr;
int capture_level = 0;
}

void log_message(int level, const char* format, ...) {
    bool print = level <= print_level;
    bool captured = capture != nullptr && level <= capture_level;
    // Only level 1 is formatted when neither sink takes it. Any other level returns here, before
    // any formatting.
    if (level != 1 && !print && !captured) return;
    va_list args;
    va_start(args, format);
    // vsnprintf truncates a longer message to 511 characters plus the terminator.
    std::vsnprintf(log_scratch, sizeof log_scratch, format, args);
    va_end(args);
    if (print) std::fprintf(stderr, "[%d] %s\n", level, log_scratch);
    if (captured) capture(level, log_scratch);
}

void fatal_error(const char* format, ...) {
    if (fatal_error_seen) return;   // the first error is the one the user sees
    va_list args;
    va_start(args, format);
    std::vsnprintf(fatal_text, sizeof fatal_text, format, args);
    va_end(args);
    fatal_error_seen = true;
}

const char* fatal_error_text() { return fatal_error_seen ? fatal_text : ""; }
void fatal_error_clear() {
    fatal_error_seen = false;
    fatal_text[0] = '\0';
}

void log_set_print_level(int max_level) {
    print_level = max_level;
    // The larger of the two levels, so log_wanted passes whatever either sink would take; print 2
    // and capture 5 give 5.
    log_highest_wanted = print_level > capture_level ? print_level : capture_level;
}

void log_set_capture(log_capture_fn fn, int max_level) {
    capture = fn;
    // A null function drops the capture level to 0, so clearing the callback also lowers
    // log_highest_wanted.
    capture_level = fn ? max_level : 0;
    log_highest_wanted = print_level > capture_level ? print_level : capture_level;
}
