// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A function compiled twice, for any x86-64 and for processors of the x86-64-v3 level (AVX2,
// BMI1 and BMI2, FMA, LZCNT, MOVBE), the right one chosen by the dynamic loader when the
// program starts (GCC's target clones, an ELF indirect function). The v3 form finds bits with
// one instruction where the other needs a test for zero, and shifts without the CL register.
// Elsewhere, and in builds with sanitizers, there is the one form for any x86-64.

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define ZARK_ALSO_FOR_X86_64_V3 [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define ZARK_ALSO_FOR_X86_64_V3
#endif

/// Inlined where it is called, so that it is compiled in each form of its caller.
#if defined(__GNUC__)
#define ZARK_INLINE_ALWAYS [[gnu::always_inline]] inline
#else
#define ZARK_INLINE_ALWAYS inline
#endif
