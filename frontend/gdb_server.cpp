// GDB's remote protocol, the target's side (see gdb_server.h).
//
// The 68000 is described to GDB by a target description (the m68k core
// feature: d0-d7, a0-a5, fp, sp, ps, pc), so the register packets carry
// exactly those 18 registers, each 32 bits, big-endian hex. Breakpoints of
// both kinds are addresses the hook compares; nothing is written into the
// code. A write watchpoint compares the watched work-RAM bytes before each
// instruction and stops once they have changed (a write of the same value
// goes unseen).
#include "frontend/gdb_server.h"
#include "base/machine_state.h"
#include "m68000/cpu68k.h"
#include "machine/debug_access.h"
#include <cstring>

namespace {
// Register numbers used by 'g', 'G', 'p' and 'P': 0-15 are regs[0..15] (d0-d7, a0-a7), 16 is the
// status register and 17 is the pc. This is the order of the target description.
constexpr int kRegisters = 18;          // d0-d7, a0-a7, sr, pc
constexpr int kMaxBreakpoints = 64;
constexpr int kMaxWatchpoints = 8;
// Longest write watchpoint in bytes, which is also the size of each watchpoint's snapshot.
constexpr uint32_t kMaxWatchBytes = 16;
// Addresses at or above this are watched by their low 16 bits. For example, 0xFF1234 and 0xE01234
// both watch work RAM offset 0x1234.
constexpr uint32_t kRamBase = 0xE00000;

// Served in slices by qXfer:features:read; the slicing counts its length without the terminating
// NUL.
constexpr char kTargetXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
    "<target version=\"1.0\">\n"
    "  <architecture>m68k</architecture>\n"
    "  <feature name=\"org.gnu.gdb.m68k.core\">\n"
    "    <reg name=\"d0\" bitsize=\"32\"/>\n    <reg name=\"d1\" bitsize=\"32\"/>\n"
    "    <reg name=\"d2\" bitsize=\"32\"/>\n    <reg name=\"d3\" bitsize=\"32\"/>\n"
    "    <reg name=\"d4\" bitsize=\"32\"/>\n    <reg name=\"d5\" bitsize=\"32\"/>\n"
    "    <reg name=\"d6\" bitsize=\"32\"/>\n    <reg name=\"d7\" bitsize=\"32\"/>\n"
    "    <reg name=\"a0\" bitsize=\"32\" type=\"data_ptr\"/>\n    <reg name=\"a1\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a2\" bitsize=\"32\" type=\"data_ptr\"/>\n    <reg name=\"a3\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a4\" bitsize=\"32\" type=\"data_ptr\"/>\n    <reg name=\"a5\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"fp\" bitsize=\"32\" type=\"data_ptr\"/>\n    <reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"ps\" bitsize=\"32\"/>\n"
    "    <reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>\n"
    "  </feature>\n"
    "</target>\n";

// Packet reader states: idle between packets, data after '$', escape after '}', and check1/check2
// for the two checksum digits after '#'.
enum class parse { idle, data, escape, check1, check2 };
// Why the machine last stopped, set by the hook or by Ctrl-C and turned into the stop reply.
enum class stop_kind { none, signal_trap, interrupt, watch };

struct watchpoint {
    uint32_t address;        // offset in work RAM
    uint32_t length;
    // The stop reply names this rather than the offset. For example, named 0xFFFF8000 is stored as
    // offset 0x8000 but reported back as 0xFFFF8000.
    uint32_t named;          // the address as the debugger gave it
    // Last value seen for each watched byte; only the first length entries are used.
    uint8_t seen[kMaxWatchBytes];
};

struct session {
    bool active = false;
    bool closing = false;
    // Cleared by QStartNoAckMode. While it is set, each finished packet gets '+' or '-', and a '-'
    // from the debugger resends last_reply.
    bool acks = true;
    // Starts true, so nothing runs until the first continue or step.
    bool held = true;
    parse state = parse::idle;
    std::string packet;      // the packet being read (unescaped)
    // Set when the packet outgrows kGdbPacketMax. The packet is then refused when its checksum
    // arrives, whatever the checksum says.
    bool overlong = false;
    // Sum modulo 256 of the raw bytes between '$' and '#', escape bytes included, compared with
    // check.
    uint8_t sum = 0;
    int check = 0;           // the checksum's digits as read
    std::string last_reply;  // framed, for a resend on '-'
    // Run control, read by the hook.
    bool stepping = false;
    // A step takes two calls of the hook. The first lets the instruction at the resume pc run and
    // sets this flag; the second stops before the next instruction.
    bool stepped = false;    // the step's one instruction has run
    // Set by each resume, so a breakpoint on the pc the machine resumes from is passed once
    // instead of stopping it at once.
    bool skip_at_start = false;
    uint32_t start_pc = 0;
    stop_kind why = stop_kind::none;
    uint32_t watch_hit = 0;
    // Instruction addresses masked to 24 bits, with no duplicates and in no order.
    uint32_t breakpoints[kMaxBreakpoints];
    int breakpoint_count = 0;
    watchpoint watches[kMaxWatchpoints];
    int watch_count = 0;
};

// The one session; gdb_session_start replaces it wholesale.
session s;
// Replies and acknowledgements waiting for the link, which clears this after sending.
std::string output;

int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the low 4*digits bits of value as lowercase hex, most significant digit first. For
// example, 0x1A with 4 digits gives "001a".
void put_hex(std::string& out, uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) out += kDigits[(value >> (4 * i)) & 15];
}

