// SPDX-License-Identifier: GPL-3.0-or-later
// Which vector instructions this processor runs, from CPUID and, for the wider registers, from
// what the system saves on a task switch (XGETBV). The levels match the x86 targets of Google
// Highway: each needs the instruction sets that Highway compiles that target with.

#include "vector_level.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zark {

namespace {

#if defined(__x86_64__) || defined(__i386__)

bool Bit(unsigned value, int bit) {
  return ((value >> bit) & 1u) != 0;
}

VectorLevel DetectLevel() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return VectorLevel::kNone;
  const unsigned features1 = ecx;
  if (!Bit(features1, 9)) return VectorLevel::kNone;  // SSSE3
  // SSE4.1, SSE4.2, PCLMULQDQ, AES, and POPCNT, which compilers take to come with SSE4.2
  if (!Bit(features1, 19) || !Bit(features1, 20) || !Bit(features1, 1) || !Bit(features1, 25) ||
      !Bit(features1, 23)) {
    return VectorLevel::kSsse3;
  }
  // AVX needs the system to save the YMM registers: OSXSAVE, then XCR0 bits 1 and 2.
  if (!Bit(features1, 27) || !Bit(features1, 28)) return VectorLevel::kSse4;
  unsigned xcr0 = 0;
  unsigned xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  if ((xcr0 & 0x6u) != 0x6u) return VectorLevel::kSse4;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return VectorLevel::kSse4;
  const unsigned features7 = ebx;
  // FMA, F16C; BMI1, AVX2, BMI2
  if (!Bit(features1, 12) || !Bit(features1, 29) || !Bit(features7, 3) || !Bit(features7, 5) ||
      !Bit(features7, 8)) {
    return VectorLevel::kSse4;
  }
  // AVX-512 F, DQ, BW, VL, with the opmask and ZMM registers saved (XCR0 bits 5 to 7).
  if (!Bit(features7, 16) || !Bit(features7, 17) || !Bit(features7, 30) || !Bit(features7, 31) ||
      (xcr0 & 0xE0u) != 0xE0u) {
    return VectorLevel::kAvx2;
  }
  return VectorLevel::kAvx3;
}

#else

VectorLevel DetectLevel() {
  return VectorLevel::kNone;
}

#endif

/// The level that ZARK_VECTOR_LEVEL names (plain, ssse3, sse4, avx2 or avx512), none for any
/// other text.
std::optional<VectorLevel> NamedLevel(const char* name) {
  if (name == nullptr) return std::nullopt;
  const std::string_view text(name);
  constexpr std::pair<std::string_view, VectorLevel> kNames[] = {
      {"plain", VectorLevel::kNone}, {"ssse3", VectorLevel::kSsse3}, {"sse4", VectorLevel::kSse4},
      {"avx2", VectorLevel::kAvx2},  {"avx512", VectorLevel::kAvx3},
  };
  for (const auto& [levelName, level] : kNames) {
    if (text == levelName) return level;
  }
  return std::nullopt;
}

/// What the processor runs, or the lower level that ZARK_VECTOR_LEVEL forces (a higher one
/// than the processor runs is not taken: its instructions would stop the program).
VectorLevel DetectedLevel() {
  static const VectorLevel level = [] {
    const VectorLevel runs = DetectLevel();
    const auto forced = NamedLevel(std::getenv("ZARK_VECTOR_LEVEL"));
    return forced ? std::min(*forced, runs) : runs;
  }();
  return level;
}

std::atomic<int> g_levelForTest{-1};

}  // namespace

VectorLevel ChosenVectorLevel() {
  const int forTest = g_levelForTest.load(std::memory_order_relaxed);
  return forTest >= 0 ? static_cast<VectorLevel>(forTest) : DetectedLevel();
}

std::vector<VectorLevel> SupportedVectorLevels() {
  std::vector<VectorLevel> levels;
  for (int level = 0; level <= static_cast<int>(DetectedLevel()); ++level) {
    levels.push_back(static_cast<VectorLevel>(level));
  }
  return levels;
}

void SetVectorLevelForTest(std::optional<VectorLevel> level) {
  g_levelForTest.store(level ? static_cast<int>(*level) : -1, std::memory_order_relaxed);
}

}  // namespace zark
