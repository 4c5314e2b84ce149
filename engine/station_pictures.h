// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completeness.h"
#include "engine_failure.h"
#include "record_formats.h"
#include "series_statistics.h"
#include "station_file.h"
#include "station_stats.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zark {

/// The daily values of a station with their dates, in date order; MissingValue marks a missing
/// value. One entry a day: the first line of a date that more lines name.
struct DailyValues {
  std::vector<std::chrono::sys_days> days;
  std::vector<float> discharge;      ///< Q, cubic metres per second
  std::vector<float> concentration;  ///< C, milligrams per litre
  std::vector<float> load;           ///< L, tonnes per day
};

/// A point of the flow-duration curve: a discharge and the probability that a day's discharge
/// is at least as large.
struct DurationPoint {
  double exceedance = 0;  ///< from 0 to 1
  float value = 0;
};

/// The flow-duration curve: the valid daily discharges, largest first, point i at the
/// exceedance probability (i + 1) / (n + 1) (Weibull's plotting position). Only the values are
/// kept, each point formed when it is asked for: a record of millions of days holds four bytes
/// a day for its curve, not sixteen.
class FlowDuration {
public:
  class Iterator {
  public:
    Iterator(const FlowDuration& curve, std::size_t index) : m_curve(&curve), m_index(index) {}
    DurationPoint operator*() const { return (*m_curve)[m_index]; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }

  private:
    const FlowDuration* m_curve;
    std::size_t m_index;
  };

  FlowDuration() = default;
  explicit FlowDuration(std::vector<float> descending) : m_values(std::move(descending)) {}

  std::size_t size() const { return m_values.size(); }
  bool empty() const { return m_values.empty(); }
  DurationPoint operator[](std::size_t i) const {
    return {static_cast<double>(i + 1) / (static_cast<double>(m_values.size()) + 1), m_values[i]};
  }
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, m_values.size()}; }

private:
  std::vector<float> m_values;
};

/// The sediment rating curve C = a · Q^b, fitted by least squares of log10 C on log10 Q.
struct RatingFit {
  double a = 0;
  double b = 0;
  std::optional<double> rSquared = 0.0;  ///< in log10 space; none when C does not vary
  long n = 0;                            ///< days with Q and C both valid and above zero
  /// Duan's smearing factor, the mean of 10^residual: the back-transformed fit a · Q^b gives
  /// the median C at Q, smearing · a · Q^b an unbiased estimate of the mean.
  double smearing = 1;
};

/// Everything the pictures of one station show.
struct StationPictures {
  /// As the reader gives it, without its series once the daily values are made of them: a
  /// long record's values are held once.
  StationFile station;
  DailyValues daily;
  FlowDuration flowDuration;
  /// Data lines whose date is no calendar day: left out of every chart, counted in a note.
  long linesWithoutDate = 0;
  std::optional<RatingFit> rating;  ///< none with fewer than two distinct discharges to fit
  std::vector<YearCompleteness> completeness;
  /// Flow indices and loads of the whole record, and the loads of each calendar year (as
  /// zark-stats gives them by default); empty when made from a read station alone, and left
  /// out (statsLeftOut) for records longer than kMostStatsDays or of more lines, whose
  /// day-by-day work would need more memory than a picture may take.
  StationStats stats;
  bool statsLeftOut = false;
  /// The summary's statistics of a station file, when they were asked for (the station
  /// window's row of the summary), or why the summary refuses the file.
  std::optional<SeriesSummary> summary;
  std::optional<EngineFailure> summaryFailure;
  /// Whether the data are a station file's, which the summary reads; a record of another
  /// format has a header but no series in `station`.
  bool fromStationFile = true;
};

/// The longest record, from its first to its last date, whose statistics the pictures show.
inline constexpr long kMostStatsDays = 1000 * 366;

/// The flow-duration curve of the valid values of `values`: in descending order of value, the
/// value of rank i (from 1) of n at exceedance i / (n + 1), the Weibull plotting position.
FlowDuration FlowDurationCurve(std::span<const float> values);

/// Fits C = a · Q^b over the days where both are valid and above zero; `discharge` and
/// `concentration` hold one value a day. None when fewer than two such days or all of their
/// discharges are equal; a = C, b = 0 and no R² when all their concentrations are equal.
std::optional<RatingFit> FitRatingCurve(std::span<const float> discharge,
                                        std::span<const float> concentration);

/// The picture data of a station file as read, with the date of each data line (as
/// ParseStationDates gives them).
StationPictures MakeStationPictures(StationFile station,
                                    std::span<const std::chrono::year_month_day> dates);

/// The picture data of a record read from a file of another format, with its statistics.
StationPictures MakeRecordPictures(const StationRecord& record);

/// Reads a file of any format that `options` read (record_formats.h) and makes the picture data
/// of each of its records: one for a station file, one per site of an RDB file. Throws
/// EngineFailure as the readers do.
std::vector<StationPictures> ReadRecordPictures(const std::filesystem::path& path,
                                                const RecordOptions& options,
                                                bool withSummary = false);

/// Reads a station file and makes its picture data, with its statistics, and with the
/// summary's statistics when `withSummary` (formed from the series before they are let go).
/// Throws EngineFailure as the reader does.
StationPictures ReadStationPictures(const std::filesystem::path& path, char decimalSeparator,
                                    bool withSummary = false);

/// The same, from the file's bytes; `path` names the file in failures.
StationPictures ParseStationPictures(std::string_view bytes, const std::string& path,
                                     char decimalSeparator);

}  // namespace zark
