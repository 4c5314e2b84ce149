// SPDX-License-Identifier: GPL-3.0-or-later
// Allocator settings, one unit for the one C library that needs them.
//
// glibc hands the free top of its heap back to the system once it exceeds a threshold, and
// serves blocks above another threshold from fresh mappings of their own. Both thresholds
// start small (128 KiB) and the second grows only as mapped blocks are freed, so a run over
// thousands of files of some hundred kilobytes each page-faults its buffers in again for every
// file: a sixth of the time of a one-job run. Fixed thresholds of 8 MiB (mapped blocks) and
// 16 MiB (trim) keep such buffers in the heap, while what a heap keeps unused stays within the
// 16 MiB a job may take beside a file's bytes and values. Other C libraries keep their
// defaults.

#include "memory_reuse.h"

#include <cstdlib>  // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zark {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  constexpr int kMappedFrom = 8 << 20;
  constexpr int kTrimAbove = 16 << 20;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}

}  // namespace zark