// Reads a hex number of at most 8 digits at text[*at]; false when there is none.
bool read_hex(const std::string& text, size_t* at, uint32_t* value) {
    uint32_t v = 0;
    size_t i = *at;
    int n = 0;
    for (; i < text.size() && hex_digit(text[i]) >= 0; ++i, ++n) {
        // A ninth digit fails the whole number rather than truncating it, so the value never
        // overflows 32 bits. *at and *value change only on success.
        if (n == 8) return false;
        v = v << 4 | static_cast<uint32_t>(hex_digit(text[i]));
    }
    if (n == 0) return false;
    *at = i;
    *value = v;
    return true;
}

// Consumes one expected separator; false at the end of text or on any other character.
bool expect(const std::string& text, size_t* at, char c) {
    if (*at >= text.size() || text[*at] != c) return false;
    ++*at;
    return true;
}

// Frames a reply as $body#xx. Each '$', '#', '}' or '*' goes out as '}' followed by the byte xor
// 0x20, and the checksum sums every byte sent between '$' and '#'. For example, "OK" gives
// "$OK#9a" (0x4F + 0x4B = 0x9A).
void send(const std::string& body) {
    std::string framed = "$";
    uint8_t sum = 0;
    for (char c : body) {
        if (c == '$' || c == '#' || c == '}' || c == '*') {
            framed += '}';
            sum = static_cast<uint8_t>(sum + '}');
            c = static_cast<char>(c ^ 0x20);
        }
        framed += c;
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    }
    framed += '#';
    put_hex(framed, sum, 2);
    output += framed;
    // Each reply replaces the last one, so only the latest can be resent.
    s.last_reply = framed;
}

uint32_t read_register(int n) {
    if (n < 16) return cpu68k_regs_state.regs[n];
    // The status register is 16 bits, so the upper half of the 32-bit ps is sent as zero.
    if (n == 16) return cpu68k_regs_state.sr & 0xFFFF;
    // Any number above 16 reaches here; callers pass only 17, the pc.
    return cpu68k_regs_state.pc;
}

void write_register(int n, uint32_t v) {
    if (n < 16) {
        cpu68k_regs_state.regs[n] = v;
    } else if (n == 16) {
        // The stack pointers change places when the supervisor bit does.
        if ((v ^ cpu68k_regs_state.sr) & SR_S) {
            const uint32_t other = cpu68k_regs_state.sp_other;
            cpu68k_regs_state.sp_other = cpu68k_regs_state.regs[15];
            cpu68k_regs_state.regs[15] = other;
        }
        // For example, writing 0xFFFF stores 0xA71F.
        cpu68k_regs_state.sr = v & 0xA71F;   // the bits the 68000 has
    } else {
        // The pc is kept to 24 bits.
        cpu68k_regs_state.pc = v & 0xFFFFFF;
    }
}

// Records the current bytes of every watch, so only changes made after this point stop the
// machine.
void take_watch_snapshots() {
    for (int i = 0; i < s.watch_count; ++i) {
        watchpoint& w = s.watches[i];
        // The mask wraps a watch past the end of the 64 KiB work RAM. For example, offset 0xFFFE
        // with length 4 reads offsets 0xFFFE, 0xFFFF, 0 and 1.
        for (uint32_t k = 0; k < w.length; ++k) w.seen[k] = cpu68k_ram[(w.address + k) & 0xFFFF];
    }
}

