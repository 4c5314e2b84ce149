// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics of the three daily series of a station.
//
// Precision is part of the result, so the arithmetic follows a fixed plan:
// - the sums of Q and of L are single precision, every addition rounded, in ascending slot
//   order of the sorted series; C is only counted, and its rank values selected;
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
#include <array>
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
constexpr long kHeaderSlots = 9;

/// Sort keys: unsigned numbers in the order of the values (-0 just before +0). Distinct values
/// have distinct keys, so the sorted order is unique.
inline std::uint32_t SortKey(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return bits ^ ((0u - (bits >> 31)) | 0x80000000u);
}

inline float FromSortKey(std::uint32_t key) {
  return std::bit_cast<float>(key ^ ((0u - (~key >> 31)) | 0x80000000u));
}

/// Least-significant-digit radix sort of the keys of `values`: passes of `kBits` bits between
/// the two halves of `scratch`, skipping a pass where all keys share the digit. The first pass
/// forms the keys as it counts their digits.
///
/// Keys that follow each other often fall into the same bucket, and each bucket's count or
/// next place is a counter in memory, so one key waits for the store of the one before. The
/// series is therefore cut into `kLanes` lanes, each with counters of its own (its keys go
/// after those of the lanes before it within a bucket, so the sort stays stable), and the
/// lanes advance side by side: independent chains instead of one.
template <int kBits, int kLanes>
void RadixSort(float* values, std::size_t count, std::vector<std::uint32_t>& scratch) {
  constexpr int kPasses = (32 + kBits - 1) / kBits;
  constexpr std::uint32_t kBuckets = 1u << kBits;
  scratch.resize(2 * count);
  std::uint32_t* from = scratch.data();
  std::uint32_t* to = from + count;

  const std::size_t laneLength = count / kLanes;
  std::size_t laneStart[kLanes + 1];
  for (int lane = 0; lane < kLanes; ++lane)
    laneStart[lane] = laneLength * static_cast<std::size_t>(lane);
  laneStart[kLanes] = count;

  // Visits the places lane by lane side by side: `visit(lane, i)` in each lane's own order.
  const auto acrossLanes = [&](auto&& visit) {
    for (std::size_t i = 0; i < laneLength; ++i) {
      for (int lane = 0; lane < kLanes; ++lane) visit(lane, laneStart[lane] + i);
    }
    for (std::size_t i = laneStart[kLanes - 1] + laneLength; i < count; ++i) visit(kLanes - 1, i);
  };

  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = kBits * pass;
    const auto digit = [shift](std::uint32_t key) { return (key >> shift) & (kBuckets - 1); };
    std::uint32_t offsets[kLanes][kBuckets] = {};
    if (pass == 0) {
      acrossLanes([&](int lane, std::size_t i) {
        const std::uint32_t key = SortKey(values[i]);
        from[i] = key;
        ++offsets[lane][digit(key)];
      });
    } else {
      acrossLanes([&](int lane, std::size_t i) { ++offsets[lane][digit(from[i])]; });
    }
    std::uint32_t offset = 0;
    bool oneBucket = false;
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
      const std::uint32_t before = offset;
      for (int lane = 0; lane < kLanes; ++lane) {
        const std::uint32_t inLane = offsets[lane][bucket];
        offsets[lane][bucket] = offset;
        offset += inLane;
      }
      if (offset - before == count) oneBucket = true;
    }
    if (oneBucket) continue;

    acrossLanes([&](int lane, std::size_t i) {
      const std::uint32_t key = from[i];
      to[offsets[lane][digit(key)]++] = key;
    });
    std::swap(from, to);
  }
  for (std::size_t i = 0; i < count; ++i) values[i] = FromSortKey(from[i]);
}

void Sort(float* values, std::size_t count, std::vector<std::uint32_t>& scratch) {
  if (count < 256) {
    std::sort(values, values + count, [](float a, float b) { return SortKey(a) < SortKey(b); });
  } else {
    // Three passes of 11 bits in two lanes are faster while the series stays within the
    // caches; beyond some million values, four of 8 bits in four lanes, with fewer places to
    // write to at once, are.
    if (count <= (std::size_t{1} << 21)) {
      RadixSort<11, 2>(values, count, scratch);
    } else {
      RadixSort<8, 4>(values, count, scratch);
    }
  }
}

/// Runs `a(i)` for i below countA and `b(i)` for i below countB side by side, so that the
/// chains of dependent steps of the two overlap.
template <typename A, typename B>
void SideBySide(std::size_t countA, A&& a, std::size_t countB, B&& b) {
  const std::size_t both = std::min(countA, countB);
  for (std::size_t i = 0; i < both; ++i) {
    a(i);
    b(i);
  }
  for (std::size_t i = both; i < countA; ++i) a(i);
  for (std::size_t i = both; i < countB; ++i) b(i);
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

}  // namespace

