// The routine pair of every definition row, instantiated from the row's
// shape. The pairs (one a row, cpu68k_table::kRows) are split over
// kRoutineChunks translation units (routine_table_K.cpp) so that the routine
// templates compile in parallel; the last chunk's spare places stay null.
#pragma once
#include "m68000/cpu68k.h"
#include "m68000/definitions.h"
#include <array>
#include <cstddef>
#include <utility>

struct cpu68k_routine_pair {
    cpu68k_routine plain;   // [0]: no condition codes
    cpu68k_routine flags;   // [1]: computes flags_set
    cpu68k_routine odd;     // computes flags and tests the addresses the decoder knows (null: none to test)
};

constexpr std::size_t kRoutineChunks = 8;
constexpr std::size_t kRoutineChunkRows = (cpu68k_table::kRows + kRoutineChunks - 1) / kRoutineChunks;
using cpu68k_routine_chunk = std::array<cpu68k_routine_pair, kRoutineChunkRows>;

extern const cpu68k_routine_chunk cpu68k_routine_chunk_0, cpu68k_routine_chunk_1, cpu68k_routine_chunk_2,
    cpu68k_routine_chunk_3, cpu68k_routine_chunk_4, cpu68k_routine_chunk_5, cpu68k_routine_chunk_6,
    cpu68k_routine_chunk_7;

#ifdef CPU68K_ROUTINE_CHUNK_BUILDER
#include "m68000/routines/routines.h"

// Rows that write no flags share one routine in both places.
template <std::size_t Row>
constexpr cpu68k_routine_pair cpu68k_pair_of() {
    if constexpr (Row >= cpu68k_table::kRows) {
        return {nullptr, nullptr, nullptr};
    } else {
        constexpr cpu68k_shape s = shape_of(cpu68k_definitions[Row]);
        cpu68k_routine checked = nullptr;
        if constexpr (cpu68k_ops::tests_known_address(s)) checked = &cpu68k_run<with_known_odd(s), true>;
        if constexpr (s.flags_set == 0)
            return {&cpu68k_run<s, false>, &cpu68k_run<s, false>, checked};
        else
            return {&cpu68k_run<s, false>, &cpu68k_run<s, true>, checked};
    }
}

template <std::size_t K, std::size_t... I>
constexpr cpu68k_routine_chunk cpu68k_make_chunk(std::index_sequence<I...>) {
    return {{cpu68k_pair_of<K * kRoutineChunkRows + I>()...}};
}

#define CPU68K_ROUTINE_CHUNK(K) \
    constinit const cpu68k_routine_chunk cpu68k_routine_chunk_##K = \
        cpu68k_make_chunk<K>(std::make_index_sequence<kRoutineChunkRows>{});
#endif
