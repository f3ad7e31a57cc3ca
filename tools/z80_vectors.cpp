// z80-vectors FILE.json.gz...: runs the Z80 core over single-instruction
// test vectors (gzip'd JSON arrays of cases) and compares registers, flags,
// memory, port traffic and T-states. Each case runs as one slice with a
// budget of 0 on a flat 64 KB image. Where this core's rules deliberately
// differ from the chip, the one table `kDeviations` says what is not compared
// and why; nothing else is relaxed.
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

// ---- Which instruction a file holds ----------------------------------------

enum prefix_t { P_NONE, P_CB, P_ED, P_DD, P_FD, P_DDCB, P_FDCB, P_COUNT };
const char* const kPrefixName[P_COUNT] = {"", "CB", "ED", "DD", "FD", "DDCB", "FDCB"};

struct opcode_id {
    prefix_t prefix = P_NONE;
    int op = -1;
};

// "00.json.gz", "cb_46.json.gz", "dd_cb____06.json.gz".
opcode_id identify(const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    std::vector<std::string> tokens;
    std::string cur;
    for (const char* s = base; *s && *s != '.'; ++s) {
        if (*s == '_') { if (!cur.empty()) tokens.push_back(cur); cur.clear(); }
        else cur += *s;
    }
    if (!cur.empty()) tokens.push_back(cur);
    opcode_id id;
    if (tokens.empty()) return id;
    id.op = static_cast<int>(std::strtol(tokens.back().c_str(), nullptr, 16));
    if (tokens.size() == 1) id.prefix = P_NONE;
    else if (tokens.size() == 3 && tokens[1] == "cb") id.prefix = tokens[0] == "dd" ? P_DDCB : P_FDCB;
    else if (tokens[0] == "cb") id.prefix = P_CB;
    else if (tokens[0] == "ed") id.prefix = P_ED;
    else if (tokens[0] == "dd") id.prefix = P_DD;
    else if (tokens[0] == "fd") id.prefix = P_FD;
    else id.op = -1;
    return id;
}

// ---- The deviations ----------------------------------------------------------

enum : uint32_t {
    SKIP_CASE = 1u << 0,      // the case is not run against the chip's results
    NO_R = 1u << 1,
    NO_A = 1u << 2,
    NO_F35 = 1u << 3,         // flag bits 3 and 5
    NO_FS = 1u << 4, NO_FZ = 1u << 5, NO_FH = 1u << 6, NO_FPV = 1u << 7, NO_FN = 1u << 8, NO_FC = 1u << 9,
    NO_CYCLES = 1u << 10,
    PORT_LOW_BYTE = 1u << 11, // port numbers compared on their low 8 bits
    UNIMPLEMENTED = 1u << 12, // expect the unimplemented exit instead
    NO_IFF = 1u << 13,
};
enum when_t { ALWAYS, JR_TO_ITSELF, REPEAT_GOES_ON };

struct deviation {
    const char* prefixes;     // "-" unprefixed, "CB", "ED", "DD", "FD", "DDCB", "FDCB"
    const char* opcodes;      // hex bytes and ranges
    const char* except;       // hex bytes and ranges left out
    when_t when;
    uint32_t what;
    const char* reason;
};

constexpr const char* kF35Base =
    "04 05 07 09 0C 0D 0F 14 15 17 19 1C 1D 1F 24 25 27 29 2C 2D 2F 34 35 37 39 3C 3D 3F 80-BF C6 CE D6 DE E6 EE F6 FE";
constexpr const char* kDdcbImplemented =
    "06 0E 16 1E 26 2E 3E 46 4E 56 5E 66 6E 76 7E 86 8E 96 9E A6 AE B6 BE C6 CE D6 DE E6 EE F6 FE";

