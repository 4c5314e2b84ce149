// SPDX-License-Identifier: GPL-3.0-or-later
// The data behind a station's pictures: the daily series with their dates, the flow-duration
// curve, the sediment rating curve and completeness by year.
//
// The rating curve is the straight line y = log10 a + b·x fitted by ordinary least squares to
// x = log10 Q, y = log10 C. Sums run in double precision about the means (two passes), which
// keeps them exact enough for R² close to 1 even for tight, far-from-zero clouds of points.
// The back transform 10^(log10 a + b·x) estimates the median of C, not its mean; Duan's
// smearing factor, the mean of 10^residual over the fitted days, corrects it without assuming
// normal residuals.

#include "station_pictures.h"

#include "file_access.h"
#include "number_text.h"
#include "system/path_text.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zark {

FlowDuration FlowDurationCurve(std::span<const float> values) {
  std::vector<float> valid;
  valid.reserve(static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](float v) { return v != MissingValue; })));
  for (float value : values) {
    if (value != MissingValue) valid.push_back(value);
  }
  std::sort(valid.begin(), valid.end(), std::greater<float>());
  return FlowDuration(std::move(valid));
}

std::optional<RatingFit> FitRatingCurve(std::span<const float> discharge,
                                        std::span<const float> concentration) {
  // The points (log10 Q, log10 C) are formed again in each pass rather than kept: a record of
  // thousands of years would need two doubles a day of memory for them.
  const std::size_t days = std::min(discharge.size(), concentration.size());
  const auto forEachPoint = [&](auto&& use) {
    for (std::size_t i = 0; i < days; ++i) {
      const float q = discharge[i];
      const float c = concentration[i];
      if (q == MissingValue || c == MissingValue || !(q > 0) || !(c > 0)) continue;
      use(std::log10(static_cast<double>(q)), std::log10(static_cast<double>(c)));
    }
  };
  std::size_t n = 0;
  double firstX = 0;
  double firstY = 0;
  double sumX = 0;
  double sumY = 0;
  bool qVaries = false;
  bool cVaries = false;
  forEachPoint([&](double x, double y) {
    if (n++ == 0) {
      firstX = x;
      firstY = y;
    }
    sumX += x;
    sumY += y;
    // Told by the values themselves: the means of equal logarithms need not be equal to them.
    qVaries = qVaries || x != firstX;
    cVaries = cVaries || y != firstY;
  });
  if (n < 2 || !qVaries) return std::nullopt;
  if (!cVaries) {
    // A constant concentration: C = C · Q^0 exactly, and no share of its variance to explain.
    RatingFit flat;
    flat.a = std::pow(10.0, firstY);
    flat.b = 0;
    flat.n = static_cast<long>(n);
    flat.rSquared = std::nullopt;
    return flat;
  }

  const double meanX = sumX / static_cast<double>(n);
  const double meanY = sumY / static_cast<double>(n);
  double sxx = 0;
  double sxy = 0;
  double syy = 0;
  forEachPoint([&](double x, double y) {
    const double dx = x - meanX;
    const double dy = y - meanY;
    sxx += dx * dx;
    sxy += dx * dy;
    syy += dy * dy;
  });
  if (!(sxx > 0)) return std::nullopt;

  RatingFit fit;
  fit.b = sxy / sxx;
  const double logA = meanY - fit.b * meanX;
  fit.a = std::pow(10.0, logA);
  fit.n = static_cast<long>(n);
  double squares = 0;
  double smearing = 0;
  forEachPoint([&](double x, double y) {
    const double residual = y - (logA + fit.b * x);
    squares += residual * residual;
    smearing += std::pow(10.0, residual);
  });
  fit.smearing = smearing / static_cast<double>(n);
  fit.rSquared = std::clamp(1.0 - squares / syy, 0.0, 1.0);
  return fit;
}

