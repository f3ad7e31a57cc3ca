// Fuzz target: key scripts (velmora-run --keys). A script that parses is fed
// to the machine as velmora-run feeds it, a frame per step, for the first few
// frames and then at its last event's frame (which may be any number).
#include "fuzz/harness.h"
#include "frontend/keys.h"
#include "machine/machine.h"
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine_start();
    const std::string text(reinterpret_cast<const char*>(data), size);
    key_script script;
    std::string error;
    if (!key_script_parse(text, &script, &error)) {
        if (error.rfind("line ", 0) != 0) std::abort();   // every refusal names its line
        return 0;
    }
    for (size_t i = 1; i < script.events.size(); ++i)
        if (script.events[i].frame < script.events[i - 1].frame) std::abort();   // kept in frame order
    fuzz_load_host_cartridge();
    for (uint64_t frame = 0; frame < 4; ++frame) {
        key_script_apply(&script, frame);
        fuzz_run_frames(1);
    }
    if (!script.events.empty()) key_script_apply(&script, script.events.back().frame);
    if (script.next != script.events.size()) std::abort();
    return 0;
}
