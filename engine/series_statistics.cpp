// Statistics of the three daily series of a station.
//
// Precision is part of the result, so the arithmetic follows a fixed plan:
// - the sums of Q and of L are single precision, every addition rounded, in ascending slot
//   order of the sorted series; C is only counted;
// - the mean of Q is rounded to single precision (over more than 32767 values the quotient
//   stays a double); the mean of L is a double;
// - the sum of squares of Q is a double over differences formed at the mean's precision; that
//   of L is rounded to single precision after every addition;
// - yields are 365 x mean / area in double, rounded to single precision;
// - rank indexes and positions form the quotient first, then multiply, in double precision.
// Missing values (-99) take no part in any statistic. A statistic that would overflow its
// precision is a failure, so the summary never holds infinity.

#include "series_statistics.h"

#include "engine_failure.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zark {

namespace {

constexpr double kDaysPerYear = 365;
constexpr double kNearestStart = 3.402823e38;
constexpr long kLargestShortCount = 32767;

/// Sort keys: unsigned numbers in the order of the values, with the missing marker as 0, below
/// every other value. Distinct values have distinct keys, so the sorted order is unique.
std::uint32_t SortKey(float value) {
  if (value == MissingValue) return 0;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float FromSortKey(std::uint32_t key) {
  if (key == 0) return MissingValue;
  return std::bit_cast<float>((key & 0x80000000u) ? (key & 0x7FFFFFFFu) : ~key);
}

/// Least-significant-digit radix sort of the keys of `values`: four passes of 8 bits between
/// the two halves of `scratch`, skipping a pass where all keys share the digit.
///
/// Keys that follow each other often fall into the same bucket, and each bucket's next place
/// is a counter in memory, so one key waits for the store of the one before. The series is
/// therefore cut into four lanes, each with counters of its own (its keys go after those of
/// the lanes before it within a bucket, so the sort stays stable), and the lanes advance side
/// by side: four independent chains instead of one.
void RadixSort(float* values, std::size_t count, std::vector<std::uint32_t>& scratch) {
  constexpr int kPasses = 4;
  constexpr int kBits = 8;
  constexpr std::uint32_t kBuckets = 1u << kBits;
  constexpr int kLanes = 4;
  scratch.resize(2 * count);
  std::uint32_t* from = scratch.data();
  std::uint32_t* to = from + count;

  const std::size_t laneLength = count / kLanes;
  std::size_t laneStart[kLanes + 1];
  for (int lane = 0; lane < kLanes; ++lane)
    laneStart[lane] = laneLength * static_cast<std::size_t>(lane);
  laneStart[kLanes] = count;

  for (std::size_t i = 0; i < count; ++i) from[i] = SortKey(values[i]);

  // Visits the keys lane by lane side by side: `visit(lane, key)` in each lane's own order.
  const auto acrossLanes = [&](const std::uint32_t* keys, auto&& visit) {
    for (std::size_t i = 0; i < laneLength; ++i) {
      for (int lane = 0; lane < kLanes; ++lane) visit(lane, keys[laneStart[lane] + i]);
    }
    for (std::size_t i = laneStart[kLanes - 1] + laneLength; i < count; ++i) {
      visit(kLanes - 1, keys[i]);
    }
  };

  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = kBits * pass;
    const auto digit = [shift](std::uint32_t key) { return (key >> shift) & (kBuckets - 1); };
    std::uint32_t histogram[kLanes][kBuckets] = {};
    acrossLanes(from, [&](int lane, std::uint32_t key) { ++histogram[lane][digit(key)]; });
    std::uint32_t offsets[kLanes][kBuckets];
    std::uint32_t offset = 0;
    bool oneBucket = false;
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
      const std::uint32_t before = offset;
      for (int lane = 0; lane < kLanes; ++lane) {
        offsets[lane][bucket] = offset;
        offset += histogram[lane][bucket];
      }
      if (offset - before == count) oneBucket = true;
    }
    if (oneBucket) continue;

    acrossLanes(from, [&](int lane, std::uint32_t key) { to[offsets[lane][digit(key)]++] = key; });
    std::swap(from, to);
  }
  for (std::size_t i = 0; i < count; ++i) values[i] = FromSortKey(from[i]);
}

void SortSlots(ValueSeries& series, long lo, long hi, std::vector<std::uint32_t>& scratch) {
  if (lo >= hi) return;
  // The missing markers come first in the sorted order and are all alike: gather them at the
  // front and sort only the values behind them, so that missing days cost no sorting and no
  // sort buffer. Walking down, each value is kept at the next free place from the top (never
  // below the place it is read from), without a branch on whether it is missing.
  float* const slots = series.data();
  long top = hi;
  for (long at = hi; at >= lo; --at) {
    const float value = slots[at];
    slots[top] = value;
    top -= value != MissingValue;
  }
  std::fill(slots + lo, slots + top + 1, MissingValue);
  float* const values = slots + top + 1;
  const auto count = static_cast<std::size_t>(hi - top);
  if (count < 256) {
    std::sort(values, values + count, [](float a, float b) { return SortKey(a) < SortKey(b); });
  } else {
    RadixSort(values, count, scratch);
  }
}

bool IsValid(float value) {
  return value != MissingValue;
}

