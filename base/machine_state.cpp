// The one machine record, apart from the code that drives it.
#include "base/machine_state.h"

machine_state machine;
