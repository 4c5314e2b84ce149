// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a test body once for each vector level this processor runs, the plain code included,
// so that every form of the vector code is tested here, not only the one chosen for the machine.

#include "simd/vector_level.h"

#include <gtest/gtest.h>

#include <string>

namespace zark::testing {

template <typename Body>
void ForEachVectorLevel(Body&& body) {
  for (const VectorLevel level : SupportedVectorLevels()) {
    SetVectorLevelForTest(level);
    SCOPED_TRACE("vector level " + std::to_string(static_cast<int>(level)));
    body();
  }
  SetVectorLevelForTest(std::nullopt);
}

}  // namespace zark::testing
