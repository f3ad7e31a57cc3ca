// Instruction routines: one template, specialised per definition shape and
// per variant (CC = computes the condition codes in shape.flags_set).
// The families live beside this file; each handles its mnemonics.
#pragma once
#include "m68000/cpu68k.h"

template <cpu68k_shape S, bool CC>
void cpu68k_run(cpu68k_insn* insn);

// Until a family handles a mnemonic, its routines end the program loudly.
void cpu68k_unimplemented(cpu68k_insn* insn);

template <cpu68k_shape S, bool CC>
void cpu68k_run(cpu68k_insn* insn) {
    cpu68k_unimplemented(insn);
}
