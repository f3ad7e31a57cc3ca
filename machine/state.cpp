// The one machine record, apart from the code that drives it, so that a tool
// built on one part (the Z80 core, say) links only that part.
#include "machine/machine.h"

machine_state machine;
int whole_frame_render = 0;
