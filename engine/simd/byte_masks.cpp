// SPDX-License-Identifier: GPL-3.0-or-later
// Spaces and line feeds as bit masks, the first step of reading a station file's data lines.
//
// With Google Highway's headers, the vector code is compiled for each x86 generation and the
// best one the processor runs is chosen (vector_level.h); a processor without any of them runs
// the plain code. Without it (the Windows build), or on a machine whose byte order the
// word code does not know, the plain code below does the same work.

#include "byte_masks.h"

#include <bit>
#include <cstring>

#if defined(ZARK_HAVE_HIGHWAY)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/byte_masks.cpp"
#include <hwy/foreach_target.h>  // includes this file once for each target
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zark {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void MarkBlocks(const char* bytes, std::size_t blocks, ByteMasks* masks) {
#if HWY_TARGET == HWY_SCALAR
  // One byte a vector gains nothing over eight bytes a word.
  detail::MarkSpacesAndLineFeedsPlain(bytes, blocks, masks);
#else
  const hn::ScalableTag<std::uint8_t> d;  // 16, 32 or 64 bytes, a divisor of a block
  const std::size_t lanes = hn::Lanes(d);
  const auto space = hn::Set(d, std::uint8_t{' '});
  const auto lineFeed = hn::Set(d, std::uint8_t{'\n'});
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes);
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    std::uint8_t spaceBits[8];
    std::uint8_t lineFeedBits[8];
    for (std::size_t i = 0; i < 64; i += lanes) {
      const auto v = hn::LoadU(d, at + i);
      hn::StoreMaskBits(d, hn::Eq(v, space), spaceBits + i / 8);
      hn::StoreMaskBits(d, hn::Eq(v, lineFeed), lineFeedBits + i / 8);
    }
    std::memcpy(&masks[block].spaces, spaceBits, sizeof spaceBits);
    std::memcpy(&masks[block].lineFeeds, lineFeedBits, sizeof lineFeedBits);
  }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace zark
HWY_AFTER_NAMESPACE();
#endif

#if !defined(ZARK_HAVE_HIGHWAY) || HWY_ONCE

#if defined(ZARK_HAVE_HIGHWAY)
#include "vector_dispatch.h"
#endif

namespace zark {

namespace detail {

namespace {

/// One bit for each byte of `word` equal to `byte`, in the order of the bytes in memory.
std::uint8_t BitsOf(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t differences = word ^ (0x0101010101010101ULL * byte);
  const std::uint64_t equal = ~(((differences & kLow7) + kLow7) | differences | kLow7);
  // The high bits of the eight bytes, gathered into the top byte by one multiplication.
  return static_cast<std::uint8_t>(((equal >> 7) * 0x0102040810204080ULL) >> 56);
}

}  // namespace

void MarkSpacesAndLineFeedsPlain(const char* bytes, std::size_t blocks, ByteMasks* masks) {
  for (std::size_t block = 0; block < blocks; ++block, bytes += 64) {
    std::uint64_t spaces = 0;
    std::uint64_t lineFeeds = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (int word = 0; word < 8; ++word) {
        std::uint64_t value;
        std::memcpy(&value, bytes + 8 * word, sizeof value);
        spaces |= std::uint64_t{BitsOf(value, ' ')} << (8 * word);
        lineFeeds |= std::uint64_t{BitsOf(value, '\n')} << (8 * word);
      }
    } else {
      for (int i = 0; i < 64; ++i) {
        spaces |= std::uint64_t{bytes[i] == ' '} << i;
        lineFeeds |= std::uint64_t{bytes[i] == '\n'} << i;
      }
    }
    masks[block] = {spaces, lineFeeds};
  }
}

}  // namespace detail

void MarkSpacesAndLineFeeds(const char* bytes, std::size_t blocks, ByteMasks* masks) {
#if defined(ZARK_HAVE_HIGHWAY)
  ZARK_VECTOR_DISPATCH(MarkBlocks, bytes, blocks, masks);
#endif
  detail::MarkSpacesAndLineFeedsPlain(bytes, blocks, masks);
}

}  // namespace zark

#endif
