// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the station checks on arbitrary bytes.
//
// What must hold: the checks refuse exactly the files that the summary refuses, with the same
// failure; otherwise the warnings lie in line order within the file, no kind shows more than a
// few lines, the count covers them, the completeness figures fit their period (and the years
// add up to it), and both table formats render.

#include "check_table.h"
#include "engine_failure.h"
#include "fuzz_check.h"
#include "series_statistics.h"
#include "station_checks.h"
#include "station_file.h"

#include <cstdint>
#include <string>

namespace {

std::string SummaryFailure(std::string_view bytes, char separator) {
  try {
    zark::StationFile station = zark::ParseStationFile(bytes, "fuzz.txt", separator);
    zark::ComputeSeriesSummary(station, "fuzz.txt", separator);
  } catch (const zark::EngineFailure& failure) {
    return failure.what();
  }
  return {};
}

void CheckDays(const zark::Completeness& days) {
  FUZZ_CHECK(days.daysInPeriod >= 0);
  if (days.daysInPeriod > 0) FUZZ_CHECK(days.lastDay - days.firstDay + 1 == days.daysInPeriod);
  for (long count : {days.daysQ, days.daysC, days.daysL, days.longestGapDays}) {
    FUZZ_CHECK(count >= 0 && count <= days.daysInPeriod);
  }
  FUZZ_CHECK(days.daysQ + days.longestGapDays <= days.daysInPeriod);
  FUZZ_CHECK((days.gaps == 0) == (days.longestGapDays == 0));
  FUZZ_CHECK(days.gaps <= days.daysInPeriod - days.daysQ);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const char separator = size > 0 && (data[0] & 1) ? ',' : '.';
  const std::string refusal = SummaryFailure(bytes, separator);
  zark::StationCheck check;
  try {
    check = zark::CheckStationFile(bytes, "fuzz.txt", separator);
  } catch (const zark::EngineFailure& failure) {
    FUZZ_CHECK(failure.what() == refusal);
    return 0;
  }
  FUZZ_CHECK(refusal.empty());

  long previousLine = 0;
  int perKind[zark::kWarningKinds] = {};
  for (const auto& warning : check.warnings) {
    FUZZ_CHECK(warning.line >= previousLine && warning.line >= 1);
    FUZZ_CHECK(!warning.message.empty());
    FUZZ_CHECK(warning.message.find('\n') == std::string::npos);
    previousLine = warning.line;
    FUZZ_CHECK(++perKind[static_cast<int>(warning.kind)] <= zark::kShownPerKind + 1);
  }
  FUZZ_CHECK(check.warningCount >= static_cast<long>(check.warnings.size()));

  CheckDays(check.period);
  long daysInYears = 0;
  long daysQInYears = 0;
  for (const auto& year : check.years) {
    CheckDays(year.days);
    FUZZ_CHECK(year.days.daysInPeriod > 0);
    daysInYears += year.days.daysInPeriod;
    daysQInYears += year.days.daysQ;
  }
  FUZZ_CHECK(daysInYears == check.period.daysInPeriod);
  FUZZ_CHECK(daysQInYears == check.period.daysQ);

  for (auto format : {zark::TableFormat::Text, zark::TableFormat::Csv}) {
    zark::CheckTable table(format, (size & 1) != 0);
    std::string text = table.Add("fuzz.txt", check);
    text += table.Finish();
    FUZZ_CHECK(zark::IsCheckTableText(text));
  }
  return 0;
}