StationPictures MakeStationPictures(StationFile station,
                                    std::span<const std::chrono::year_month_day> dates) {
  StationPictures pictures;
  DailyValues& daily = pictures.daily;
  const std::size_t days =
      std::min(dates.size(), static_cast<std::size_t>(std::max(station.dataLineCount, 0L)));
  const auto earlier = [&](std::size_t a, std::size_t b) {
    return std::chrono::sys_days(dates[a]) < std::chrono::sys_days(dates[b]);
  };
  // Lines without a calendar date are left out and counted; the others are taken in date
  // order, a date on more than one line once (its first line). Lines in date order need no
  // order of their own: a long record holds them once.
  std::vector<std::uint32_t> order;
  bool inOrder = true;
  for (std::size_t i = 0; i < days && inOrder; ++i) {
    inOrder = dates[i].ok() && (i == 0 || earlier(i - 1, i));
  }
  if (!inOrder) {
    for (std::size_t i = 0; i < days; ++i) {
      if (dates[i].ok()) order.push_back(static_cast<std::uint32_t>(i));
    }
    pictures.linesWithoutDate = static_cast<long>(days - order.size());
    std::stable_sort(order.begin(), order.end(), earlier);
    order.erase(std::unique(order.begin(), order.end(),
                            [&](std::uint32_t a, std::uint32_t b) { return dates[a] == dates[b]; }),
                order.end());
  }
  const std::size_t kept = inOrder ? days : order.size();
  daily.days.reserve(kept);
  daily.discharge.reserve(kept);
  daily.concentration.reserve(kept);
  daily.load.reserve(kept);
  for (std::size_t k = 0; k < kept; ++k) {
    const std::size_t i = inOrder ? k : order[k];
    daily.days.push_back(std::chrono::sys_days(dates[i]));
    daily.discharge.push_back(station.q[9 + i]);
    daily.concentration.push_back(station.c[9 + i]);
    daily.load.push_back(station.l[9 + i]);
  }

  // The series are let go now that the daily values hold them.
  station.q = {};
  station.c = {};
  station.l = {};
  pictures.flowDuration = FlowDurationCurve(daily.discharge);
  pictures.rating = FitRatingCurve(daily.discharge, daily.concentration);
  // A day holds a value when it is not the missing marker: the same values the charts draw.
  // The days are in order, each once: a byte a day from the first.
  if (kept > 0) {
    const long first = daily.days.front().time_since_epoch().count();
    const long last = daily.days.back().time_since_epoch().count();
    std::vector<std::uint8_t> values(static_cast<std::size_t>(last - first + 1), 0);
    for (std::size_t k = 0; k < kept; ++k) {
      values[static_cast<std::size_t>(daily.days[k].time_since_epoch().count() - first)] =
          static_cast<std::uint8_t>((daily.discharge[k] != MissingValue ? kValidQ : 0) |
                                    (daily.concentration[k] != MissingValue ? kValidC : 0) |
                                    (daily.load[k] != MissingValue ? kValidL : 0));
    }
    pictures.completeness = MeasureDailyCompleteness(first, values).years;
  }
  pictures.station = std::move(station);
  return pictures;
}

namespace {

/// Whether the lines are more, or span more days, than the pictures' statistics take.
bool TooLongForStats(std::span<const std::chrono::year_month_day> dates) {
  std::optional<std::chrono::sys_days> first;
  std::optional<std::chrono::sys_days> last;
  for (const auto& date : dates) {
    if (!date.ok()) continue;
    const std::chrono::sys_days day(date);
    if (!first || day < *first) first = day;
    if (!last || day > *last) last = day;
  }
  return dates.size() > static_cast<std::size_t>(kMostStatsDays) ||
         (first && (*last - *first).count() >= kMostStatsDays);
}

}  // namespace

StationPictures ParseStationPictures(std::string_view bytes, const std::string& path,
                                     char decimalSeparator) {
  StationFile station = ParseStationFile(bytes, path, decimalSeparator);
  const auto dates = ParseStationDates(bytes, path);
  const bool tooLong = TooLongForStats(dates);
  StationStats stats;
  if (!tooLong) stats = ComputeStationStats(ParseStationRecord(bytes, path, decimalSeparator), {});
  StationPictures pictures = MakeStationPictures(std::move(station), dates);
  pictures.stats = std::move(stats);
  pictures.statsLeftOut = tooLong;
  return pictures;
}

