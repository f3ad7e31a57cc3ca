// The two reporting functions every module calls: log_message, the
// diagnostic sink, and fatal_error, the message box that ends the program.
#pragma once
#include <cstdarg>

// Levels: 1 errors and refusals, 2 notes, 3 information, 5 traces, 6 per-access traces.
void log_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shows the message captioned "Velmora", then posts the quit message with
// exit code 1. Returns to its caller; the program ends at the next loop pass.
void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True once fatal_error has been called (start-up skips its remaining steps).
bool fatal_error_raised();
void fatal_error_clear();

// Where log messages go besides the silent sink. velmora-run prints levels up
// to --log-level on standard error; tests capture them. Level 0 is silence.
using log_capture_fn = void (*)(int level, const char* text);
void log_set_print_level(int max_level);
void log_set_capture(log_capture_fn fn, int max_level);
