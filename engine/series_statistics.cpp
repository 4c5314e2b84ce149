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
/// the series and `scratch`, skipping a pass where all keys share the digit. Small digits keep
/// the scattered writes within few cache lines.
void RadixSort(float* values, std::size_t count, std::vector<std::uint32_t>& scratch) {
  constexpr int kDigits = 4;
  constexpr int kShift[kDigits] = {0, 8, 16, 24};
  constexpr std::uint32_t kBuckets = 256;
  scratch.resize(count);
  std::uint32_t* keys = scratch.data();
  std::vector<std::uint32_t> histogram(kDigits * kBuckets, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t key = SortKey(values[i]);
    keys[i] = key;
    for (int d = 0; d < kDigits; ++d)
      ++histogram[d * kBuckets + ((key >> kShift[d]) & (kBuckets - 1))];
  }

  // The keys move between `scratch` and the series' own storage, which holds them bit for bit.
  const auto load = [](const float* from, std::size_t i) {
    std::uint32_t key;
    std::memcpy(&key, from + i, sizeof key);
    return key;
  };
  bool inScratch = true;
  for (int d = 0; d < kDigits; ++d) {
    std::uint32_t* counts = histogram.data() + d * kBuckets;
    const std::uint32_t digitOfFirst =
        ((inScratch ? keys[0] : load(values, 0)) >> kShift[d]) & (kBuckets - 1);
    if (counts[digitOfFirst] == count) continue;
    std::uint32_t offset = 0;
    for (std::uint32_t b = 0; b < kBuckets; ++b) {
      const std::uint32_t n = counts[b];
      counts[b] = offset;
      offset += n;
    }
    if (inScratch) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = keys[i];
        std::memcpy(values + counts[(key >> kShift[d]) & (kBuckets - 1)]++, &key, sizeof key);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = load(values, i);
        keys[counts[(key >> kShift[d]) & (kBuckets - 1)]++] = key;
      }
    }
    inScratch = !inScratch;
  }
  for (std::size_t i = 0; i < count; ++i)
    values[i] = FromSortKey(inScratch ? keys[i] : load(values, i));
}

void SortSlots(ValueSeries& series, long lo, long hi, std::vector<std::uint32_t>& scratch) {
  if (lo >= hi) return;
  const auto count = static_cast<std::size_t>(hi - lo + 1);
  float* first = series.data() + lo;
  if (count < 256) {
    std::sort(first, first + count, [](float a, float b) { return SortKey(a) < SortKey(b); });
  } else {
    RadixSort(first, count, scratch);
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