// The hook: asked before each instruction while a session lasts.
bool before_instruction(uint32_t pc) {
    // Watchpoints are checked before stepping and breakpoints, so a change is reported even on a
    // step. The snapshot is refreshed as it is compared, so each change stops the machine once.
    for (int i = 0; i < s.watch_count; ++i) {
        watchpoint& w = s.watches[i];
        bool changed = false;
        for (uint32_t k = 0; k < w.length; ++k) {
            const uint8_t now = cpu68k_ram[(w.address + k) & 0xFFFF];
            changed |= now != w.seen[k];
            w.seen[k] = now;
        }
        if (changed) {
            s.why = stop_kind::watch;
            s.watch_hit = w.named;
            return true;
        }
    }
    // While stepping, breakpoints are not consulted; the step always stops after exactly one
    // instruction.
    if (s.stepping) {
        if (s.stepped) {
            s.why = stop_kind::signal_trap;
            return true;
        }
        s.stepped = true;
        return false;
    }
    // Only the first instruction after a resume is exempt; a breakpoint on that pc stops the
    // machine the next time it is reached.
    if (s.skip_at_start) {
        // The instruction a continue starts from runs even with a breakpoint on it.
        s.skip_at_start = false;
        if (pc == s.start_pc) return false;
    }
    for (int i = 0; i < s.breakpoint_count; ++i)
        if (s.breakpoints[i] == pc) {
            s.why = stop_kind::signal_trap;
            return true;
        }
    return false;
}

// T02 reports signal 2 (SIGINT) and T05 signal 5 (SIGTRAP). The watch form names the address, for
// example "T05watch:00ff1234;".
void stop_reply() {
    std::string r;
    switch (s.why) {
    case stop_kind::interrupt: r = "T02"; break;
    case stop_kind::watch:
        r = "T05watch:";
        put_hex(r, s.watch_hit, 8);
        r += ';';
        break;
    default: r = "T05"; break;
    }
    send(r);
}

// Releases the machine and clears the step and stop state; it sends no reply, since the stop reply
// comes when the machine stops again.
void resume(bool step) {
    s.held = false;
    s.stepping = step;
    s.stepped = false;
    s.skip_at_start = true;
    s.start_pc = cpu68k_regs_state.pc & 0xFFFFFF;
    s.why = stop_kind::none;
    take_watch_snapshots();
    // With nothing to stop at, the 68000 runs its blocks at full speed.
    const bool watching = step || s.breakpoint_count > 0 || s.watch_count > 0;
    // Without the hook, only Ctrl-C can stop the machine, and it takes effect between frames.
    cpu68k_debug_hook = watching ? before_instruction : nullptr;
}

// 'c [addr]', 's [addr]', 'C sig[;addr]', 'S sig[;addr]'.
void run_command(const std::string& p, bool step, bool with_signal) {
    // Parsing starts after the command letter. An address, if given, becomes the new pc; for
    // example, "c1000" resumes at 0x1000.
    size_t at = 1;
    uint32_t value = 0;
    if (with_signal) {
        // The signal number is required but is otherwise ignored.
        if (!read_hex(p, &at, &value)) return send("E01");
        // The address follows a ';'. For example, "C05;2000" drops signal 5 and resumes at 0x2000.
        if (at < p.size() && !expect(p, &at, ';')) return send("E01");
    }
    if (at < p.size()) {
        if (!read_hex(p, &at, &value) || at != p.size()) return send("E01");
        cpu68k_regs_state.pc = value & 0xFFFFFF;
    }
    resume(step);
}

// Adding an address already present succeeds without a second copy, so a single 'z' removes it.
// False only when all 64 slots are full.
bool add_breakpoint(uint32_t address) {
    for (int i = 0; i < s.breakpoint_count; ++i)
        if (s.breakpoints[i] == address) return true;
    if (s.breakpoint_count == kMaxBreakpoints) return false;
    s.breakpoints[s.breakpoint_count++] = address;
    return true;
}

// Removal moves the last entry into the freed slot without rechecking it, which is enough because
// addresses are unique.
void remove_breakpoint(uint32_t address) {
    for (int i = 0; i < s.breakpoint_count; ++i)
        if (s.breakpoints[i] == address) s.breakpoints[i] = s.breakpoints[--s.breakpoint_count];
}

