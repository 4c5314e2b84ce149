// SPDX-License-Identifier: GPL-3.0-or-later
// The three standard streams of a process. A Windows process started without one has no
// descriptor to take its number, so nothing is put in its place.

#include "standard_streams.h"

namespace zark {

void ProtectStandardStreams() {}

bool StandardStreamWasClosed(int) {
  return false;
}

}  // namespace zark
