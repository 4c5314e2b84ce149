// SPDX-License-Identifier: GPL-3.0-or-later
// The three standard streams of a process that may have been started with one of them closed.

#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace zark {

namespace {

bool g_closed[3] = {};

}  // namespace

void ProtectStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    g_closed[descriptor] = true;
    // The lowest free number is taken: the closed stream's own, since the ones before are open.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) close(opened);
  }
}

bool StandardStreamWasClosed(int descriptor) {
  return descriptor >= 0 && descriptor <= 2 && g_closed[descriptor];
}

}  // namespace zark
