// Fuzz target: the GDB server's packet stream, untrusted bytes from the
// network. The input is fed in pieces whose sizes come from the input
// itself (packets split across reads, several in one), against the host
// cartridge; whenever the stream has let the machine go, a frame runs, so
// breakpoints, steps and watchpoints set by the stream are met.
#include "fuzz/harness.h"
#include "base/report.h"
#include "frontend/gdb_server.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine_start();
    fuzz_load_host_cartridge();
    gdb_session_start();
    size_t at = 0;
    int frames = 0;
    while (at < size) {
        // The first byte of each piece is its length (1-256).
        const size_t piece = static_cast<size_t>(data[at]) + 1;
        ++at;
        const size_t n = piece < size - at ? piece : size - at;
        gdb_receive(data + at, n);
        gdb_output().clear();
        at += n;
        if (gdb_session_closing()) gdb_session_start();
        if (!gdb_holds_machine() && frames < 4) {
            ++frames;
            const machine_frame f = machine_run_frame();
            if (fatal_error_raised()) {   // the program would quit here
                fatal_error_clear();
                break;
            }
            if (f.stopped) gdb_machine_stopped();
        }
    }
    gdb_session_end();
    return 0;
}
