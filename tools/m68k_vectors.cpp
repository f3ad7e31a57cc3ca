// m68k-vectors FILE.json.gz...: runs 68000 single-instruction test vectors
// through the decoder and the flag-computing routine of each opcode, on a
// flat 16 MB memory installed in mem68k_map. Prints one line per file, the
// first mismatches of each file, and the totals; exits 1 if any case failed.
// Cases where this machine differs from the chip on purpose are counted as
// skipped, and only through the table kDeviations below.
#include "machine/machine.h"
#include "machine/report.h"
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
    uint32_t initial_sr;
};

bool has_address_error(const test_case& c) {
    if (!c.transactions) return false;
    for (const json& t : *c.transactions)
        if (!t.empty() && (t[0] == "re" || t[0] == "we")) return true;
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
    for (const json& t : *c.transactions)
        if (t.size() >= 8 && t[0] == "r" && t[4] == ".b") {
            // The byte travels on the lower half when LDS is asserted, else on the upper.
            const uint32_t data = t[5].get<uint32_t>();
            out.push_back(t[7].get<int>() != 0 ? data & 0xFF : (data >> 8) & 0xFF);
        }
    return out;
}
bool always(const test_case&) { return true; }
bool not_bcd(uint32_t b) { return (b & 15) > 9 || (b >> 4) > 9; }
uint32_t initial_d(const test_case& c, uint32_t n) {
    static const char* const names[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    return vector_u32(*c.initial, names[n & 7]);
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
    st.stop = 0;
    const uint32_t pc = vector_u32(in, "pc") - 4;
    st.pc = pc;
    for (uint32_t a : dirty) mem[a] = 0;
    dirty.clear();
    if (auto ram = in.find("ram"); ram != in.end())
        for (const json& b : *ram) store_byte(b[0].get<uint32_t>(), b[1].get<uint32_t>());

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
    machine_take_quit_request();   // ILLEGAL, RESET, STOP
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
    check("pc", vector_u32(out, "pc"), st.pc + 4);
    if (auto ram = out.find("ram"); ram != out.end())
        for (const json& b : *ram) {
            const uint32_t a = b[0].get<uint32_t>();
            char field[32];
            std::snprintf(field, sizeof field, "ram[%06X]", a & 0xFFFFFF);
            check(field, b[1].get<uint32_t>(), fetch_byte(a));
        }
    return diffs;
}

// Classifies a case: 'p' passed, 's' skipped, 'f' failed.
int skips_by_row[sizeof kDeviations / sizeof kDeviations[0]];

char judge(const std::string& file, const test_case& c, const std::vector<mismatch>& diffs) {
    // The low byte of a stacked status word, if the instruction entered an exception.
    const uint32_t fsr = vector_u32(*c.final_state, "sr");
    const uint32_t ssp = vector_u32(*c.final_state, "ssp");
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
            c.initial_sr = vector_u32(*c.initial, "sr");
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
