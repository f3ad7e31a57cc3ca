// z80-vectors FILE.json.gz...: runs the Z80 core over single-instruction
// test vectors (gzip'd JSON arrays of cases) and compares every register,
// flag and internal latch the chip has (R, MEMPTR, Q, the LD A,I/R mark, the
// EI delay), memory, port traffic with 16-bit port addresses, and T-states.
// Each case runs as one slice with a budget of 0 on a flat 64 KB image.
// Nothing is set aside: the Mega Drive's wiring leaves no part of these cases
// that could not be compared.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "tools/vector_files.h"
#include "z80/z80.h"

namespace {

using json = vector_json;

// ---- Running one case ----------------------------------------------------------

uint8_t image[65536];
// The current case's "ports" array, or null when it has none; serve_in reads it during the slice
// and run_case reads it again afterwards to count the expected traffic.
const json* case_ports;
// How many recorded reads have been served so far; it indexes the next read to serve, and at the
// end it is the count checked against the case.
size_t port_read_index;
// Each OUT as (full 16-bit port, value byte), in the order the core made them.
std::vector<std::pair<int, int>> port_writes;
// Only the first port-read problem is kept, because every assignment checks that it is still
// empty.
std::string port_error;

int field(const json& j, const char* key) { return static_cast<int>(vector_u32(j, key)); }

// A member that is an array or object; null when absent.
const json* member(const json& j, const char* key) {
    // The pointer points into j, so it is valid only while j lives; scalar members count as
    // absent.
    auto it = j.find(key);
    return it != j.end() && it->is_structured() ? &*it : nullptr;
}

// Each call rescans the list for the port_read_index-th entry tagged "r", skipping writes and
// entries with fewer than three elements. For example, with [[0x10FE,0x55,"w"],[0x20FE,0x7F,"r"]],
// the first read matches at n = 0 and returns 0x7F.
uint32_t serve_in(uint32_t port, const z80_port_range*) {
    if (case_ports) {
        // The reads in order.
        size_t n = 0;
        for (const json& e : *case_ports) {
            if (e.size() < 3 || e[2] != "r") continue;
            if (n++ != port_read_index) continue;
            ++port_read_index;
            const uint32_t want = e[0].get<uint32_t>();
            // A wrong port address is recorded, but the recorded value is still returned so the
            // instruction runs as the case expects.
            if (want != port && port_error.empty())
                port_error = "read port " + std::to_string(port) + " expected " + std::to_string(want);
            return e[1].get<uint32_t>();
        }
    }
    // A read with no ports list, or one past the last recorded read, is reported and answered with
    // 0xFF.
    if (port_error.empty()) port_error = "unexpected port read " + std::to_string(port);
    return 0xFF;
}
void serve_out(uint32_t port, uint32_t value, const z80_port_range*) {
    port_writes.emplace_back(static_cast<int>(port), static_cast<int>(value & 0xFF));
}

// Each table ends with a 0xFFFF start entry, and the one handler entry spans all 65536 ports, so
// every IN and OUT reaches serve_in or serve_out.
const z80_range kNoRanges[] = {{0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kInRanges[] = {{0x0000, 0xFFFF, {.in = serve_in}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kOutRanges[] = {{0x0000, 0xFFFF, {.out = serve_out}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};

// The same loader builds both the starting context and the expected one, so both sides of each
// comparison are encoded alike. The 8-bit pairs join high:low, and iff packs iff1 into bit 0 and
// iff2 into bit 1 (both set gives 3).
void load_state(const json& s, z80_context& c) {
    c.af = static_cast<uint16_t>((field(s, "a") << 8) | field(s, "f"));
    c.bc = static_cast<uint16_t>((field(s, "b") << 8) | field(s, "c"));
    c.de = static_cast<uint16_t>((field(s, "d") << 8) | field(s, "e"));
    c.hl = static_cast<uint16_t>((field(s, "h") << 8) | field(s, "l"));
    c.af_alt = static_cast<uint16_t>(field(s, "af_"));
    c.bc_alt = static_cast<uint16_t>(field(s, "bc_"));
    c.de_alt = static_cast<uint16_t>(field(s, "de_"));
    c.hl_alt = static_cast<uint16_t>(field(s, "hl_"));
    c.ix = static_cast<uint16_t>(field(s, "ix"));
    c.iy = static_cast<uint16_t>(field(s, "iy"));
    c.sp = static_cast<uint16_t>(field(s, "sp"));
    c.pc = static_cast<uint16_t>(field(s, "pc"));
    c.i = static_cast<uint8_t>(field(s, "i"));
    c.r = static_cast<uint8_t>(field(s, "r"));
    c.im = static_cast<uint32_t>(field(s, "im"));
    c.iff = static_cast<uint32_t>((field(s, "iff1") & 1) | ((field(s, "iff2") & 1) << 1));
    c.wz = static_cast<uint16_t>(field(s, "wz"));
    c.q = static_cast<uint8_t>(field(s, "q"));
    c.p = static_cast<uint8_t>(field(s, "p"));
    c.ei_delay = static_cast<uint8_t>(field(s, "ei"));
}

struct outcome {
    bool skipped = false;
    std::string mismatch;     // empty when passed
};

// Empty when the case passed, else what differed.
std::string run_case(const json& tc) {
    const json* initial = member(tc, "initial");
    const json* final_state = member(tc, "final");
    const json* cycles = member(tc, "cycles");
    if (!initial || !final_state || !cycles) return "malformed case";

    // Memory is cleared, so bytes the case does not list are 0. The expected image starts as a
    // copy of the loaded image, so any address absent from the final list must be left unchanged.
    std::memset(image, 0, sizeof image);
    if (const json* ram = member(*initial, "ram"))
        for (const json& e : *ram)
            if (e.size() >= 2) image[e[0].get<uint32_t>() & 0xFFFF] = e[1].get<uint8_t>();
    uint8_t expected_image[65536];
    std::memcpy(expected_image, image, sizeof image);
    if (const json* ram = member(*final_state, "ram"))
        for (const json& e : *ram)
            if (e.size() >= 2) expected_image[e[0].get<uint32_t>() & 0xFFFF] = e[1].get<uint8_t>();

    z80_context c{};
    c.memory = image;
    c.read_ranges = kNoRanges;
    c.write_ranges = kNoRanges;
    c.in_ranges = kInRanges;
    c.out_ranges = kOutRanges;
    c.int_target = 0x0038;
    c.nmi_target = 0x0066;
    load_state(*initial, c);
    z80_set_context(&c);
    // This clears the elapsed count left by the previous case, so the call after the slice counts
    // only this case's T-states.
    z80_elapsed(1);
    // The port state is reset before the slice, because the handlers fill it in while z80_execute
    // runs.
    case_ports = member(tc, "ports");
    port_read_index = 0;
    port_writes.clear();
    port_error.clear();

    uint32_t result = z80_execute(0);
    int32_t ran = z80_elapsed(1);
    z80_context got;
    z80_get_context(&got);

    char buf[256];
    // When the slice ends any other way, only that result is reported and no state is compared.
    if (result != Z80_SLICE_DONE) {
        std::snprintf(buf, sizeof buf, "slice returned 0x%X", result);
        return buf;
    }

    z80_context want{};
    load_state(*final_state, want);
    std::string m;
    // Once m holds 200 characters, further differences are dropped; buf is reused for each
    // message.
    auto cmp = [&](const char* name, int ours, int theirs) {
        if (ours != theirs && m.size() < 200) {
            std::snprintf(buf, sizeof buf, "%s %X want %X; ", name, ours, theirs);
            m += buf;
        }
    };
    cmp("A", got.a, want.a);
    cmp("F", got.f, want.f);
    cmp("BC", got.bc, want.bc);
    cmp("DE", got.de, want.de);
    cmp("HL", got.hl, want.hl);
    cmp("AF'", got.af_alt, want.af_alt);
    cmp("BC'", got.bc_alt, want.bc_alt);
    cmp("DE'", got.de_alt, want.de_alt);
    cmp("HL'", got.hl_alt, want.hl_alt);
    cmp("IX", got.ix, want.ix);
    cmp("IY", got.iy, want.iy);
    cmp("SP", got.sp, want.sp);
    cmp("PC", got.pc, want.pc);
    cmp("WZ", got.wz, want.wz);
    cmp("I", got.i, want.i);
    cmp("R", got.r, want.r);
    cmp("Q", got.q, want.q);
    cmp("P", got.p, want.p);
    cmp("EI", got.ei_delay, want.ei_delay);
    cmp("IM", static_cast<int>(got.im), static_cast<int>(want.im));
    cmp("IFF", static_cast<int>(got.iff), static_cast<int>(want.iff));
    // The case lists one cycles entry per T-state, so the entry count is the expected total.
    cmp("cycles", ran, static_cast<int>(cycles->size()));
    // Only the lowest differing address is reported.
    for (int a = 0; a < 65536; ++a) {
        if (image[a] != expected_image[a]) {
            std::snprintf(buf, sizeof buf, "mem[%04X] %02X want %02X; ", a, image[a], expected_image[a]);
            m += buf;
            break;
        }
    }
    // Port traffic: every read served (checked in serve_in), writes in order.
    std::vector<std::pair<int, int>> want_writes;
    size_t want_reads = 0;
    // Entries with fewer than three elements are skipped, as in serve_in; every other entry not
    // tagged "w" counts as an expected read.
    if (case_ports)
        for (const json& e : *case_ports) {
            if (e.size() < 3) continue;
            if (e[2] == "w") want_writes.emplace_back(e[0].get<int>(), e[1].get<int>());
            else ++want_reads;
        }
    if (!port_error.empty()) m += port_error + "; ";
    // Reads beyond the list are caught in serve_in, so this count catches listed reads that never
    // happened.
    if (port_read_index != want_reads) cmp("port reads", static_cast<int>(port_read_index), static_cast<int>(want_reads));
    // The writes must match in count, order, port and value.
    if (port_writes != want_writes) m += "port writes differ; ";
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: z80-vectors FILE.json.gz...\n");
        return 2;
    }
    long passed = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        const char* path = argv[i];
        const char* base = std::strrchr(path, '/');
        // Results are labelled with the file name alone, without its directory.
        base = base ? base + 1 : path;
        json cases;
        std::string error;
        // A file that cannot be read counts as one failure, and the run goes on to the next file.
        if (!vector_file_read(path, &cases, &error)) {
            std::printf("%s: %s\n", base, error.c_str());
            ++failed;
            continue;
        }
        long p = 0, f = 0;
        std::string first;
        for (const json& tc : cases) {
            std::string mismatch = run_case(tc);
            if (mismatch.empty()) {
                ++p;
                continue;
            }
            ++f;
            // Only the first failing case of each file is shown, named "?" when it has no name.
            if (first.empty()) first = tc.value("name", std::string("?")) + ": " + mismatch;
        }
        std::printf("%s: %ld passed, %ld failed%s%s\n", base, p, f, first.empty() ? "" : " -- first: ", first.c_str());
        passed += p;
        failed += f;
    }
    std::printf("%ld passed, %ld failed\n", passed, failed);
    // The exit status is 1 if any case or file failed.
    return failed ? 1 : 0;
}
