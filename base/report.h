// The two reporting functions every module calls, machine and front end
// alike: log_message, the diagnostic sink, and fatal_error, which records the
// error that ends the program. The front end shows it (a message box
// captioned "Velmora") and quits.
#pragma once
#include <cstdarg>

// Levels: 1 errors and refusals, 2 notes, 3 information, 5 traces, 6 per-access traces.
void log_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Records the message; the first one stands until cleared. Returns to its
// caller, which stops what it was doing; the front end reports it after the
// current step (a start-up step or a frame).
void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True once fatal_error has been called (start-up skips its remaining steps).
extern bool fatal_error_seen;
inline bool fatal_error_raised() { return fatal_error_seen; }
// The recorded message ("" when none).
const char* fatal_error_text();
void fatal_error_clear();

// Where log messages go besides the silent sink. velmora-run prints levels up
// to --log-level on standard error; tests capture them. Level 0 is silence.
using log_capture_fn = void (*)(int level, const char* text);
void log_set_print_level(int max_level);
// The highest level printed or captured: a trace on a hot path asks
// log_wanted before formatting anything.
extern int log_highest_wanted;
inline bool log_wanted(int level) { return level <= log_highest_wanted; }
void log_set_capture(log_capture_fn fn, int max_level);
