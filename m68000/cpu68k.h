// The 68000 as the rest of the machine sees it: the register file, the live
// registers of a run, one row of the instruction-definition table,
// one decoded instruction, and the entry points (init, reset, run to a bound,
// interrupts and exceptions).
#pragma once
#include <cstdint>
#include "base/cpu68k_state.h"
#include "base/machine_state.h"

// Registers as the routines see them inside cpu68k_run.
struct cpu68k_live {
    uint32_t sr;
    uint32_t pc;
    uint32_t* regs;        // points at cpu68k_state::regs
};

// Status register bits.
enum : uint32_t {
    SR_C = 1u << 0, SR_V = 1u << 1, SR_Z = 1u << 2, SR_N = 1u << 3, SR_X = 1u << 4,
    SR_MASK = 7u << 8, SR_S = 1u << 13, SR_T = 1u << 15,
};

// The access of an address error, as cpu68k_address_error takes it: the
// read bit of the access word, and program space (else data).
enum : uint32_t { CPU68K_ACCESS_READ = 0x10, CPU68K_ACCESS_PROGRAM = 0x02 };

// Condition-code masks of the definitions and decoded instructions: the
// reverse of the status register's order.
enum : uint8_t { CC_X = 1, CC_N = 2, CC_Z = 4, CC_V = 8, CC_C = 16, CC_ALL = 31 };

// The 75 instruction kinds.
enum cpu68k_mnemonic : uint32_t {
    M_ILLEGAL, M_OR, M_ORSR, M_AND, M_ANDSR, M_EOR, M_EORSR, M_SUB, M_SUBA, M_SUBX,
    M_ADD, M_ADDA, M_ADDX, M_MULU, M_MULS, M_CMP, M_CMPA, M_BTST, M_BCHG, M_BCLR,
    M_BSET, M_MOVE, M_MOVEA, M_MOVEPMR, M_MOVEPRM, M_MOVEFSR, M_MOVETSR, M_MOVEMRM, M_MOVEMMR, M_MOVETUSP,
    M_MOVEFUSP, M_NEG, M_NEGX, M_CLR, M_NOT, M_ABCD, M_SBCD, M_NBCD, M_SWAP, M_PEA,
    M_LEA, M_EXT, M_EXG, M_TST, M_TAS, M_CHK, M_TRAPV, M_TRAP, M_RESET, M_NOP,
    M_STOP, M_LINK, M_UNLK, M_RTE, M_RTS, M_RTR, M_JSR, M_JMP, M_Scc, M_DBcc,
    M_DBRA, M_Bcc, M_BSR, M_DIVU, M_DIVS, M_ASR, M_LSR, M_ROXR, M_ROR, M_ASL,
    M_LSL, M_ROXL, M_ROL, M_LINE10, M_LINE15,
    M_COUNT
};

// Operand type codes of a definition's source and destination slots.
enum cpu68k_operand : uint32_t {
    OP_DREG = 0, OP_AREG = 1, OP_AIND = 2, OP_AINC = 3, OP_ADEC = 4, OP_ADIS = 5, OP_AIDX = 6,
    OP_ABSW = 7, OP_ABSL = 8, OP_PDIS = 9, OP_PIDX = 10, OP_IMMB = 11, OP_IMMW = 12, OP_IMML = 13,
    OP_IMPLIED = 14, OP_FIELD3 = 15, OP_FIELD4 = 16, OP_FIELD8 = 17, OP_SFIELD8 = 18, OP_FIELD12 = 19,
    OP_NONE = 20,
};

struct cpu68k_insn;
using cpu68k_routine = void (*)(cpu68k_insn*);

// One row of cpu68k_definitions.
struct cpu68k_def {
    uint16_t mask;
    uint16_t match;
    uint32_t mnemonic;
    uint32_t privileged : 1;
    uint32_t ends_block : 1;
    uint32_t nonzero_field : 1;
    uint32_t flags_used : 5;
    uint32_t flags_set : 5;
    uint32_t size;            // 0 unsized, 1 byte, 2 word, 3 long
    uint32_t src_type;
    uint32_t dst_type;
    uint32_t field_pos;       // bits 0-3 source field position, 4-7 destination
    uint32_t implied_value;
    uint32_t condition;
    uint32_t routine_index;
    uint32_t words;
    uint32_t clocks;
};

// One decoded instruction.
struct cpu68k_insn {
    cpu68k_routine routine;
    uint8_t flags_used;
    uint8_t flags_set;
    uint16_t opcode;
    uint16_t words;
    uint16_t clocks;       // the definition's clocks
    uint32_t src;
    uint32_t dst;
};

// What a routine is specialised on: everything of its definition that
// shapes its code. A structural type, so routines are templates over it.
struct cpu68k_shape {
    uint32_t mnemonic;
    uint32_t size;
    uint32_t src_type;
    uint32_t dst_type;
    uint32_t src_pos;         // field positions, for register numbers
    uint32_t dst_pos;
    uint32_t implied_value;
    uint32_t condition;
    uint32_t words;
    uint8_t flags_set;        // what the flag-computing variant writes
    // Variant for an odd absolute, PC-relative or branch-target address
    // found by the decoder: those addresses are tested when run, and raise
    // the address error. The plain variants never test them.
    bool known_odd = false;
};