// 'Z type,addr,kind' and 'z type,addr,kind'.
void point_command(const std::string& p) {
    const bool insert = p[0] == 'Z';
    size_t at = 1;
    uint32_t type = 0, named = 0, kind = 0;
    if (!read_hex(p, &at, &type) || !expect(p, &at, ',') || !read_hex(p, &at, &named) || !expect(p, &at, ',') ||
        !read_hex(p, &at, &kind))
        return send("E01");
    // Breakpoints are compared in 24 bits, so 0x00001000 and 0xFF001000 name the same one.
    const uint32_t address = named & 0xFFFFFF;
    // Types 0 and 1 (software and hardware) are handled alike, and kind is ignored for them.
    if (type == 0 || type == 1) {
        if (!insert) remove_breakpoint(address);
        else if (!add_breakpoint(address)) return send("E28");
        return send("OK");
    }
    // An empty reply tells GDB that this packet type is not supported.
    if (type != 2) return send("");   // read and access watchpoints: not offered
    // kind is the byte count, from 1 to 16. For example, "Z2,ff1234,2" watches offsets 0x1234 and
    // 0x1235.
    const bool in_ram = address >= kRamBase && kind >= 1 && kind <= kMaxWatchBytes;
    if (!in_ram) return send("E22");
    const uint32_t offset = address & 0xFFFF;
    // A watch matches only on both offset and length; removing one with another length changes
    // nothing and still answers OK.
    for (int i = 0; i < s.watch_count; ++i)
        if (s.watches[i].address == offset && s.watches[i].length == kind) {
            if (!insert) s.watches[i] = s.watches[--s.watch_count];
            return send("OK");
        }
    if (!insert) return send("OK");
    if (s.watch_count == kMaxWatchpoints) return send("E28");
    watchpoint& w = s.watches[s.watch_count++];
    w.address = offset;
    w.length = kind;
    w.named = named;
    // Snapshot taken at insertion, so only later changes count.
    for (uint32_t k = 0; k < kind; ++k) w.seen[k] = cpu68k_ram[(offset + k) & 0xFFFF];
    send("OK");
}

// 'm addr,length': each byte comes from machine_peek as two hex digits.
void read_memory(const std::string& p) {
    size_t at = 1;
    uint32_t address = 0, length = 0;
    if (!read_hex(p, &at, &address) || !expect(p, &at, ',') || !read_hex(p, &at, &length) || at != p.size())
        return send("E01");
    // Clamped to (4096 - 16) / 2 = 2040 bytes so the hex reply fits in a packet; a longer request
    // gets only the first 2040 bytes.
    if (length > (kGdbPacketMax - 16) / 2) length = (kGdbPacketMax - 16) / 2;
    std::string r;
    for (uint32_t i = 0; i < length; ++i) put_hex(r, machine_peek(address + i), 2);
    send(r);
}

void write_memory(const std::string& p) {
    size_t at = 1;
    uint32_t address = 0, length = 0;
    if (!read_hex(p, &at, &address) || !expect(p, &at, ',') || !read_hex(p, &at, &length) || !expect(p, &at, ':'))
        return send("E01");
    // Exactly two hex digits per byte must follow the ':'; for example, "M1000,2:abcd" writes 0xab
    // and 0xcd.
    if (p.size() - at != 2ull * length) return send("E01");
    bool all = true;
    for (uint32_t i = 0; i < length; ++i) {
        const int hi = hex_digit(p[at + 2 * i]), lo = hex_digit(p[at + 2 * i + 1]);
        if (hi < 0 || lo < 0) return send("E01");
        // Every byte is tried even after a failed poke; any failure turns the reply into E0e.
        all &= machine_poke(address + i, static_cast<uint8_t>(hi << 4 | lo));
    }
    take_watch_snapshots();   // the debugger's own writes do not trigger its watchpoints
    send(all ? "OK" : "E0e");
}

void read_registers() {
    std::string r;
    for (int n = 0; n < kRegisters; ++n) put_hex(r, read_register(n), 8);
    send(r);
}

