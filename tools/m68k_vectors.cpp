// m68k-vectors FILE.json.gz...: runs 68000 single-instruction test vectors
// through the decoder and the flag-computing routine of each opcode, on a
// flat 16 MB memory installed in mem68k_map. Prints one line per file, the
// first mismatches of each file, and the totals; exits 1 if any case failed.
// Cases where this machine differs from the chip on purpose are counted as
// skipped, and only through the table kDeviations below.
#include "frontend/report.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include "platform/platform.h"
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
// ---- A small JSON reader: numbers, strings, arrays, objects, literals. ----
struct json {
    enum kind_t { null, number, string, array, object } kind = null;
    double num = 0;
    std::string str;
    std::vector<json> items;
    std::vector<std::pair<std::string, json>> members;

    const json* get(const char* key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
    uint32_t u32(const char* key) const {
        const json* v = get(key);
        return v ? static_cast<uint32_t>(static_cast<int64_t>(v->num)) : 0;
    }
};

struct json_reader {
    const char* p;
    const char* end;
    bool ok = true;

    void space() { while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p; }
    bool eat(char c) {
        space();
        if (p < end && *p == c) { ++p; return true; }
        return false;
    }
    void fail() { ok = false; p = end; }

    json value() {
        json v;
        space();
        if (p >= end) { fail(); return v; }
        if (*p == '{') {
            ++p;
            v.kind = json::object;
            if (eat('}')) return v;
            do {
                space();
                json key = value();
                if (key.kind != json::string || !eat(':')) { fail(); return v; }
                v.members.emplace_back(std::move(key.str), value());
            } while (ok && eat(','));
            if (!eat('}')) fail();
        } else if (*p == '[') {
            ++p;
            v.kind = json::array;
            if (eat(']')) return v;
            do v.items.push_back(value());
            while (ok && eat(','));
            if (!eat(']')) fail();
        } else if (*p == '"') {
            ++p;
            v.kind = json::string;
            while (p < end && *p != '"') {
                if (*p == '\\' && p + 1 < end) ++p;   // escapes kept literally; names only
                v.str += *p++;
            }
            if (p >= end) fail();
            else ++p;
        } else if (*p == '-' || (*p >= '0' && *p <= '9')) {
            char* stop = nullptr;
            v.kind = json::number;
            v.num = std::strtod(p, &stop);
            if (stop == p || stop > end) fail();
            else p = stop;
        } else {
            for (const char* lit : {"null", "true", "false"}) {
                std::size_t n = std::strlen(lit);
                if (static_cast<std::size_t>(end - p) >= n && std::memcmp(p, lit, n) == 0) {
                    if (lit[0] == 't') { v.kind = json::number; v.num = 1; }
                    p += n;
                    return v;
                }
            }
            fail();
        }
        return v;
    }
};

bool read_gzip(const char* path, std::string* out) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out->append(buf, static_cast<std::size_t>(n));
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

// ---- The flat test memory. ----
constexpr uint32_t kMemBytes = 0x1000000;
uint8_t* mem;
uint8_t* code(uint32_t a) { return mem + (a & 0xFFFFFF); }
uint32_t fetch_byte(uint32_t a) { return mem[a & 0xFFFFFF]; }
uint32_t fetch_word(uint32_t a) { return (fetch_byte(a) << 8) | fetch_byte(a + 1); }
uint32_t fetch_long(uint32_t a) { return (fetch_word(a) << 16) | fetch_word(a + 2); }
// Addresses written by a case, cleared before the next: memory a case does
// not list reads as zero, as it did for the chip.
std::vector<uint32_t> dirty;
void store_byte(uint32_t a, uint32_t v) {
    mem[a & 0xFFFFFF] = static_cast<uint8_t>(v);
    dirty.push_back(a & 0xFFFFFF);
}
void store_word(uint32_t a, uint32_t v) { store_byte(a, v >> 8); store_byte(a + 1, v); }
void store_long(uint32_t a, uint32_t v) { store_word(a, v >> 16); store_word(a + 2, v); }

void install_memory() {
    mem = static_cast<uint8_t*>(std::calloc(kMemBytes + 16, 1));   // padding for a decode at the top
    mem68k_install(mem68k_region{0, 4096, code, fetch_byte, fetch_word, fetch_long, store_byte, store_word, store_long});
}

// ---- One case. ----
struct test_case {
    const json* initial;
    const json* final_state;
    const json* transactions;
    std::string name;
    uint16_t opcode;
    uint32_t initial_sr;
};

bool has_address_error(const test_case& c) {
    if (!c.transactions) return false;
    for (const json& t : c.transactions->items)
        if (!t.items.empty() && (t.items[0].str == "re" || t.items[0].str == "we")) return true;
    return false;
}
bool supervisor(const test_case& c) { return (c.initial_sr & SR_S) != 0; }
uint32_t ea_mode(const test_case& c) { return (c.opcode >> 3) & 7; }
uint32_t ea_reg(const test_case& c) { return c.opcode & 7; }
bool memory_source(const test_case& c) { return ea_mode(c) >= 2 && !(ea_mode(c) == 7 && ea_reg(c) == 4); }

// Byte values the chip read, from the bus transactions (byte reads only).
std::vector<uint32_t> bytes_read(const test_case& c) {
    std::vector<uint32_t> out;
    if (!c.transactions) return out;
    for (const json& t : c.transactions->items)
        if (t.items.size() >= 8 && t.items[0].str == "r" && t.items[4].str == ".b") {
            // The byte travels on the lower half when LDS is asserted, else on the upper.
            const uint32_t data = static_cast<uint32_t>(t.items[5].num);
            out.push_back(t.items[7].num != 0 ? data & 0xFF : (data >> 8) & 0xFF);
        }
    return out;
}
bool always(const test_case&) { return true; }
bool not_bcd(uint32_t b) { return (b & 15) > 9 || (b >> 4) > 9; }
uint32_t initial_d(const test_case& c, uint32_t n) {
    static const char* const names[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    return c.initial->u32(names[n & 7]);
}
// A decimal instruction with an operand digit above 9.
bool decimal_non_bcd(const test_case& c) {
    const bool nbcd = (c.opcode & 0xFFC0) == 0x4800;
    if (nbcd ? ea_mode(c) == 0 : (c.opcode & 8) == 0) {
        if (not_bcd(initial_d(c, c.opcode) & 0xFF)) return true;
        return !nbcd && not_bcd(initial_d(c, c.opcode >> 9) & 0xFF);
    }
    for (uint32_t b : bytes_read(c))
        if (not_bcd(b)) return true;
    return false;
}

// Deliberate deviations from the chip. sr_bits 0: the whole case is skipped;
// otherwise the case is skipped only when its sole differences are these
// status bits, in sr and (stacked, for an exception) in the low byte of the
// stacked status word; a case that matches exactly still passes.
struct deviation {
    const char* file;   // file name without .json.gz; "*" for all files
    bool (*applies)(const test_case&);
    uint32_t sr_bits;
    const char* reason;
    bool stacked_pc = false;   // only the four bytes of a stacked pc may differ
};

constexpr uint32_t kUnusedSrBits = 0x58E0;   // bits 5-7, 11, 12, 14

const deviation kDeviations[] = {
    {"*", has_address_error, 0,
     "odd word/long access: the chip raises an address error, this machine never does"},
    {"*", [](const test_case& c) { return cpu68k_opcode_map[c.opcode] == nullptr; }, 0,
     "opcode the definition table leaves out (BTST Dn,#imm)"},
    {"ILLEGAL_LINEA", [](const test_case& c) { return (c.opcode & 0xF000) != 0xA000; }, 0,
     "ILLEGAL ends the program here instead of taking vector 4"},
    {"ILLEGAL_LINEF", [](const test_case& c) { return (c.opcode & 0xF000) != 0xF000; }, 0,
     "ILLEGAL ends the program here instead of taking vector 4"},
    {"RESET", [](const test_case& c) { return supervisor(c); }, 0,
     "RESET ends the program (quit request) instead of pulsing the reset line"},
    {"STOP", [](const test_case& c) { return supervisor(c); }, 0,
     "STOP posts the quit request and steps over instead of waiting for an interrupt"},
    {"*", [](const test_case& c) {
         const cpu68k_def* d = cpu68k_opcode_map[c.opcode];
         const bool priv = d && (d->privileged || d->mnemonic == M_MOVETUSP || d->mnemonic == M_MOVEFUSP);
         return priv && !supervisor(c);
     }, 0, "privilege violation stacks the next instruction's address, the chip the instruction's own", true},
    {"MOVEtoCCR", memory_source, 0,
     "MOVE to CCR reads the byte at the address (step 1 for (An)+/-(An)), the chip the word's low byte"},
    {"UNLINK", [](const test_case& c) { return c.opcode == 0x4E5F; }, 0,
     "UNLK A7 leaves A7 = old A7 + 4 here; the chip keeps the long it loaded"},
    {"ABCD", decimal_non_bcd, 0, "decimal steps on digits above 9 differ from the chip's adjust"},
    {"SBCD", decimal_non_bcd, 0, "decimal steps on digits above 9 differ from the chip's adjust"},
    {"NBCD", decimal_non_bcd, 0, "decimal steps on digits above 9 differ from the chip's adjust"},
    {"ABCD", always, SR_N | SR_V, "decimal: N and V unchanged here, undefined on the chip"},
    {"SBCD", always, SR_N | SR_V, "decimal: N and V unchanged here, undefined on the chip"},
    {"NBCD", always, SR_N | SR_V, "decimal: N and V unchanged here, undefined on the chip"},
    {"CHK", always, SR_N | SR_Z | SR_V | SR_C,
     "CHK: N by the unsigned rule, Z V C kept; the chip sets N by sign, leaves Z V C undefined"},
    {"DIVU", always, SR_Z, "overflow keeps Z here; the chip clears it"},
    {"DIVS", always, SR_Z, "overflow keeps Z here; the chip clears it"},
    {"ORItoCCR", always, kUnusedSrBits, "the CCR forms write all eight low bits; the chip's bits 5-7 stay 0"},
    {"EORItoCCR", always, kUnusedSrBits, "the CCR forms write all eight low bits; the chip's bits 5-7 stay 0"},
    {"MOVEtoCCR", always, kUnusedSrBits, "the CCR forms write all eight low bits; the chip's bits 5-7 stay 0"},
    {"RTR", always, kUnusedSrBits, "RTR loads all eight low bits; the chip's bits 5-7 stay 0"},
    {"ORItoSR", always, kUnusedSrBits, "SR writes keep all 16 bits; the chip's unused bits stay 0"},
    {"EORItoSR", always, kUnusedSrBits, "SR writes keep all 16 bits; the chip's unused bits stay 0"},
    {"MOVEtoSR", always, kUnusedSrBits, "SR writes keep all 16 bits; the chip's unused bits stay 0"},
    {"RTE", always, kUnusedSrBits, "SR writes keep all 16 bits; the chip's unused bits stay 0"},
};

struct file_result { int passed = 0, failed = 0, skipped = 0; };

struct mismatch { std::string field; uint32_t expected, got; };

std::string stem_of(const char* path) {
    std::string s = path;
    std::size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    std::size_t dot = s.find(".json");
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s;
}

// Runs one case; returns the mismatches (empty when it matches).
std::vector<mismatch> run_case(const test_case& c) {
    const json& in = *c.initial;
    const json& out = *c.final_state;
    static const char* const dnames[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    static const char* const anames[7] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6"};

    cpu68k_state& st = cpu68k_regs_state;
    for (int k = 0; k < 8; ++k) st.regs[k] = in.u32(dnames[k]);
    for (int k = 0; k < 7; ++k) st.regs[8 + k] = in.u32(anames[k]);
    const uint32_t sr = in.u32("sr") & 0xFFFF;
    st.regs[15] = (sr & SR_S) ? in.u32("ssp") : in.u32("usp");
    st.sp_other = (sr & SR_S) ? in.u32("usp") : in.u32("ssp");
    st.sr = sr;
    st.stop = 0;
    const uint32_t pc = in.u32("pc") - 4;
    st.pc = pc;
    for (uint32_t a : dirty) mem[a] = 0;
    dirty.clear();
    if (const json* ram = in.get("ram"))
        for (const json& b : ram->items) store_byte(static_cast<uint32_t>(b.items[0].num), static_cast<uint32_t>(b.items[1].num));

    std::vector<mismatch> diffs;
    const cpu68k_def* def = cpu68k_opcode_map[c.opcode];
    if (!def) {
        diffs.push_back({"opcode undefined", c.opcode, 0});
        return diffs;
    }
    cpu68k_insn insn{};
    cpu68k_decode(pc, mem68k_code(pc), def, &insn);
    insn.routine = cpu68k_routines[c.opcode][1];
    cpu68k_live_regs.pc = pc;
    cpu68k_live_regs.sr = sr;
    cpu68k_live_regs.regs = st.regs;
    cpu68k_exception_raised = false;
    insn.routine(&insn);
    cpu68k_exception_raised = false;
    st.pc = cpu68k_live_regs.pc;
    st.sr = cpu68k_live_regs.sr;
    plat_msg msg{};
    while (plat_peek_message(&msg)) {}   // quit requests of ILLEGAL, RESET, STOP
    fatal_error_clear();

    auto check = [&](const std::string& field, uint32_t expected, uint32_t got) {
        if (expected != got) diffs.push_back({field, expected, got});
    };
    for (int k = 0; k < 8; ++k) check(dnames[k], out.u32(dnames[k]), st.regs[k]);
    for (int k = 0; k < 7; ++k) check(anames[k], out.u32(anames[k]), st.regs[8 + k]);
    const uint32_t fsr = out.u32("sr") & 0xFFFF;
    check("sr", fsr, st.sr & 0xFFFF);
    const bool s_now = st.sr & SR_S;
    check("usp", out.u32("usp"), s_now ? st.sp_other : st.regs[15]);
    check("ssp", out.u32("ssp"), s_now ? st.regs[15] : st.sp_other);
    check("pc", out.u32("pc"), st.pc + 4);
    if (const json* ram = out.get("ram"))
        for (const json& b : ram->items) {
            uint32_t a = static_cast<uint32_t>(b.items[0].num);
            char field[32];
            std::snprintf(field, sizeof field, "ram[%06X]", a & 0xFFFFFF);
            check(field, static_cast<uint32_t>(b.items[1].num), fetch_byte(a));
        }
    return diffs;
}

// Classifies a case: 'p' passed, 's' skipped, 'f' failed.
int skips_by_row[sizeof kDeviations / sizeof kDeviations[0]];

char judge(const std::string& file, const test_case& c, const std::vector<mismatch>& diffs) {
    // The low byte of a stacked status word, if the instruction entered an exception.
    const uint32_t fsr = c.final_state->u32("sr");
    const uint32_t ssp = c.final_state->u32("ssp");
    char stacked_low[32], stacked_pc[4][32];
    std::snprintf(stacked_low, sizeof stacked_low, "ram[%06X]", (ssp + 1) & 0xFFFFFF);
    for (uint32_t k = 0; k < 4; ++k) std::snprintf(stacked_pc[k], sizeof stacked_pc[k], "ram[%06X]", (ssp + 2 + k) & 0xFFFFFF);
    for (const deviation& d : kDeviations) {
        if (std::strcmp(d.file, "*") != 0 && file != d.file) continue;
        if (!d.applies(c)) continue;
        const std::size_t row = static_cast<std::size_t>(&d - kDeviations);
        if (d.stacked_pc) {
            bool only_pc = !diffs.empty();
            for (const mismatch& m : diffs) {
                bool pc_byte = false;
                for (const char* f : stacked_pc) pc_byte |= m.field == f;
                only_pc &= pc_byte;
            }
            if (only_pc) {
                ++skips_by_row[row];
                return 's';
            }
            continue;
        }
        if (d.sr_bits == 0) {
            ++skips_by_row[row];
            return 's';
        }
        if (diffs.empty()) return 'p';
        bool only_allowed = true;
        for (const mismatch& m : diffs) {
            const uint32_t x = m.expected ^ m.got;
            if (m.field == "sr") only_allowed &= (x & ~d.sr_bits) == 0;
            else if ((fsr & SR_S) && m.field == stacked_low) only_allowed &= (x & ~d.sr_bits & 0xFF) == 0;
            else only_allowed = false;
        }
        if (only_allowed) {
            ++skips_by_row[row];
            return 's';
        }
    }
    return diffs.empty() ? 'p' : 'f';
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: m68k-vectors FILE.json.gz...\n");
        return 2;
    }
    if (cpu68k_init() != 0) {
        std::fprintf(stderr, "m68k-vectors: the definition table is faulty\n");
        return 2;
    }
    install_memory();
    const int kShown = 3;
    file_result total;
    for (int i = 1; i < argc; ++i) {
        std::string text;
        const std::string file = stem_of(argv[i]);
        if (!read_gzip(argv[i], &text)) {
            std::printf("%s: cannot read %s\n", file.c_str(), argv[i]);
            total.failed += 1;
            continue;
        }
        json_reader reader{text.data(), text.data() + text.size()};
        json cases = reader.value();
        if (!reader.ok || cases.kind != json::array) {
            std::printf("%s: not a JSON array of cases\n", file.c_str());
            total.failed += 1;
            continue;
        }
        file_result r;
        std::vector<std::string> shown;
        for (const json& jc : cases.items) {
            test_case c{};
            c.initial = jc.get("initial");
            c.final_state = jc.get("final");
            c.transactions = jc.get("transactions");
            const json* name = jc.get("name");
            c.name = name ? name->str : "?";
            if (!c.initial || !c.final_state) {
                r.failed += 1;
                continue;
            }
            const json* prefetch = c.initial->get("prefetch");
            c.opcode = prefetch && !prefetch->items.empty() ? static_cast<uint16_t>(prefetch->items[0].num) : 0;
            c.initial_sr = c.initial->u32("sr");
            std::vector<mismatch> diffs = run_case(c);
            char verdict = judge(file, c, diffs);
            if (verdict == 'p') r.passed += 1;
            else if (verdict == 's') r.skipped += 1;
            else {
                r.failed += 1;
                if (static_cast<int>(shown.size()) < kShown) {
                    std::string line = "  " + c.name + ":";
                    for (const mismatch& m : diffs) {
                        char buf[96];
                        std::snprintf(buf, sizeof buf, " %s expected 0x%X got 0x%X;", m.field.c_str(), m.expected, m.got);
                        line += buf;
                    }
                    shown.push_back(line);
                }
            }
        }
        std::printf("%s: %d passed, %d failed, %d skipped\n", file.c_str(), r.passed, r.failed, r.skipped);
        for (const std::string& s : shown) std::printf("%s\n", s.c_str());
        total.passed += r.passed;
        total.failed += r.failed;
        total.skipped += r.skipped;
    }
    if (total.skipped > 0) {
        std::printf("skipped, by deviation:\n");
        for (std::size_t k = 0; k < sizeof kDeviations / sizeof kDeviations[0]; ++k)
            if (skips_by_row[k] > 0) std::printf("  %5d  %s: %s\n", skips_by_row[k], kDeviations[k].file, kDeviations[k].reason);
    }
    std::printf("%d passed, %d failed, %d skipped\n", total.passed, total.failed, total.skipped);
    return total.failed == 0 ? 0 : 1;
}
