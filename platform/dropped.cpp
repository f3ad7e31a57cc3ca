// The path of the file last dropped on a window, kept between the event and
// the front end's reading of it (every backend).
#include "platform/internal.h"

namespace {
std::string dropped;
}

void platq_set_dropped(const char* path) { dropped = path != nullptr ? path : ""; }
const char* plat_dropped_file() { return dropped.c_str(); }
