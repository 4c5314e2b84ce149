// SPDX-License-Identifier: GPL-3.0-or-later
// Order statistics without sorting everything. Numbers are mapped to unsigned keys in their own
// order (the sign bit set for positive numbers, every bit flipped for negative ones), and the
// keys between the least and the greatest are cut into buckets of equal width: a count per
// bucket says in which bucket each place of the order lies, and only the numbers of that bucket
// are gathered and ordered. The values found are the very numbers a full sort would put there.

#include "selection.h"

#include <limits>

namespace zark {

OrderBuckets::OrderBuckets(std::span<const double> values) {
  if (values.empty()) return;
  // The keys' order is the numbers': the least and greatest keys are those of the least and
  // greatest numbers, found four of each in step (a minimum waits for the one before it).
  double least[4], greatest[4];
  std::fill(least, least + 4, values[0]);
  std::fill(greatest, greatest + 4, values[0]);
  std::size_t k = 0;
  for (; k + 4 <= values.size(); k += 4) {
    for (int j = 0; j < 4; ++j) {
      const double value = values[k + static_cast<std::size_t>(j)];
      least[j] = value < least[j] ? value : least[j];
      greatest[j] = value > greatest[j] ? value : greatest[j];
    }
  }
  for (; k < values.size(); ++k) {
    least[0] = values[k] < least[0] ? values[k] : least[0];
    greatest[0] = values[k] > greatest[0] ? values[k] : greatest[0];
  }
  const double low = std::min({least[0], least[1], least[2], least[3]});
  const double high = std::max({greatest[0], greatest[1], greatest[2], greatest[3]});
  const std::uint64_t range = OrderKey(high) - OrderKey(low);
  // About two numbers a bucket, from 16 to 2048 buckets.
  const int bits = std::clamp(static_cast<int>(std::bit_width(values.size())) - 1, 4, 11);
  m_least = OrderKey(low);
  m_shift = std::max(0, static_cast<int>(std::bit_width(range)) - bits);
  const std::size_t size = static_cast<std::size_t>(range >> m_shift) + 1;
  // Neighbouring numbers (daily flows) often share a bucket: four counts each take every
  // fourth number, so that no count waits on the one before.
  std::vector<std::uint32_t> counts(4 * size, 0);
  for (k = 0; k + 4 <= values.size(); k += 4) {
    ++counts[BucketOf(values[k])];
    ++counts[size + BucketOf(values[k + 1])];
    ++counts[2 * size + BucketOf(values[k + 2])];
    ++counts[3 * size + BucketOf(values[k + 3])];
  }
  for (; k < values.size(); ++k) ++counts[BucketOf(values[k])];
  m_counts.resize(size);
  for (std::size_t b = 0; b < size; ++b) {
    m_counts[b] = counts[b] + counts[size + b] + counts[2 * size + b] + counts[3 * size + b];
  }
}

std::vector<double> OrderStatistics(std::span<const double> values,
                                    std::span<const std::size_t> ranks) {
  std::vector<double> found(ranks.size());
  if (ranks.empty()) return found;
  const OrderBuckets buckets(values);
  if (buckets.size() == 1) {
    // One key: every number is the same.
    std::fill(found.begin(), found.end(), values[0]);
    return found;
  }
  // The buckets that hold the ranks, in order, each with the ranks within it.
  std::vector<std::uint16_t> slot(buckets.size(), 0);
  std::vector<std::size_t> wantedBuckets;
  std::vector<std::vector<std::size_t>> within;
  std::size_t bucket = 0;
  std::size_t before = 0;  // numbers in the buckets before `bucket`
  for (const std::size_t rank : ranks) {
    while (before + buckets.Count(bucket) <= rank) before += buckets.Count(bucket++);
    if (!slot[bucket]) {
      wantedBuckets.push_back(bucket);
      within.emplace_back();
      slot[bucket] = static_cast<std::uint16_t>(wantedBuckets.size());
    }
    within.back().push_back(rank - before);
  }
  std::vector<std::vector<double>> gathered(wantedBuckets.size());
  for (std::size_t k = 0; k < wantedBuckets.size(); ++k) {
    gathered[k].reserve(buckets.Count(wantedBuckets[k]));
  }
  for (const double value : values) {
    if (const std::uint16_t s = slot[buckets.BucketOf(value)]) gathered[s - 1].push_back(value);
  }
  // Each bucket's ranks among its own numbers: by selection in a small bucket, else by
  // buckets again, which are narrower now.
  std::size_t r = 0;
  for (std::size_t k = 0; k < gathered.size(); ++k) {
    std::vector<double>& part = gathered[k];
    if (part.size() <= 64) {
      for (const std::size_t rank : within[k]) {
        SelectNth(part.data(), part.data() + rank, part.data() + part.size());
        found[r++] = part[rank];
      }
    } else {
      for (const double value : OrderStatistics(part, within[k])) found[r++] = value;
    }
  }
  return found;
}

GreatestFirst::GreatestFirst(std::span<const double> values)
    : m_values(values),
      m_buckets(values),
      m_step(std::max<std::size_t>(1, values.size() / 10)),
      m_nextBucket(m_buckets.size()) {
  m_sorted.reserve(values.size());
}

void GreatestFirst::Extend(std::size_t k) {
  // The buckets, from the greatest down, that hold at least the next step of numbers (and
  // the k-th).
  const std::size_t want = std::max(k + 1, m_sorted.size() + m_step);
  const std::size_t top = m_nextBucket;
  std::size_t count = m_sorted.size();
  while (m_nextBucket > 0 && count < want) count += m_buckets.Count(--m_nextBucket);
  const std::size_t from = m_sorted.size();
  m_sorted.resize(count);
  // Each gathered bucket's numbers in a place of their own, the greatest bucket first: a sort
  // of each bucket alone (a few numbers) then orders them all.
  std::vector<std::size_t> place(top - m_nextBucket);
  std::size_t offset = from;
  for (std::size_t b = top; b-- > m_nextBucket;) {
    place[b - m_nextBucket] = offset;
    offset += m_buckets.Count(b);
  }
  std::size_t left = count - from;
  for (const double value : m_values) {
    const std::size_t bucket = m_buckets.BucketOf(value);
    if (bucket < m_nextBucket || bucket >= top) continue;
    m_sorted[place[bucket - m_nextBucket]++] = value;
    if (--left == 0) break;
  }
  for (std::size_t b = top, end = from; b-- > m_nextBucket;) {
    const auto first = m_sorted.begin() + static_cast<std::ptrdiff_t>(end);
    end += m_buckets.Count(b);
    const auto last = m_sorted.begin() + static_cast<std::ptrdiff_t>(end);
    if (last - first <= 16) {
      // Insertion: the few numbers of a bucket.
      for (auto next = first; next != last; ++next) {
        const double value = *next;
        auto hole = next;
        for (; hole != first && hole[-1] < value; --hole) *hole = hole[-1];
        *hole = value;
      }
    } else {
      std::sort(first, last, std::greater<>());
    }
  }
}

}  // namespace zark
