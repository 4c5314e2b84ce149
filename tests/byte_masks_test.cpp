// SPDX-License-Identifier: GPL-3.0-or-later
#include "simd/byte_masks.h"

#include "vector_levels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zark {
namespace {

TEST(MarkSpacesAndLineFeeds, MarksExactlyTheSpacesAndLineFeeds) {
  // Every byte value, with spaces, line feeds and their neighbours (CR, tab, 0x21, 0x8A, 0xA0)
  // often; both the code the processor gets and the plain code against a byte at a time.
  std::mt19937 random(3);
  const unsigned char common[] = {' ', '\n', '\r', '\t', '!', 0x1F, 0x0B, 0x8A, 0xA0, '0', '.'};
  std::string bytes(64 * 300, '\0');
  for (auto& byte : bytes) {
    byte = static_cast<char>(random() % 2 ? common[random() % sizeof common] : random() % 256);
  }
  std::vector<ByteMasks> expected(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    expected[i / 64].spaces |= std::uint64_t{bytes[i] == ' '} << (i % 64);
    expected[i / 64].lineFeeds |= std::uint64_t{bytes[i] == '\n'} << (i % 64);
  }
  std::vector<ByteMasks> plain(300);
  detail::MarkSpacesAndLineFeedsPlain(bytes.data(), 300, plain.data());
  for (std::size_t block = 0; block < 300; ++block) {
    EXPECT_EQ(plain[block].spaces, expected[block].spaces) << block;
    EXPECT_EQ(plain[block].lineFeeds, expected[block].lineFeeds) << block;
  }
  testing::ForEachVectorLevel([&] {
    std::vector<ByteMasks> masks(300);
    MarkSpacesAndLineFeeds(bytes.data(), 300, masks.data());
    for (std::size_t block = 0; block < 300; ++block) {
      EXPECT_EQ(masks[block].spaces, expected[block].spaces) << block;
      EXPECT_EQ(masks[block].lineFeeds, expected[block].lineFeeds) << block;
    }
  });
}

}  // namespace
}  // namespace zark
