// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace zark {

/// The bytes of a text that the reader looks for, as bit masks: for each block of 64 bytes,
/// bit i of `spaces` is set where byte i of the block is a space, and of `lineFeeds` where it
/// is a LF.
struct ByteMasks {
  std::uint64_t spaces;
  std::uint64_t lineFeeds;
};

/// Marks the spaces and line feeds of `blocks` blocks of 64 bytes from `bytes` in `masks`,
/// with vector instructions where the build and the processor have them (chosen when the
/// program runs), otherwise eight bytes at a time.
void MarkSpacesAndLineFeeds(const char* bytes, std::size_t blocks, ByteMasks* masks);

namespace detail {

/// The same, eight bytes at a time without vector instructions.
void MarkSpacesAndLineFeedsPlain(const char* bytes, std::size_t blocks, ByteMasks* masks);

}  // namespace detail

}  // namespace zark
