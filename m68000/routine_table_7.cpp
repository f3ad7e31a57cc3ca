// Routine pairs of definition rows: chunk 7 of kRoutineChunks (routine_table.h).
#define CPU68K_ROUTINE_CHUNK_BUILDER
#include "m68000/routine_table.h"

CPU68K_ROUTINE_CHUNK(7)
