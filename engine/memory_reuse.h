// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zark {

/// Asks the C library's allocator to keep memory that a file's buffers free for the next file,
/// instead of handing it back to the system and having every page of the next file's buffers
/// faulted in and cleared again. Buffers of many megabytes still come from and go back to the
/// system directly. Call once, before any thread starts.
void KeepFreedMemoryForReuse();

}  // namespace zark