const deviation kDeviations[] = {
    {"ED", "00-FF",
     "40-4B 4D 4F 50-53 56-5B 5E 5F 60-63 67-6A 6F 72 73 78-7B A0-A3 A8-AB B0-B3 B8-BB", ALWAYS,
     SKIP_CASE | UNIMPLEMENTED, "undocumented and duplicate ED opcodes are not implemented"},
    {"DD FD", "00-FF",
     "09 19 21-26 29-2E 34-36 39 44-46 4C-4E 54-56 5C-5E 60-75 77 7C-7E 84-86 8C-8E 94-96 9C-9E A4-A6 AC-AE "
     "B4-B6 BC-BE CB E1 E3 E5 E9 F9", ALWAYS,
     SKIP_CASE | UNIMPLEMENTED, "an index prefix is implemented only where it changes the instruction"},
    {"DDCB FDCB", "00-FF", kDdcbImplemented, ALWAYS, SKIP_CASE | UNIMPLEMENTED,
     "DD CB / FD CB forms that also store to a register, and SLL (IX+d), are not implemented"},
    {"-", "FB", "", ALWAYS, SKIP_CASE,
     "EI runs the following instruction in the same slice, so a one-instruction case does not apply"},
    {"- CB DD FD DDCB FDCB", "00-FF", "", ALWAYS, NO_R,
     "R changes only through LD R,A and LD A,R here; the chip counts opcode fetches"},
    {"ED", "00-FF", "4F", ALWAYS, NO_R, "R changes only through LD R,A and LD A,R here (LD R,A is compared)"},
    {"ED", "5F", "", ALWAYS, NO_A | NO_FS | NO_FZ, "LD A,R loads R as this core keeps it"},
    {"-", kF35Base, "", ALWAYS, NO_F35,
     "flag bits 3 and 5: result instructions write 0 and partial-flag ones keep them; the chip copies result bits"},
    {"CB", "00-7F", "", ALWAYS, NO_F35, "flag bits 3 and 5 (rotates, shifts, BIT)"},
    {"DDCB FDCB", "00-7F", "", ALWAYS, NO_F35, "flag bits 3 and 5 (rotates, shifts, BIT)"},
    {"ED", "40 42 44 48 4A 50 52 57 58 5A 5F 60 62 67 68 6A 6F 72 78 7A A0-A3 A8-AB B0-B3 B8-BB", "", ALWAYS,
     NO_F35, "flag bits 3 and 5 (IN r,(C), ADC/SBC HL, NEG, LD A,I/R, RLD/RRD, block instructions)"},
    {"DD FD", "09 19 24 25 29 2C 2D 34 35 39 84-86 8C-8E 94-96 9C-9E A4-A6 AC-AE B4-B6 BC-BE", "", ALWAYS, NO_F35,
     "flag bits 3 and 5 (ADD IX/IY, INC, DEC, ALU)"},
    {"CB", "40-7F", "", ALWAYS, NO_FPV, "BIT writes P/V = 0; the chip copies Z"},
    {"DDCB FDCB", "40-7F", "", ALWAYS, NO_FPV, "BIT writes P/V = 0; the chip copies Z"},
    {"-", "27", "", ALWAYS, NO_FH | NO_FC,
     "DAA sets H when it corrects the low nibble, and with N = 1 takes C from that step's borrow"},
    {"ED", "A2 A3 AA AB B2 B3 BA BB", "", ALWAYS, NO_FS | NO_FH | NO_FPV | NO_FC | NO_FN,
     "block I/O sets only Z and N = 1; the chip also changes S, H, P/V, C and N from the data"},
    {"ED", "B2 B3 BA BB", "", REPEAT_GOES_ON, NO_FZ, "a block I/O repeat cut by the slice end leaves the flags alone"},
    {"ED", "B0 B8", "", REPEAT_GOES_ON, NO_CYCLES, "LDIR and LDDR cost 16 per byte moved, not 21 for repeated steps"},
    {"ED", "4D", "", ALWAYS, NO_IFF, "RETI changes no interrupt flip-flop; the chip copies IFF2 into IFF1"},
    {"-", "76", "", ALWAYS, NO_CYCLES, "HALT charges the rest of the slice budget (here 0) instead of 4"},
    {"-", "18", "", JR_TO_ITSELF, NO_CYCLES, "a JR to itself charges the rest of the slice budget instead of 12"},
    {"DD FD",
     "24 25 26 2C 2D 2E 44 45 4C 4D 54 55 5C 5D 60-65 67-6D 6F 7C 7D 84 85 8C 8D 94 95 9C 9D A4 A5 AC AD B4 B5 BC BD",
     "", ALWAYS, NO_CYCLES, "instructions naming IXH/IXL/IYH/IYL cost 9 cycles"},
    {"-", "D3 DB", "", ALWAYS, PORT_LOW_BYTE, "port numbers are 8 bits: the address bus's high byte is not modelled"},
    {"ED", "40-7F A0-BF", "", ALWAYS, PORT_LOW_BYTE, "port numbers are 8 bits: B is not part of them"},
};

