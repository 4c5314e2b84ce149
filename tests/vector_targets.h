#pragma once

// Runs a test body once for each vector target that the build has and this processor runs, so
// that every form of the vector code is tested here, not only the one chosen for the machine.

#include <gtest/gtest.h>

#if defined(ZARK_HAVE_HIGHWAY)
#include <hwy/targets.h>
#endif

#include <string>

namespace zark::testing {

template <typename Body>
void ForEachVectorTarget(Body&& body) {
#if defined(ZARK_HAVE_HIGHWAY)
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    SCOPED_TRACE(std::string("vector target ") + hwy::TargetName(target));
    body();
  }
  hwy::SetSupportedTargetsForTest(0);
#else
  body();
#endif
}

}  // namespace zark::testing