std::array<std::size_t, 13> RankPlaces(std::size_t count) {
  const double m = static_cast<double>(count);
  std::array<std::size_t, 13> places{};
  places[0] = 0;
  for (int b = 1; b <= 9; ++b) places[b] = static_cast<std::size_t>(m / 10.0 * b);
  places[10] = count - 1;
  places[11] = static_cast<std::size_t>(m / 100.0 * 95);
  places[12] = static_cast<std::size_t>(m / 100.0 * 99);
  return places;
}

namespace {

/// The rank table of `count` values: `at(entry, place)` gives the value at `place` of their
/// sorted order for entry `entry` (0 to 12) of the table.
template <typename At>
RankTable RanksAt(std::size_t count, At&& at) {
  RankTable table;
  if (count == 0) {
    table.slots.fill(MissingValue);
    table.p95 = table.p99 = MissingValue;
    return table;
  }
  const auto places = RankPlaces(count);
  for (std::size_t b = 0; b <= 10; ++b) table.slots[b] = at(b, places[b]);
  table.p95 = at(11, places[11]);
  table.p99 = at(12, places[12]);
  return table;
}

RankTable Ranks(const ValidValues& sorted) {
  return RanksAt(sorted.size(), [&](std::size_t, std::size_t place) { return sorted[place]; });
}

/// The rank table of unsorted values, found without sorting them all: the values are counted
/// in 4096 buckets of equal width between the least and the greatest sort key, and only those
/// in the buckets that hold a rank place are gathered and sorted. Where those buckets hold more
/// than half the values, all are sorted. `values` is left as it was.
RankTable SelectRanks(const float* values, std::size_t count, std::vector<std::uint32_t>& scratch,
                      std::vector<float>& gathered) {
  constexpr int kBucketBits = 12;
  constexpr std::uint32_t kBuckets = 1u << kBucketBits;
  const auto sortingAll = [&] {
    gathered.assign(values, values + count);
    Sort(gathered.data(), count, scratch);
    return RanksAt(count, [&](std::size_t, std::size_t place) { return gathered[place]; });
  };
  if (count < 1024) return sortingAll();
  std::uint32_t least = ~std::uint32_t{0};
  std::uint32_t greatest = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t key = SortKey(values[k]);
    least = std::min(least, key);
    greatest = std::max(greatest, key);
  }
  const int shift = std::max(0, static_cast<int>(std::bit_width(greatest - least)) - kBucketBits);
  const auto bucketOf = [&](float value) { return (SortKey(value) - least) >> shift; };

  // Neighbouring days often share a bucket: two tables taken in turn, so that one count does
  // not wait for the one before.
  std::vector<std::uint32_t> counts(2 * kBuckets, 0);
  std::size_t i = 0;
  for (; i + 1 < count; i += 2) {
    ++counts[bucketOf(values[i])];
    ++counts[kBuckets + bucketOf(values[i + 1])];
  }
  if (i < count) ++counts[bucketOf(values[i])];

  // The bucket of each place, and where the wanted buckets begin among the gathered values.
  const auto places = RankPlaces(count);
  std::array<std::size_t, 13> order;
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
  std::vector<std::uint8_t> wanted(kBuckets, 0);
  std::array<std::size_t, 13> gatheredPlace{};
  std::size_t bucketStart = 0;
  std::size_t gatheredCount = 0;
  std::size_t next = 0;
  for (std::uint32_t bucket = 0; bucket < kBuckets && next < order.size(); ++bucket) {
    const std::size_t inBucket = counts[bucket] + counts[kBuckets + bucket];
    bool hit = false;
    while (next < order.size() && places[order[next]] < bucketStart + inBucket) {
      gatheredPlace[order[next]] = gatheredCount + (places[order[next]] - bucketStart);
      hit = true;
      ++next;
    }
    if (hit) {
      wanted[bucket] = 1;
      gatheredCount += inBucket;
    }
    bucketStart += inBucket;
  }
  if (gatheredCount > count / 2) return sortingAll();

  // Each value is written at the end of the gathered ones, which moves on past it only when
  // its bucket is wanted: no branch on that.
  gathered.resize(gatheredCount + 1);
  std::size_t end = 0;
  for (std::size_t k = 0; k < count; ++k) {
    gathered[end] = values[k];
    end += wanted[bucketOf(values[k])];
  }
  Sort(gathered.data(), gatheredCount, scratch);
  return RanksAt(count,
                 [&](std::size_t entry, std::size_t) { return gathered[gatheredPlace[entry]]; });
}

/// The first place of sorted values whose value is the mean or above.
template <typename Mean>
std::size_t FirstAtOrAbove(const ValidValues& sorted, Mean mean) {
  return static_cast<std::size_t>(
      std::partition_point(sorted.begin(), sorted.end(),
                           [mean](float value) { return static_cast<Mean>(value) < mean; }) -
      sorted.begin());
}

/// The first place whose distance to the mean is the least of all, or `count` when none is
/// below the start of the search (kNearestStart). `distance(i)` is the distance of place i,
/// rounded, of sorted values: it shrinks or stays up to `firstAbove` and grows or stays from
/// there, so the least lies on either side of that border, and where it is shared, the first
/// of a run of equal distances has it.
template <typename Distance>
std::size_t FirstNearest(std::size_t count, std::size_t firstAbove, Distance&& distance) {
  const float below = firstAbove > 0 ? distance(firstAbove - 1) : INFINITY;
  const float above = firstAbove < count ? distance(firstAbove) : INFINITY;
  const float least = std::min(below, above);
  if (!(least < kNearestStart)) return count;
  if (above < below) return firstAbove;
  std::size_t place = firstAbove - 1;
  while (place > 0 && distance(place - 1) == least) --place;
  return place;
}

}  // namespace

