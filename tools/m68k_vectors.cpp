// m68k-vectors FILE.json.gz...: runs 68000 single-instruction test vectors
// one instruction at a time, as the work-RAM interpreter runs them, on a
// flat 16 MB memory installed in mem68k_map, and compares registers, the
// memory the case lists (exception frames included) and clocks. Prints one
// line per file, the first mismatches of each file, and the totals; exits 1
// if any case failed. Cases where the console differs from the bare chip are
// counted as skipped, and only through the table kDeviations below.
#include "machine/machine.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include "tools/vector_files.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using json = vector_json;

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
    uint32_t length;   // the chip's clocks
};

// The one deliberate difference from the bare chip: on the console TAS
// never writes its operand back, because the bus does not complete the
// read-modify-write cycle. A case passes it when the only differences are
// the bytes of the chip's TAS write, left as they were.
bool tas_write_back(const test_case& c, const std::string& field, uint32_t expected, uint32_t got) {
    if (!c.transactions || expected != (got | 0x80) || expected == got) return false;
    for (const json& t : *c.transactions) {
        if (t.size() < 8 || t[0] != "w" || t[4] != ".b") continue;
        // The byte travels on the lower half when only LDS is asserted.
        const uint32_t address = (t[3].get<uint32_t>() & ~1u) | (t[7].get<int>() != 0 && t[6].get<int>() == 0 ? 1 : 0);
        char name[32];
        std::snprintf(name, sizeof name, "ram[%06X]", address & 0xFFFFFF);
        if (field == name) return true;
    }
    return false;
}

// Cases this machine cannot match on purpose, each with its reason; a case
// is set aside only when every difference it shows is allowed by the row.
struct deviation {
    const char* file;   // file name without .json.gz
    bool (*allowed)(const test_case&, const std::string& field, uint32_t expected, uint32_t got);
    const char* reason;
};

const deviation kDeviations[] = {
    {"TAS", tas_write_back, "TAS on memory: the console's bus never completes the write-back the bare chip makes"},
};

struct file_result { int passed = 0, failed = 0, skipped = 0; };

struct mismatch { std::string field; uint32_t expected, got; };

// Runs one case; returns the mismatches (empty when it matches).
std::vector<mismatch> run_case(const test_case& c) {
    const json& in = *c.initial;
    const json& out = *c.final_state;
    static const char* const dnames[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    static const char* const anames[7] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6"};

    cpu68k_state& st = cpu68k_regs_state;
    for (int k = 0; k < 8; ++k) st.regs[k] = vector_u32(in, dnames[k]);
    for (int k = 0; k < 7; ++k) st.regs[8 + k] = vector_u32(in, anames[k]);
    const uint32_t sr = vector_u32(in, "sr") & 0xFFFF;
    st.regs[15] = (sr & SR_S) ? vector_u32(in, "ssp") : vector_u32(in, "usp");
    st.sp_other = (sr & SR_S) ? vector_u32(in, "usp") : vector_u32(in, "ssp");
    st.sr = sr;
    st.stop = CPU68K_RUNNING;
    st.in_illegal = 0;
    const uint32_t pc = vector_u32(in, "pc") - 4;
    st.pc = pc;
    for (uint32_t a : dirty) mem[a] = 0;
    dirty.clear();
    if (auto ram = in.find("ram"); ram != in.end())
        for (const json& b : *ram) store_byte(b[0].get<uint32_t>(), b[1].get<uint32_t>());

    std::vector<mismatch> diffs;
    cpu68k_live_regs.pc = pc;
    cpu68k_live_regs.sr = sr;
    cpu68k_live_regs.regs = st.regs;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
    cpu68k_clocks = 0;
    cpu68k_step();
    st.pc = cpu68k_live_regs.pc;
    st.sr = cpu68k_live_regs.sr;
    fatal_error_clear();

    auto check = [&](const std::string& field, uint32_t expected, uint32_t got) {
        if (expected != got) diffs.push_back({field, expected, got});
    };
    for (int k = 0; k < 8; ++k) check(dnames[k], vector_u32(out, dnames[k]), st.regs[k]);
    for (int k = 0; k < 7; ++k) check(anames[k], vector_u32(out, anames[k]), st.regs[8 + k]);
    const uint32_t fsr = vector_u32(out, "sr") & 0xFFFF;
    check("sr", fsr, st.sr & 0xFFFF);
    const bool s_now = st.sr & SR_S;
    check("usp", vector_u32(out, "usp"), s_now ? st.sp_other : st.regs[15]);
    check("ssp", vector_u32(out, "ssp"), s_now ? st.regs[15] : st.sp_other);
    // The chip's pc runs two words ahead of the next instruction, except
    // when STOP has stopped it before it fetched them.
    const uint32_t ahead = st.stop == CPU68K_STOPPED ? 0 : 4;
    check("pc", vector_u32(out, "pc"), st.pc + ahead);
    check("clocks", c.length, cpu68k_clocks);
    if (auto ram = out.find("ram"); ram != out.end())
        for (const json& b : *ram) {
            const uint32_t a = b[0].get<uint32_t>();
            char field[32];
            std::snprintf(field, sizeof field, "ram[%06X]", a & 0xFFFFFF);
            check(field, b[1].get<uint32_t>(), fetch_byte(a));
        }
    return diffs;
}

// Classifies a case: 'p' passed, 's' set aside by a deviation, 'f' failed.
int skips_by_row[sizeof kDeviations / sizeof kDeviations[0]];

char judge(const std::string& file, const test_case& c, const std::vector<mismatch>& diffs) {
    if (diffs.empty()) return 'p';
    for (const deviation& d : kDeviations) {
        if (file != d.file) continue;
        bool all = true;
        for (const mismatch& m : diffs) all = all && d.allowed(c, m.field, m.expected, m.got);
        if (all) {
            ++skips_by_row[&d - kDeviations];
            return 's';
        }
    }
    return 'f';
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
        const std::string file = vector_file_stem(argv[i]);
        json cases;
        std::string error;
        if (!vector_file_read(argv[i], &cases, &error)) {
            std::printf("%s: %s (%s)\n", file.c_str(), error.c_str(), argv[i]);
            total.failed += 1;
            continue;
        }
        file_result r;
        std::vector<std::string> shown;
        for (const json& jc : cases) {
            test_case c{};
            auto member = [&](const char* key) -> const json* {
                auto it = jc.find(key);
                return it != jc.end() && it->is_structured() ? &*it : nullptr;
            };
            c.initial = member("initial");
            c.final_state = member("final");
            c.transactions = member("transactions");
            c.name = jc.value("name", std::string("?"));
            if (!c.initial || !c.final_state) {
                r.failed += 1;
                continue;
            }
            auto prefetch = c.initial->find("prefetch");
            c.opcode = prefetch != c.initial->end() && !prefetch->empty() ? (*prefetch)[0].get<uint16_t>() : 0;
            c.length = jc.value("length", 0u);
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
