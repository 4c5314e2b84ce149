// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics of a station's values as written, in double precision, for the research formats.
//
// Each value is read from its text as a double (the summary file rounds it to single
// precision). Sums are Neumaier's compensated sums, so that a sum carries the error of its
// additions with it; a mean is the compensated sum divided by the count with the division's
// remainder put back, so that a series of one value has exactly that value as mean. The
// spread is the population standard deviation, the root of the compensated sum of squared
// differences from that mean divided by the count. Yields are 365 × mean / area with the area
// as written, unrounded. Rank tables read the values in ascending order at the summary's rank
// places. The mean's position follows the summary's rule: the first of the ascending values
// nearest the mean, placed in the last slots of the file.

#include "research_statistics.h"

#include "exact_sums.h"
#include "number_text.h"
#include "series_statistics.h"

#include <algorithm>
#include <cmath>

namespace zark {

namespace {

constexpr double kDaysPerYear = 365;
constexpr long kHeaderLines = 9;

std::optional<double> Mean(const std::vector<double>& values) {
  return CompensatedMean(values);
}

std::optional<double> Spread(const std::vector<double>& values, std::optional<double> mean) {
  if (!mean) return std::nullopt;
  CompensatedSum squares;
  for (double value : values) {
    const double difference = value - *mean;
    squares.Add(difference * difference);
  }
  const double spread =
      std::sqrt((squares.sum() + squares.error()) / static_cast<double>(values.size()));
  if (!std::isfinite(spread)) return std::nullopt;
  return spread;
}

/// The rank table of `values`, whose order it changes: each rank place is selected in turn,
/// from the least up, among the values above the place before (no full sort is needed).
ExactRankTable Ranks(std::vector<double>& values) {
  ExactRankTable table;
  if (values.empty()) return table;
  const auto places = RankPlaces(values.size());
  std::array<std::size_t, 13> order;
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
  std::array<double, 13> at{};
  std::size_t from = 0;
  for (const std::size_t k : order) {
    const std::size_t place = places[k];
    if (place >= from) {
      std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from),
                       values.begin() + static_cast<std::ptrdiff_t>(place), values.end());
      from = place + 1;
    }
    at[k] = values[place];
  }
  for (std::size_t b = 0; b <= 10; ++b) table.slots[b] = at[b];
  table.p95 = at[11];
  table.p99 = at[12];
  return table;
}

/// The position of the value nearest the mean (the less of two as near), as the first of its
/// equals in ascending order.
std::optional<int> MeanPosition(const std::vector<double>& values, std::optional<double> mean,
                                long lineCount) {
  if (!mean || values.empty() || lineCount < 2) return std::nullopt;
  double nearest = values[0];
  double distance = std::fabs(nearest - *mean);
  for (double value : values) {
    const double d = std::fabs(value - *mean);
    if (d < distance || (d == distance && value < nearest)) {
      nearest = value;
      distance = d;
    }
  }
  const auto below =
      std::count_if(values.begin(), values.end(), [&](double value) { return value < nearest; });
  const long slot = lineCount - static_cast<long>(values.size()) + static_cast<long>(below);
  const double position = static_cast<double>(slot) / static_cast<double>(lineCount - 1) * 100.0;
  if (!std::isfinite(position)) return std::nullopt;
  return static_cast<int>(position);
}

/// Keeps each value of the three series as a double, next to the reader.
class ValuesAsWritten : public StationLineObserver {
public:
  explicit ValuesAsWritten(StationValuesAsWritten& into) : m_into(into) {}
  void Header(const std::string_view (&)[9], const StationDescription&) override {}
  void DataLine(const DataLineView& line) override {
    const auto field = [&](int number) {
      const std::size_t from = line.spaces[number - 2] + 1;
      return line.text.substr(from, line.spaces[number - 1] - from);
    };
    // The reader accepted the value, so its text reads as a double that fits single precision.
    const auto keep = [&](float single, int number, std::vector<double>& into) {
      if (single != MissingValue) into.push_back(NumberFromText(field(number)).value_or(single));
    };
    keep(line.q, 5, m_into.q);
    keep(line.c, 6, m_into.c);
    keep(line.l, 8, m_into.l);
  }
  void EmptyLine(long, long, std::string_view) override {}

private:
  StationValuesAsWritten& m_into;
};

}  // namespace

StationValuesAsWritten ParseStationValuesAsWritten(std::string_view bytes, const std::string& path,
                                                   char decimalSeparator) {
  StationValuesAsWritten values;
  ValuesAsWritten observer(values);
  StationFile station = ParseStationFile(bytes, path, decimalSeparator, observer);
  static_cast<StationDescription&>(values) = std::move(station);
  return values;
}

ExactSummary ComputeExactSummary(StationValuesAsWritten& station) {
  ExactSummary s;
  s.countQ = static_cast<long>(station.q.size());
  s.countC = static_cast<long>(station.c.size());
  s.countL = static_cast<long>(station.l.size());
  s.meanQ = Mean(station.q);
  s.meanL = Mean(station.l);
  s.spreadQ = Spread(station.q, s.meanQ);
  s.spreadL = Spread(station.l, s.meanL);
  const auto perArea = [&](std::optional<double> value) -> std::optional<double> {
    if (!value || !station.area || !(*station.area > 0)) return std::nullopt;
    const double result = kDaysPerYear * *value / *station.area;
    if (!std::isfinite(result)) return std::nullopt;
    return result;
  };
  s.yield = perArea(s.meanL);
  s.yieldSpread = perArea(s.spreadL);
  s.meanPositionQ = MeanPosition(station.q, s.meanQ, station.lineCount);
  s.meanPositionL = MeanPosition(station.l, s.meanL, station.lineCount);
  s.ranksQ = Ranks(station.q);
  s.ranksC = Ranks(station.c);
  s.ranksL = Ranks(station.l);
  return s;
}

}  // namespace zark
