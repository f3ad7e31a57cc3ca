// Save state files (see state_file.h): the record's bytes (state_record.cpp)
// written and read atomically.
#include "frontend/state_file.h"
#include "base/machine_state.h"
#include "frontend/save_files.h"
#include <vector>

// Builds a save state file by having state_put fill one buffer with the header and the machine
// record, then hands that buffer to write_file_atomic. Reading asks for at most one byte more than
// a well-formed state. A missing file maps to "missing", and a read failure maps to "refused" with
// its reason prefixed. Otherwise state_take checks and loads the bytes.
bool state_write(const std::string& path, std::string* why) {
    std::vector<uint8_t> file(kStateHeaderSize + sizeof(machine_state));
    state_put(file.data());
    return write_file_atomic(path, file.data(), file.size(), why);
}

state_load state_read(const std::string& path, std::string* why) {
    std::vector<uint8_t> file;
    uint64_t size = 0;
    switch (read_file_limited(path, kStateHeaderSize + sizeof(machine_state) + 1, &file, &size, why)) {
    case read_result::missing: *why = "no state"; return state_load::missing;
    case read_result::failed: *why = "cannot be read: " + *why; return state_load::refused;
    case read_result::ok: break;
    }
    return state_take(file.data(), file.size(), why) ? state_load::ok : state_load::refused;
}