void SortValues(float* values, std::size_t count) {
  std::vector<std::uint32_t> scratch;
  Sort(values, count, scratch);
}

SeriesSummary ComputeSeriesSummary(StationValues& station, const std::string& path,
                                   char decimalSeparator) {
  const auto fail = [&](const char* reason) { throw EngineFailure(path, 0, reason); };
  const long n = station.lineCount;
  ValidValues& q = station.q;
  ValidValues& c = station.c;
  ValidValues& l = station.l;
  {
    std::vector<std::uint32_t> scratch;
    Sort(q.data(), q.size(), scratch);
    Sort(l.data(), l.size(), scratch);
  }

  SeriesSummary s;
  s.countQ = static_cast<long>(q.size());
  s.countC = static_cast<long>(c.size());
  s.countL = static_cast<long>(l.size());
  float sumQ = 0;
  float sumL = 0;
  SideBySide(
      q.size(), [&](std::size_t i) { sumQ += q[i]; }, l.size(),
      [&](std::size_t i) { sumL += l[i]; });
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

  // The sums of squares.
  double sqQ = 0;
  float sqL = 0;
  bool sqLOverflows = false;
  const bool meanQIsSingle = s.meanQIsSingle;
  const float meanQSingle = static_cast<float>(meanQIsSingle ? s.meanQ : 0.0);
  const double meanQ = s.meanQ;
  const double meanL = s.meanL;
  const auto differenceQ = [&](std::size_t i) {
    return meanQIsSingle ? static_cast<double>(meanQSingle - q[i])
                         : meanQ - static_cast<double>(q[i]);
  };
  const auto differenceL = [&](std::size_t i) { return static_cast<double>(l[i]) - meanL; };
  SideBySide(
      q.size(),
      [&](std::size_t i) {
        const double difference = differenceQ(i);
        sqQ += difference * difference;
      },
      l.size(),
      [&](std::size_t i) {
        const double difference = differenceL(i);
        const double sum = static_cast<double>(sqL) + difference * difference;
        // The sum only grows: once beyond single precision it stays infinite, told after.
        sqLOverflows |= !FitsSingle(sum);
        sqL = FitsSingle(sum) ? static_cast<float>(sum) : INFINITY;
      });
  if (sqLOverflows) fail("sum of squared loads overflows single precision");

  // The first value nearest the mean (ties go to the lower slot).
  const std::size_t nearestQ = FirstNearest(
      q.size(), meanQIsSingle ? FirstAtOrAbove(q, meanQSingle) : FirstAtOrAbove(q, meanQ),
      [&](std::size_t i) { return DistanceToSingle(std::fabs(differenceQ(i))); });
  const std::size_t nearestL = FirstNearest(l.size(), FirstAtOrAbove(l, meanL), [&](std::size_t i) {
    return DistanceToSingle(std::fabs(differenceL(i)));
  });

  // Sorted, the values of a series fill the last slots of the file, the missing days before.
  if (nearestQ < q.size()) s.meanPosQ = Position(n - s.countQ + static_cast<long>(nearestQ), n);
  if (nearestL < l.size()) s.meanPosL = Position(n - s.countL + static_cast<long>(nearestL), n);

  if (s.countQ != 0) {
    s.spreadQ = std::sqrt(sqQ / static_cast<double>(s.countQ));
    if (!std::isfinite(s.spreadQ)) fail("spread of discharges overflows");
  }
  if (s.countL != 0) {
    s.spreadL = std::sqrt(static_cast<double>(sqL) / static_cast<double>(s.countL));
    if (area)
      s.yieldSpread = perArea(s.spreadL, "spread of sediment yield overflows single precision");
  }

  s.ranksQ = Ranks(q);
  {
    std::vector<std::uint32_t> scratch;
    std::vector<float> gathered;
    s.ranksC = SelectRanks(c.data(), c.size(), scratch, gathered);
  }
  s.ranksL = Ranks(l);
  return s;
}

SeriesSummary ComputeSeriesSummary(const StationFile& station, const std::string& path,
                                   char decimalSeparator) {
  StationValues values;
  static_cast<StationDescription&>(values) = station;
  const auto validOf = [&](const ValueSeries& series) {
    ValidValues valid(series.size());
    std::size_t count = 0;
    for (long k = kHeaderSlots; k < station.lineCount; ++k) {
      if (series[k] != MissingValue) valid.data()[count++] = series[k];
    }
    valid.resize(count);
    return valid;
  };
  values.q = validOf(station.q);
  values.c = validOf(station.c);
  values.l = validOf(station.l);
  return ComputeSeriesSummary(values, path, decimalSeparator);
}

}  // namespace zark
