// SPDX-License-Identifier: GPL-3.0-or-later
// Short plain decimals, many at a time.
//
// Each text is its first eight bytes and its length. The same steps run on every lane
// without a branch: a "-" in front is shifted out, digits become 0 to 9, the bytes after the
// text 0; a text is a short decimal when its
// only byte that is no digit, if any, is one point with a digit besides it; the point's gap
// is closed; and the digits are combined in pairs, quads and halves into an eight-digit
// number, the first digit the most significant. With Google Highway the steps run on vectors
// of words, in the widest form the processor has; otherwise, and for the lanes left over, on
// one word at a time.

#include "short_decimals.h"

#include <cstring>

#if defined(ZARK_HAVE_HIGHWAY)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/short_decimals.cpp"
#include <hwy/foreach_target.h>  // includes this file once for each target
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zark {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void ReadBatch(const std::uint64_t* words, const std::uint64_t* lengths, std::size_t count,
               std::uint64_t* results) {
#if HWY_TARGET == HWY_SCALAR
  detail::ReadShortDecimalsPlain(words, lengths, count, results);
#else
  const hn::ScalableTag<std::uint64_t> d;
  const hn::Repartition<std::int64_t, decltype(d)> di;
  const hn::Repartition<std::uint32_t, decltype(d)> d32;
  const hn::Repartition<std::uint8_t, decltype(d)> d8;
  const std::size_t lanes = hn::Lanes(d);
  const auto bytes = [&](std::uint64_t byte) { return hn::Set(d, 0x0101010101010101ULL * byte); };
  const auto zero = hn::Zero(d);
  const auto one = hn::Set(d, 1);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    // A "-" in front is shifted out.
    const auto raw = hn::LoadU(d, words + i);
    const auto negative = hn::Eq(hn::And(raw, hn::Set(d, 0xFF)), hn::Set(d, '-'));
    const auto word = hn::IfThenElse(negative, hn::ShiftRight<8>(raw), raw);
    const auto fullLength = hn::Sub(hn::LoadU(d, lengths + i), hn::IfThenElseZero(negative, one));
    // 1 to 8 characters after the "-"; any other length reads as one, and is no short decimal.
    const auto signedLength = hn::BitCast(di, fullLength);
    const auto lengthFits = hn::RebindMask(
        d, hn::And(hn::Gt(signedLength, hn::Zero(di)), hn::Lt(signedLength, hn::Set(di, 9))));
    const auto length = hn::IfThenElse(lengthFits, fullLength, one);
    // The bytes of the text: all bits from the lowest up to its length.
    const auto inText =
        hn::Shr(hn::Set(d, ~std::uint64_t{0}), hn::Sub(hn::Set(d, 64), hn::ShiftLeft<3>(length)));
    const auto x = hn::And(hn::Xor(word, bytes('0')), inText);
    const auto notDigits =
        hn::And(hn::Or(hn::Add(hn::And(x, bytes(0x7F)), bytes(0x76)), x), bytes(0x80));
    const auto lowest = hn::And(notDigits, hn::Sub(zero, notDigits));
    const auto pointOne = hn::ShiftRight<7>(lowest);  // 1 in the point's byte
    const auto before = hn::Sub(pointOne, one);       // the bytes before it (all: none)
    const auto pointByte = hn::Sub(hn::ShiftLeft<8>(pointOne), pointOne);
    const auto valid =
        hn::And(hn::And(hn::And(hn::Eq(hn::And(x, pointByte), hn::And(bytes(0x1E), pointByte)),
                                hn::Eq(hn::And(notDigits, hn::Sub(notDigits, one)), zero)),
                        hn::Or(hn::Eq(notDigits, zero), hn::Ne(length, one))),
                lengthFits);
    const auto digits = hn::Or(hn::And(x, before), hn::AndNot(before, hn::ShiftRight<8>(x)));
    const auto pairs = hn::Add(hn::Add(hn::ShiftLeft<3>(digits), hn::ShiftLeft<1>(digits)),
                               hn::ShiftRight<8>(digits));
    const auto pairValues = hn::And(pairs, hn::Set(d, 0x00FF00FF00FF00FFULL));
    const auto quads =
        hn::And(hn::Add(hn::Add(hn::Add(hn::ShiftLeft<6>(pairValues), hn::ShiftLeft<5>(pairValues)),
                                hn::ShiftLeft<2>(pairValues)),
                        hn::ShiftRight<16>(pairValues)),
                hn::Set(d, 0x0000FFFF0000FFFFULL));
    const auto number = hn::Add(hn::MulEven(hn::BitCast(d32, quads), hn::Set(d32, 10000u)),
                                hn::ShiftRight<32>(quads));
    const auto digitsBefore =
        hn::SumsOf8(hn::BitCast(d8, hn::And(hn::And(before, inText), bytes(1))));
    const auto result = hn::Or(
        hn::Or(hn::Or(number, hn::ShiftLeft<detail::kDigitsBeforeShift>(digitsBefore)),
               hn::ShiftLeft<detail::kLengthShift>(length)),
        hn::Or(
            hn::IfThenZeroElse(valid, hn::Set(d, detail::kNoShortDecimal)),
            hn::IfThenElseZero(negative, hn::Set(d, std::uint64_t{1} << detail::kNegativeShift))));
    hn::StoreU(result, d, results + i);
  }
  detail::ReadShortDecimalsPlain(words + i, lengths + i, count - i, results + i);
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

void ReadShortDecimalsPlain(const std::uint64_t* words, const std::uint64_t* lengths,
                            std::size_t count, std::uint64_t* results) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t word = words[i];
    const bool negative = (word & 0xFF) == '-';
    if (negative) word >>= 8;
    const std::uint64_t fullLength = lengths[i] - (negative ? 1 : 0);
    const bool lengthFits = fullLength - 1 < 8;
    const std::uint64_t length = lengthFits ? fullLength : 1;
    const std::uint64_t inText = ~std::uint64_t{0} >> (64 - 8 * length);
    const std::uint64_t x = (word ^ (kOnes * '0')) & inText;
    const std::uint64_t notDigits = (((x & (kOnes * 0x7F)) + kOnes * 0x76) | x) & (kOnes * 0x80);
    const std::uint64_t lowest = notDigits & (0 - notDigits);
    const std::uint64_t pointOne = lowest >> 7;
    const std::uint64_t before = pointOne - 1;
    const std::uint64_t pointByte = (pointOne << 8) - pointOne;
    const bool valid = lengthFits && (x & pointByte) == ((kOnes * 0x1E) & pointByte) &&
                       (notDigits & (notDigits - 1)) == 0 && (notDigits == 0 || length != 1);
    const std::uint64_t digits = (x & before) | ((x >> 8) & ~before);
    const std::uint64_t pairs = digits * 10 + (digits >> 8);
    const std::uint64_t pairValues = pairs & 0x00FF00FF00FF00FFULL;
    const std::uint64_t quads = (pairValues * 100 + (pairValues >> 16)) & 0x0000FFFF0000FFFFULL;
    const std::uint64_t number = (quads & 0xFFFFFFFF) * 10000 + (quads >> 32);
    const auto digitsBefore = static_cast<std::uint64_t>(std::popcount(before & inText) / 8);
    results[i] = number | (digitsBefore << kDigitsBeforeShift) | (length << kLengthShift) |
                 (valid ? 0 : kNoShortDecimal) |
                 (static_cast<std::uint64_t>(negative) << kNegativeShift);
  }
}

}  // namespace detail

void ReadShortDecimals(const std::uint64_t* words, const std::uint64_t* lengths, std::size_t count,
                       std::uint64_t* results) {
#if defined(ZARK_HAVE_HIGHWAY)
  ZARK_VECTOR_DISPATCH(ReadBatch, words, lengths, count, results);
#endif
  detail::ReadShortDecimalsPlain(words, lengths, count, results);
}

}  // namespace zark

#endif
