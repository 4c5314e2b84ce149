// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Calls the form of a vector function that suits ChosenVectorLevel(), among the forms that
// Google Highway's foreach_target.h compiled in this file (HWY_TARGETS), or the plain one.
// For the part of a file that is compiled once (HWY_ONCE), after the per-target code.

#include "vector_level.h"

#include <hwy/detect_targets.h>
#include <hwy/highway.h>

// The levels of vector_level.cpp ask for the instruction sets with which this version of
// Highway compiles its x86 targets; another version may compile a target with more, which
// would then run on a processor that lacks them. Check the table before changing the version.
static_assert(HWY_MAJOR == 1 && HWY_MINOR == 0,
              "vector levels written for Google Highway 1.0: check them against this version");

#define ZARK_IF_TARGET_AVX3(function, ...) \
  if (level >= ::zark::VectorLevel::kAvx3) return N_AVX3::function(__VA_ARGS__);
#define ZARK_IF_TARGET_AVX2(function, ...) \
  if (level >= ::zark::VectorLevel::kAvx2) return N_AVX2::function(__VA_ARGS__);
#define ZARK_IF_TARGET_SSE4(function, ...) \
  if (level >= ::zark::VectorLevel::kSse4) return N_SSE4::function(__VA_ARGS__);
#define ZARK_IF_TARGET_SSSE3(function, ...) \
  if (level >= ::zark::VectorLevel::kSsse3) return N_SSSE3::function(__VA_ARGS__);

#if !(HWY_TARGETS & HWY_AVX3)
#undef ZARK_IF_TARGET_AVX3
#define ZARK_IF_TARGET_AVX3(function, ...)
#endif
#if !(HWY_TARGETS & HWY_AVX2)
#undef ZARK_IF_TARGET_AVX2
#define ZARK_IF_TARGET_AVX2(function, ...)
#endif
#if !(HWY_TARGETS & HWY_SSE4)
#undef ZARK_IF_TARGET_SSE4
#define ZARK_IF_TARGET_SSE4(function, ...)
#endif
#if !(HWY_TARGETS & HWY_SSSE3)
#undef ZARK_IF_TARGET_SSSE3
#define ZARK_IF_TARGET_SSSE3(function, ...)
#endif

/// Returns `function(...)` of the best form this processor runs; falls through when none does.
#define ZARK_VECTOR_DISPATCH(function, ...)                        \
  do {                                                             \
    const ::zark::VectorLevel level = ::zark::ChosenVectorLevel(); \
    ZARK_IF_TARGET_AVX3(function, __VA_ARGS__)                     \
    ZARK_IF_TARGET_AVX2(function, __VA_ARGS__)                     \
    ZARK_IF_TARGET_SSE4(function, __VA_ARGS__)                     \
    ZARK_IF_TARGET_SSSE3(function, __VA_ARGS__)                    \
    (void)level;                                                   \
  } while (false)