bool list_has(const char* list, int op) {
    const char* s = list;
    while (*s) {
        while (*s == ' ') ++s;
        if (!*s) break;
        char* stop;
        long lo = std::strtol(s, &stop, 16);
        long hi = lo;
        s = stop;
        if (*s == '-') hi = std::strtol(s + 1, &stop, 16), s = stop;
        if (op >= lo && op <= hi) return true;
    }
    return false;
}

bool prefix_matches(const char* prefixes, prefix_t p) {
    std::string want = p == P_NONE ? "-" : kPrefixName[p];
    std::string list = prefixes;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t next = list.find(' ', pos);
        if (next == std::string::npos) next = list.size();
        if (list.compare(pos, next - pos, want) == 0) return true;
        pos = next + 1;
    }
    return false;
}

// What is left out for one case.
uint32_t deviations_for(const opcode_id& id, bool jr_to_itself, bool repeat_goes_on) {
    uint32_t what = 0;
    for (const deviation& d : kDeviations) {
        if (!prefix_matches(d.prefixes, id.prefix)) continue;
        if (!list_has(d.opcodes, id.op) || list_has(d.except, id.op)) continue;
        if (d.when == JR_TO_ITSELF && !jr_to_itself) continue;
        if (d.when == REPEAT_GOES_ON && !repeat_goes_on) continue;
        what |= d.what;
    }
    return what;
}

// ---- Running one case ----------------------------------------------------------

uint8_t image[65536];
const json* case_ports;
size_t port_read_index;
std::vector<std::pair<int, int>> port_writes;
std::string port_error;

int field(const json& j, const char* key) { return static_cast<int>(vector_u32(j, key)); }

// A member that is an array or object; null when absent.
const json* member(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_structured() ? &*it : nullptr;
}

uint32_t serve_in(uint32_t port, const z80_port_range*) {
    if (case_ports) {
        // The reads in order; the case's 16-bit port is matched on its low byte.
        size_t n = 0;
        for (const json& e : *case_ports) {
            if (e.size() < 3 || e[2] != "r") continue;
            if (n++ != port_read_index) continue;
            ++port_read_index;
            const uint32_t want = e[0].get<uint32_t>() & 0xFF;
            if (want != port && port_error.empty())
                port_error = "read port " + std::to_string(port) + " expected " + std::to_string(want);
            return e[1].get<uint32_t>();
        }
    }
    if (port_error.empty()) port_error = "unexpected port read " + std::to_string(port);
    return 0xFF;
}
void serve_out(uint32_t port, uint32_t value, const z80_port_range*) {
    port_writes.emplace_back(static_cast<int>(port), static_cast<int>(value & 0xFF));
}

