// Routine pairs of definition rows 1212-1413 (one of eight chunks).
#define CPU68K_ROUTINE_CHUNK_BUILDER
#include "m68000/routine_table.h"

CPU68K_ROUTINE_CHUNK(6)
