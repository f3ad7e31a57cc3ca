// Placeholder for mnemonics no family handles yet.
#include "m68000/routines/routines.h"
#include "frontend/report.h"

void cpu68k_unimplemented(cpu68k_insn* insn) {
    fatal_error("Unimplemented instruction 0x%04X @ %08X", insn->opcode, cpu68k_live_regs.pc);
}