extern cpu68k_live cpu68k_live_regs;     // valid inside cpu68k_run

// Built by cpu68k_init.
extern const cpu68k_def* cpu68k_opcode_map[65536];
extern cpu68k_routine cpu68k_routines[65536][2];
extern uint8_t cpu68k_lowbit[256];

int cpu68k_init();
void cpu68k_reset();
// Runs the processor until cpu68k_clocks reaches `until` (the machine's
// next event) and returns; the block that crosses the bound runs whole. An
// exception, STOP or a change of the interrupt lines that cuts a block is
// settled inside: the processor takes its own interrupts, and a stopped one
// idles to the bound. Returns early only after a fatal error.
void cpu68k_run(uint32_t until);
// The address of the running instruction (inside cpu68k_run), else of the
// next one: what messages name.
extern bool cpu68k_running;   // inside cpu68k_run
inline uint32_t cpu68k_pc() { return (cpu68k_running ? cpu68k_live_regs.pc : cpu68k_regs_state.pc) & 0xFFFFFF; }
// The interrupt acknowledge cycle: who hears which level was taken (the
// machine wires the VDP here; null: nobody).
using cpu68k_acknowledge_fn = void (*)(int level);
extern cpu68k_acknowledge_fn cpu68k_acknowledge;
// Takes an autovectored interrupt unless the mask holds it off; an accepted
// one wakes a stopped processor, costs its 44 clocks and is acknowledged to
// the VDP. Returns whether it was taken.
bool cpu68k_interrupt(int level);
// Takes the interrupt the lines (cpu68k_part::ipl) request if the mask
// allows it; called between blocks. Returns whether one was taken.
bool cpu68k_poll_interrupts();
// The interrupt lines changed: the level now driven. Raised inside an
// instruction it is latched and taken after the next one (the chip samples
// the lines twice), at the latched level even if the lines change in
// between; a level the mask does not hold off ends the block there.
void cpu68k_set_ipl(uint32_t level);

// The 68000's clock at the current instruction's bus access: cpu68k_clocks
// plus, inside a block, the clocks of the instructions before it and all but
// the last four of its own (its final prefetch). Between instructions it is
// cpu68k_clocks.
uint32_t cpu68k_now();
// A long access to a device is two word accesses 4 clocks apart:
// cpu68k_now() gives the second's time, and the first's while this is 4
// (set by the device around its first word).
extern uint32_t cpu68k_first_word_lead;
// Whether an instruction is running (a device access from inside it).
bool cpu68k_in_instruction();
// Forgets the decoded code of 68000 addresses first to end-1 (whose bytes
// changed under them: a cartridge bank switched); safe from inside a running
// block, which ends after the current instruction when it lies there.
void cpu68k_forget_code(uint32_t first, uint32_t end);
// Ends the block after the current instruction (which is charged its full
// time), so that what it changed is seen between blocks; does nothing when
// the block is cut already.
void cpu68k_request_cut();
// Group 1 and 2 exceptions raised by routines: stacks SR and the return
// address, and charges clocks as the whole time of the instruction that
// raised it (the block loop charges that instead of the definition's).
void cpu68k_exception(int vector, uint32_t return_address, uint32_t clocks);
// The address error (group 0): access is the low five bits of the access
// word (R/W, I/N, function code), ir the instruction register the chip
// stacks; clocks as for cpu68k_exception.
void cpu68k_address_error(uint32_t address, uint32_t access, uint16_t ir, uint32_t stacked_pc, uint32_t clocks);
void cpu68k_decode(uint32_t address, const uint8_t* bytes, const cpu68k_def* def, cpu68k_insn* out);

// Set by a routine that cuts its block short: an exception taken
// (cpu68k_exception, cpu68k_address_error), STOP, or cpu68k_request_cut.
// cpu68k_cut_clocks is that instruction's whole time (kCpu68kOwnClocks: its
// definition's). The run loop stops the block after that instruction,
// charges the block's clocks up to it plus this figure, idles if the
// processor has stopped, takes a due interrupt, and clears both.
extern bool cpu68k_block_cut;

// A debugger's hold on the processor. While cpu68k_debug_hook is set,
// cpu68k_run runs one instruction at a time (blocks end where they would)
// and asks the hook before each, with the instruction's address; a true
// answer stops the run before it, with cpu68k_debug_stopped set. Without a
// hook the run pays one test on entry and nothing per block.
using cpu68k_debug_fn = bool (*)(uint32_t pc);
extern cpu68k_debug_fn cpu68k_debug_hook;
extern bool cpu68k_debug_stopped;
extern uint32_t cpu68k_cut_clocks;
inline constexpr uint32_t kCpu68kOwnClocks = ~0u;

// The console refreshes its DRAM every 128 of the 68000's clocks, and the
// 68000's cartridge accesses wait meanwhile: a block of cartridge code pays
// kCpu68kRefreshWait for every multiple of kCpu68kRefreshPeriod of the
// frame's clock its own clocks cross, counted from where it starts and
// charged as it ends (a timer, not a count of the code run, so a polling loop
// meets it at the same points of every frame whatever ran before). Work-RAM
// code, idling and device holds pay nothing.
inline constexpr uint32_t kCpu68kRefreshPeriod = 128;
inline constexpr uint32_t kCpu68kRefreshWait = 2;