const z80_range kNoRanges[] = {{0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kInRanges[] = {{0x00, 0xFF, {.in = serve_in}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kOutRanges[] = {{0x00, 0xFF, {.out = serve_out}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};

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
}

struct outcome {
    bool skipped = false;
    std::string mismatch;     // empty when passed
};

outcome run_case(const json& tc, const opcode_id& id) {
    outcome out;
    const json* initial = member(tc, "initial");
    const json* final_state = member(tc, "final");
    const json* cycles = member(tc, "cycles");
    if (!initial || !final_state || !cycles) { out.mismatch = "malformed case"; return out; }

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
    z80_elapsed(1);
    case_ports = member(tc, "ports");
    port_read_index = 0;
    port_writes.clear();
    port_error.clear();

    bool jr_to_itself = id.prefix == P_NONE && id.op == 0x18 && image[(c.pc + 1) & 0xFFFF] == 0xFE;
    bool repeat_goes_on = field(*final_state, "pc") == field(*initial, "pc");
    uint32_t dev = deviations_for(id, jr_to_itself, repeat_goes_on);

    uint16_t start_pc = c.pc;
    uint32_t result = z80_execute(0);
    int32_t ran = z80_elapsed(1);
    z80_context got;
    z80_get_context(&got);

    char buf[256];
    if (dev & UNIMPLEMENTED) {
        // Not compared with the chip, but the exit itself must be right.
        out.skipped = true;
        if (result != start_pc || got.pc != start_pc || ran != 0) {
            std::snprintf(buf, sizeof buf, "unimplemented exit: returned 0x%X, pc %04X, %d cycles", result, got.pc, ran);
            out.mismatch = buf;
            out.skipped = false;
        }
        return out;
    }
    if (dev & SKIP_CASE) { out.skipped = true; return out; }
    if (result != Z80_SLICE_DONE) {
        std::snprintf(buf, sizeof buf, "slice returned 0x%X", result);
        out.mismatch = buf;
        return out;
    }

    z80_context want{};
    load_state(*final_state, want);
    std::string m;
    auto cmp = [&](const char* name, int ours, int theirs) {
        if (ours != theirs && m.size() < 200) {
            std::snprintf(buf, sizeof buf, "%s %X want %X; ", name, ours, theirs);
            m += buf;
        }
    };
    uint8_t fmask = 0xFF;
    if (dev & NO_F35) fmask &= static_cast<uint8_t>(~(Z80_F3 | Z80_F5));
    if (dev & NO_FS) fmask &= static_cast<uint8_t>(~Z80_FS);
    if (dev & NO_FZ) fmask &= static_cast<uint8_t>(~Z80_FZ);
    if (dev & NO_FH) fmask &= static_cast<uint8_t>(~Z80_FH);
    if (dev & NO_FPV) fmask &= static_cast<uint8_t>(~Z80_FPV);
    if (dev & NO_FN) fmask &= static_cast<uint8_t>(~Z80_FN);
    if (dev & NO_FC) fmask &= static_cast<uint8_t>(~Z80_FC);
    if (!(dev & NO_A)) cmp("A", got.af >> 8, want.af >> 8);
    cmp("F", got.af & fmask, want.af & fmask);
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
    cmp("I", got.i, want.i);
    if (!(dev & NO_R)) cmp("R", got.r, want.r);
    cmp("IM", static_cast<int>(got.im), static_cast<int>(want.im));
    if (!(dev & NO_IFF)) cmp("IFF", static_cast<int>(got.iff), static_cast<int>(want.iff));
    if (!(dev & NO_CYCLES)) cmp("cycles", ran, static_cast<int>(cycles->size()));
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
    if (case_ports)
        for (const json& e : *case_ports) {
            if (e.size() < 3) continue;
            int port = e[0].get<int>();
            if (dev & PORT_LOW_BYTE) port &= 0xFF;
            if (e[2] == "w") want_writes.emplace_back(port, e[1].get<int>());
            else ++want_reads;
        }
    if (!port_error.empty()) m += port_error + "; ";
    if (port_read_index != want_reads) cmp("port reads", static_cast<int>(port_read_index), static_cast<int>(want_reads));
    if (port_writes != want_writes) m += "port writes differ; ";
    out.mismatch = m;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: z80-vectors FILE.json.gz...\n");
        return 2;
    }
    long passed = 0, failed = 0, skipped = 0;
    for (int i = 1; i < argc; ++i) {
        const char* path = argv[i];
        opcode_id id = identify(path);
        json cases;
        std::string error;
        if (id.op < 0 || !vector_file_read(path, &cases, &error)) {
            std::printf("%s: %s\n", path, id.op < 0 ? "not a vector file name" : error.c_str());
            ++failed;
            continue;
        }
        long p = 0, f = 0, s = 0;
        std::string first;
        for (const json& tc : cases) {
            outcome o = run_case(tc, id);
            if (o.skipped) ++s;
            else if (o.mismatch.empty()) ++p;
            else {
                ++f;
                if (first.empty()) {
                    first = tc.value("name", std::string("?")) + ": " + o.mismatch;
                }
            }
        }
        const char* base = std::strrchr(path, '/');
        std::printf("%s: %ld passed, %ld failed, %ld skipped%s%s\n", base ? base + 1 : path, p, f, s,
                    first.empty() ? "" : " -- first: ", first.c_str());
        passed += p;
        failed += f;
        skipped += s;
    }
    std::printf("%ld passed, %ld failed, %ld skipped\n", passed, failed, skipped);
    return failed ? 1 : 0;
}