// Reads exactly eight hex digits starting at at, the fixed width of every register. Characters
// after them are left for the caller to check.
bool parse_register_value(const std::string& p, size_t at, uint32_t* value) {
    if (p.size() - at < 8) return false;
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        const int d = hex_digit(p[at + i]);
        if (d < 0) return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

void write_registers(const std::string& p) {
    // 'G' carries 1 + 8 * 18 = 145 characters. All registers are parsed before any is written, so
    // one bad digit changes nothing.
    if (p.size() != 1 + 8 * kRegisters) return send("E01");
    uint32_t values[kRegisters];
    for (int n = 0; n < kRegisters; ++n)
        if (!parse_register_value(p, 1 + 8 * n, &values[n])) return send("E01");
    for (int n = 0; n < kRegisters; ++n) write_register(n, values[n]);
    send("OK");
}

// 'p n' reads one register and 'P n=value' writes one, with n in hex. For example, "p11" reads
// register 17, the pc.
void one_register(const std::string& p) {
    size_t at = 1;
    uint32_t n = 0;
    if (!read_hex(p, &at, &n)) return send("E01");
    if (n >= kRegisters) return send("E00");
    if (p[0] == 'p') {
        if (at != p.size()) return send("E01");
        std::string r;
        put_hex(r, read_register(static_cast<int>(n)), 8);
        return send(r);
    }
    uint32_t v = 0;
    // After '=', exactly eight digits must remain.
    if (!expect(p, &at, '=') || p.size() - at != 8 || !parse_register_value(p, at, &v)) return send("E01");
    write_register(static_cast<int>(n), v);
    send("OK");
}

// qXfer:features:read:target.xml:offset,length
void read_features(const std::string& p) {
    static constexpr char kPrefix[] = "qXfer:features:read:target.xml:";
    const size_t prefix = sizeof kPrefix - 1;
    if (p.compare(0, prefix, kPrefix) != 0) return send("E00");
    size_t at = prefix;
    uint32_t offset = 0, length = 0;
    if (!read_hex(p, &at, &offset) || !expect(p, &at, ',') || !read_hex(p, &at, &length) || at != p.size())
        return send("E01");
    const size_t total = sizeof kTargetXml - 1;
    // Each slice is at most 2048 bytes. 'l' marks the last slice and 'm' means more follows; an
    // offset at or past the end gets a bare 'l'.
    if (length > kGdbPacketMax / 2) length = kGdbPacketMax / 2;
    if (offset >= total) return send("l");
    const size_t n = total - offset < length ? total - offset : length;
    std::string r(1, offset + n >= total ? 'l' : 'm');
    r.append(kTargetXml + offset, n);
    send(r);
}

// Detach or kill: the link closes the connection, and the machine runs on.
void close_session() { s.closing = true; }

void query(const std::string& p) {
    if (p.rfind("qSupported", 0) == 0) {
        // The size is sent as four hex digits: 4096 is "1000".
        std::string r = "PacketSize=";
        put_hex(r, static_cast<uint32_t>(kGdbPacketMax), 4);
        r += ";qXfer:features:read+;QStartNoAckMode+;swbreak+;hwbreak+;vContSupported+";
        return send(r);
    }
    if (p.rfind("qXfer:features:read:", 0) == 0) return read_features(p);
    if (p == "qAttached") return send("1");
    // One thread, numbered 1: qfThreadInfo lists it and qsThreadInfo ends the list.
    if (p == "qC") return send("QC1");
    if (p == "qfThreadInfo") return send("m1");
    if (p == "qsThreadInfo") return send("l");
    if (p == "qOffsets") return send("Text=0;Data=0;Bss=0");
    if (p.rfind("qSymbol", 0) == 0) return send("OK");
    send("");
}

// Routes a packet by its first character; unknown packets get the empty reply.
void dispatch(const std::string& p) {
    if (p.empty()) return send("");
    switch (p[0]) {
    case '?': return stop_reply();
    case 'g': return p.size() == 1 ? read_registers() : send("E01");
    case 'G': return write_registers(p);
    case 'p': case 'P': return one_register(p);
    case 'm': return read_memory(p);
    case 'M': return write_memory(p);
    case 'c': return run_command(p, false, false);
    case 's': return run_command(p, true, false);
    case 'C': return run_command(p, false, true);
    case 'S': return run_command(p, true, true);
    case 'Z': case 'z': return point_command(p);
    // There is only one thread, so thread selection and thread queries are simply answered OK.
    case 'H': return send("OK");
    case 'T': return send("OK");
    case 'D':
        // 'D' gets its OK before closing, while 'k' gets no reply.
        send("OK");
        return close_session();
    case 'k': return close_session();
    case 'q': return query(p);
    case 'Q':
        // The OK is framed before acknowledgements stop; this packet was already acknowledged in
        // packet_complete.
        if (p == "QStartNoAckMode") {
            send("OK");
            s.acks = false;
            return;
        }
        return send("");
    case 'v':
        if (p == "vCont?") return send("vCont;c;C;s;S");
        if (p.rfind("vCont;", 0) == 0 && p.size() > 6) {
            // One action for the one thread: the first decides.
            const char a = p[6];
            if (a == 'c' || a == 'C') return resume(false);
            if (a == 's' || a == 'S') return resume(true);
            return send("E01");
        }
        if (p.rfind("vKill", 0) == 0) {
            send("OK");
            return close_session();
        }
        return send("");
    default: return send("");
    }
}

// A packet is dispatched only when it fit and its checksum matched. The '+' or '-' is queued
// before the reply so it goes out first.
void packet_complete() {
    const bool good = !s.overlong && s.check == s.sum;
    if (s.acks) output += good ? '+' : '-';
    if (good) dispatch(s.packet);
    s.packet.clear();
    s.overlong = false;
    s.state = parse::idle;
}

// Once the packet reaches kGdbPacketMax bytes, the remaining bytes are discarded.
void data_byte(uint8_t c) {
    if (s.packet.size() >= kGdbPacketMax) {
        s.overlong = true;
        return;
    }
    s.packet += static_cast<char>(c);
}
}  // namespace

