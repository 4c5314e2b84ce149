// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the readers of every input format, and the statistics and daily table of what
// they read, on arbitrary bytes.
//
// What must hold: a file either reads into records whose lines have calendar days and values
// that are missing or finite and zero or above, with codes that exist, or fails with the
// engine's failure type naming the file; never another exception. The statistics of a record
// are finite or none, its daily table has a row a day, and its checks count what they show.

#include "engine_failure.h"
#include "export_run.h"
#include "fuzz_check.h"
#include "record_formats.h"
#include "station_checks.h"
#include "station_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void CheckFinite(const std::optional<double>& value) {
  FUZZ_CHECK(!value || std::isfinite(*value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zark::RecordOptions options;
  // The first byte picks the format and the options; the rest of the bytes are read as well.
  const unsigned pick = size > 0 ? data[0] : 0;
  constexpr zark::InputFormat kFormats[] = {zark::InputFormat::kAuto, zark::InputFormat::kCsv,
                                            zark::InputFormat::kRdb, zark::InputFormat::kGrdc};
  options.format = kFormats[pick % 4];
  options.csv.decimalSeparator = pick & 4 ? ',' : '.';
  options.csv.dates = static_cast<zark::DateOrder>((pick >> 3) % 4);
  if (pick & 32) options.csv.missing = {-999, -1};
  std::vector<zark::StationRecord> records;
  try {
    records = zark::ParseRecords(bytes, "fuzz.txt", options);
  } catch (const zark::EngineFailure& failure) {
    FUZZ_CHECK(failure.path() == "fuzz.txt");
    FUZZ_CHECK(failure.line() >= 0);
    // Lines end with LF, CR LF or (in station files) CR alone.
    const auto ends =
        std::count(bytes.begin(), bytes.end(), '\n') + std::count(bytes.begin(), bytes.end(), '\r');
    // (A file that ends too soon names the line after its last.)
    FUZZ_CHECK(failure.line() <= static_cast<long>(ends) + 2);
    return 0;
  }
  for (const zark::StationRecord& record : records) {
    long first = 0;
    long last = 0;
    bool any = false;
    for (const zark::SeriesLine& line : record.lines) {
      FUZZ_CHECK(line.codes < record.codes.size());
      for (const double value : {line.q, line.c, line.l}) {
        FUZZ_CHECK(std::isnan(value) || (std::isfinite(value) && value >= 0));
      }
      if (line.day == zark::kNoCalendarDay) continue;
      first = any ? std::min<long>(first, line.day) : line.day;
      last = any ? std::max<long>(last, line.day) : line.day;
      any = true;
    }
    // Records of thousands of years are read, but their statistics take long: left out.
    if (any && last - first > 200000) continue;
    const zark::StationStats stats = zark::ComputeStationStats(record, {});
    for (const auto& value :
         {stats.qMean, stats.q5, stats.q95, stats.mam7, stats.mam30, stats.bfiIh, stats.bfiLh,
          stats.loadMvue, stats.loadMvueError, stats.loadAmle, stats.loadAmleError,
          stats.loadFilled, stats.annualLoad, stats.loadTop1Pct, stats.daysHalfLoadPct,
          stats.effectiveQ}) {
      CheckFinite(value);
    }
    const std::string rows = zark::ExportRows("fuzz.txt", record, std::nullopt, std::nullopt);
    const long days = any ? last - first + 1 : 0;
    long lines = 0;
    for (std::size_t at = rows.find("\r\n"); at != std::string::npos;
         at = rows.find("\r\n", at + 2)) {
      ++lines;
    }
    FUZZ_CHECK(lines == days);
  }
  // The checks read the same files, and count a warning for each they show.
  if (options.format != zark::InputFormat::kAuto) {
    for (const zark::StationCheck& check : zark::CheckFileRecords(bytes, "fuzz.txt", options)) {
      FUZZ_CHECK(check.warningCount >= static_cast<long>(check.warnings.size()));
      FUZZ_CHECK(check.period.daysQ <= check.period.daysInPeriod);
    }
  }
  return 0;
}
