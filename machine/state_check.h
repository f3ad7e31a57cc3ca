// The soundness check of a machine record that comes from outside (a save
// state file): every field that a part uses to index a table, to bound a
// loop or to reach into a buffer is within what the part itself ever
// stores there, and the fields that never change while the program runs
// equal the running machine's. A record that passes can be run without any
// access outside the parts' buffers; one that fails is refused whole.
#pragma once

struct machine_state;

// Null when the record is sound, else the first field found wrong.
const char* machine_state_check(const machine_state& m);