StationPictures ReadStationPictures(const std::filesystem::path& path, char decimalSeparator,
                                    bool withSummary) {
  // Read a piece at a time: the file's bytes are never held whole beside the values, which a
  // record of millions of lines needs the room for.
  auto [station, dates] = ReadStationFileInPieces(path, decimalSeparator);
  std::optional<SeriesSummary> summary;
  std::optional<EngineFailure> summaryFailure;
  if (withSummary) {
    try {
      summary = ComputeSeriesSummary(station, PathText(path), decimalSeparator);
    } catch (const EngineFailure& failure) {
      summaryFailure = failure;
    }
  }
  const bool tooLong = TooLongForStats(dates);
  StationStats stats;
  if (!tooLong) stats = ComputeStationStats(ReadStationRecordInPieces(path, decimalSeparator), {});
  StationPictures pictures = MakeStationPictures(std::move(station), dates);
  pictures.stats = std::move(stats);
  pictures.statsLeftOut = tooLong;
  pictures.summary = summary;
  pictures.summaryFailure = std::move(summaryFailure);
  return pictures;
}

StationPictures MakeRecordPictures(const StationRecord& record) {
  // The record's lines as a station file's series (slot 9 + i for line i), so that the pictures
  // are made one way for every format.
  StationFile station;
  const SeriesHeader& header = record.header;
  station.nameText = header.name;
  station.idText = header.stationId;
  const auto text = [](const std::optional<double>& value, int decimals) {
    return value ? FormatNumber(*value, decimals, '.') : std::string("-99");
  };
  station.area = header.areaKm2;
  station.latitude = header.latitude;
  station.longitude = header.longitude;
  station.areaText = text(header.areaKm2, 2);
  station.latitudeText = text(header.latitude, 6);
  station.longitudeText = text(header.longitude, 6);
  const std::size_t n = record.lines.size();
  station.dataLineCount = static_cast<long>(n);
  for (ValueSeries* series : {&station.q, &station.c, &station.l}) {
    series->assign(9 + n + 1, MissingValue);
    series->back() = 0;
  }
  const auto single = [](double value) {
    const auto narrow = static_cast<float>(value);
    return std::isfinite(narrow) ? narrow : MissingValue;
  };
  std::vector<std::chrono::year_month_day> dates;
  dates.reserve(n);
  std::optional<long> first;
  std::optional<long> last;
  for (std::size_t i = 0; i < n; ++i) {
    const SeriesLine& line = record.lines[i];
    station.q[9 + i] = single(line.q);
    station.c[9 + i] = single(line.c);
    station.l[9 + i] = single(line.l);
    if (line.day == kNoCalendarDay) {
      dates.emplace_back();  // no calendar day: left out and counted
      continue;
    }
    dates.emplace_back(std::chrono::sys_days(std::chrono::days(line.day)));
    first = first ? std::min<long>(*first, line.day) : line.day;
    last = last ? std::max<long>(*last, line.day) : line.day;
  }
  const bool tooLong =
      n > static_cast<std::size_t>(kMostStatsDays) || (first && *last - *first >= kMostStatsDays);
  StationPictures pictures = MakeStationPictures(std::move(station), dates);
  if (!tooLong) pictures.stats = ComputeStationStats(record, {});
  pictures.statsLeftOut = tooLong;
  pictures.fromStationFile = false;
  return pictures;
}

std::vector<StationPictures> ReadRecordPictures(const std::filesystem::path& path,
                                                const RecordOptions& options, bool withSummary) {
  std::vector<StationRecord> records;
  std::string start(kRecognitionBytes, '\0');  // what the format is recognised by
  {
    // The format from the file's start; the whole file only for the formats read as records.
    FileInPieces file(path);
    start.resize(file.Read(start.data(), start.size()));
    const InputFormat format = RecogniseFormat(start, options);
    if (format != InputFormat::kStation && format != InputFormat::kAuto) {
      const FileBytes bytes = ReadRegularFile(path);
      const std::string name = PathText(path);
      RecordOptions known = options;
      known.format = format;
      records = ParseRecords(bytes.view(), name, known);
    }
  }
  std::vector<StationPictures> pictures;
  if (records.empty()) {
    // A station file: read again by its own reader, which needs no copy of the values.
    try {
      pictures.push_back(ReadStationPictures(path, options.decimalSeparator, withSummary));
    } catch (const EngineFailure& failure) {
      throw UnrecognisedFailure(failure, start, options);
    }
    return pictures;
  }
  for (const StationRecord& record : records) pictures.push_back(MakeRecordPictures(record));
  return pictures;
}

}  // namespace zark