/// The value that the area text shows, or empty when the area is missing.
std::optional<double> AreaValue(const std::string& areaText, char decimalSeparator) {
  if (areaText == "-99") return std::nullopt;
  std::string text = areaText;
  std::replace(text.begin(), text.end(), decimalSeparator, '.');
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

/// A distance rounded to single precision; one beyond its range is infinite, and so never
/// nearer than the start of the search.
float DistanceToSingle(double distance) {
  const auto single = ToSingle(distance);
  return single ? *single : INFINITY;
}

int Position(long slot, long lineCount) {
  return static_cast<int>(static_cast<double>(slot) / static_cast<double>(lineCount - 1) * 100.0);
}

RankTable Ranks(const ValueSeries& series, long lineCount, long count) {
  RankTable table;
  if (count == 0) {
    table.slots.fill(MissingValue);
    table.p95 = table.p99 = MissingValue;
    return table;
  }
  const long offset = lineCount - count;
  const double m = static_cast<double>(count);
  const auto at = [&](double index) { return series[offset + static_cast<long>(index)]; };
  table.slots[0] = series[offset];
  for (int b = 1; b <= 9; ++b) table.slots[b] = at(m / 10.0 * b);
  table.slots[10] = series[lineCount - 1];
  table.p95 = at(m / 100.0 * 95);
  table.p99 = at(m / 100.0 * 99);
  return table;
}

}  // namespace

void SortAscending(ValueSeries& series, long lo, long hi) {
  std::vector<std::uint32_t> scratch;
  SortSlots(series, lo, hi, scratch);
}

SeriesSummary ComputeSeriesSummary(StationFile& station, const std::string& path,
                                   char decimalSeparator) {
  const auto fail = [&](const char* reason) { throw EngineFailure(path, 0, reason); };
  const long n = station.lineCount;
  auto& q = station.q;
  auto& c = station.c;
  auto& l = station.l;
  std::vector<std::uint32_t> scratch;
  SortSlots(q, 0, n - 1, scratch);
  SortSlots(c, 0, n - 1, scratch);
  SortSlots(l, 0, n - 1, scratch);

  SeriesSummary s;
  float sumQ = 0;
  float sumL = 0;
  for (long k = 9; k < n; ++k) {
    if (IsValid(q[k])) {
      sumQ += q[k];
      ++s.countQ;
    }
    if (IsValid(c[k])) ++s.countC;
    if (IsValid(l[k])) {
      sumL += l[k];
      ++s.countL;
    }
  }
  if (std::isinf(sumQ)) fail("sum of discharges overflows single precision");
  if (std::isinf(sumL)) fail("sum of loads overflows single precision");

  if (s.countQ != 0) {
    const double quotient = static_cast<double>(sumQ) / static_cast<double>(s.countQ);
    s.meanQIsSingle = s.countQ <= kLargestShortCount;
    s.meanQ = s.meanQIsSingle ? static_cast<double>(static_cast<float>(quotient)) : quotient;
  }

  const auto area = AreaValue(station.areaText, decimalSeparator);
  const auto perArea = [&](double value, const char* reason) {
    const auto single = ToSingle(kDaysPerYear * value / *area);
    if (!single) fail(reason);
    return *single;
  };
  if (s.countL != 0) {
    s.meanL = static_cast<double>(sumL) / static_cast<double>(s.countL);
    if (area) s.yield = perArea(s.meanL, "sediment yield overflows single precision");
  }

  double sqQ = 0;
  float sqL = 0;
  double bestQ = kNearestStart;
  double bestL = kNearestStart;
  long nearestQ = -1;  // slot of the value nearest the mean so far
  long nearestL = -1;
  const float meanQSingle = static_cast<float>(s.meanQIsSingle ? s.meanQ : 0.0);
  for (long k = 9; k < n; ++k) {
    if (IsValid(q[k])) {
      const double difference = s.meanQIsSingle ? static_cast<double>(meanQSingle - q[k])
                                                : s.meanQ - static_cast<double>(q[k]);
      sqQ += difference * difference;
      const float distance = DistanceToSingle(std::fabs(difference));
      if (distance < bestQ) {
        nearestQ = k;
        bestQ = distance;
      }
    }
    if (IsValid(l[k])) {
      const double difference = static_cast<double>(l[k]) - s.meanL;
      const auto sum = ToSingle(static_cast<double>(sqL) + difference * difference);
      if (!sum) fail("sum of squared loads overflows single precision");
      sqL = *sum;
      const float distance = DistanceToSingle(std::fabs(difference));
      if (distance < bestL) {
        nearestL = k;
        bestL = distance;
      }
    }
  }

  if (nearestQ >= 0) s.meanPosQ = Position(nearestQ, n);
  if (nearestL >= 0) s.meanPosL = Position(nearestL, n);

  if (s.countQ != 0) {
    s.spreadQ = std::sqrt(sqQ / static_cast<double>(s.countQ));
    if (!std::isfinite(s.spreadQ)) fail("spread of discharges overflows");
  }
  if (s.countL != 0) {
    s.spreadL = std::sqrt(static_cast<double>(sqL) / static_cast<double>(s.countL));
    if (area)
      s.yieldSpread = perArea(s.spreadL, "spread of sediment yield overflows single precision");
  }

  s.ranksQ = Ranks(q, n, s.countQ);
  s.ranksC = Ranks(c, n, s.countC);
  s.ranksL = Ranks(l, n, s.countL);
  return s;
}

}  // namespace zark
