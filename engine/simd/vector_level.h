// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

namespace zark {

/// The x86 instruction sets that the vector code is built for, from none up; each includes
/// those below it.
enum class VectorLevel { kNone, kSsse3, kSse4, kAvx2, kAvx3 };

/// The highest level this processor and its system run, found once; kNone on other processors.
/// The environment variable ZARK_VECTOR_LEVEL (plain, ssse3, sse4, avx2, avx512) forces a
/// lower one, for comparing the forms of the vector code; a test may set one too.
VectorLevel ChosenVectorLevel();

/// Every level this processor runs (up to the forced one), from none up, for tests that try the
/// vector code on each.
std::vector<VectorLevel> SupportedVectorLevels();

/// Makes ChosenVectorLevel give `level` until it is called with none; for tests.
void SetVectorLevelForTest(std::optional<VectorLevel> level);

}  // namespace zark