void gdb_session_start() {
    // Resets every breakpoint, watch, ack mode and reader state. The stop kind is signal_trap, so
    // a '?' right after connecting answers T05.
    s = session{};
    s.active = true;
    s.why = stop_kind::signal_trap;
    output.clear();
    cpu68k_debug_hook = nullptr;   // set by each resume that has something to stop at
}

// Only what the hook and the link read is cleared here; gdb_session_start resets the rest.
void gdb_session_end() {
    s.active = false;
    s.held = false;
    s.breakpoint_count = 0;
    s.watch_count = 0;
    cpu68k_debug_hook = nullptr;
}

bool gdb_session_active() { return s.active; }
bool gdb_session_closing() { return s.closing; }
std::string& gdb_output() { return output; }
bool gdb_holds_machine() { return s.active && s.held; }

// Called after the hook stopped the frame, with why already set by it. Clearing stepping means the
// next continue is not treated as a step.
void gdb_machine_stopped() {
    s.held = true;
    s.stepping = false;
    stop_reply();
}

void gdb_receive(const uint8_t* bytes, size_t size) {
    // Reading stops once the session is closing, so bytes after 'D', 'k' or vKill are not handled.
    for (size_t i = 0; i < size && !s.closing; ++i) {
        const uint8_t c = bytes[i];
        switch (s.state) {
        case parse::idle:
            if (c == '$') {
                s.state = parse::data;
                s.sum = 0;
                s.packet.clear();
                s.overlong = false;
            } else if (c == 0x03) {
                // Ctrl-C: the machine stops where it is (between frames).
                if (!s.held) {
                    s.held = true;
                    s.stepping = false;
                    s.why = stop_kind::interrupt;
                    stop_reply();
                }
            } else if (c == '-' && s.acks && !s.last_reply.empty()) {
                output += s.last_reply;
            }
            break;   // '+' and noise between packets are ignored
        case parse::data:
            if (c == '#') {
                s.state = parse::check1;
                break;
            }
            // The checksum counts the '}' and the escaped byte as they were sent, not the
            // unescaped value.
            s.sum = static_cast<uint8_t>(s.sum + c);
            if (c == '}') s.state = parse::escape;
            else if (c == '$') {   // a new packet before this one ended: start again
                s.sum = 0;
                s.packet.clear();
                s.overlong = false;
            } else data_byte(c);
            break;
        case parse::escape:
            s.sum = static_cast<uint8_t>(s.sum + c);
            data_byte(c ^ 0x20);
            s.state = parse::data;
            break;
        case parse::check1:
        case parse::check2: {
            const int d = hex_digit(c);
            // A non-hex checksum digit drops the packet with a '-' and returns the reader to idle.
            if (d < 0) {
                if (s.acks) output += '-';
                s.packet.clear();
                s.state = parse::idle;
                break;
            }
            if (s.state == parse::check1) {
                s.check = d << 4;
                s.state = parse::check2;
            } else {
                // For example, "#9a" gives check 0x9a.
                s.check |= d;
                packet_complete();
            }
            break;
        }
        }
    }
}
