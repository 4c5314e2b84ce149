// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the station file reader on arbitrary bytes.
//
// What must hold: a file either reads into a well-formed StationFile (nine header slots of
// -99, one slot a line and a closing 0, finite values, a period that fits) or fails with the
// engine's failure type naming the file and a line within it; never another exception. A file
// that reads has a date for each data line or fails the same way, and its picture data hold a
// point for each valid discharge, fractions within 0 and 1 and a finite fit.

#include "engine_failure.h"
#include "fuzz_check.h"
#include "number_text.h"
#include "station_file.h"
#include "station_pictures.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const char separator = size > 0 && (data[0] & 1) ? ',' : '.';
  try {
    const zark::StationFile station = zark::ParseStationFile(bytes, "fuzz.txt", separator);
    const long n = station.lineCount;
    FUZZ_CHECK(n >= 9);
    FUZZ_CHECK(station.dataLineCount >= 0 && station.dataLineCount <= n - 9);
    for (const zark::ValueSeries* series : {&station.q, &station.c, &station.l}) {
      FUZZ_CHECK(series->size() == static_cast<std::size_t>(n) + 1);
      for (int i = 0; i < 9; ++i) FUZZ_CHECK((*series)[i] == zark::MissingValue);
      FUZZ_CHECK((*series)[n] == 0.0f);
      for (float value : *series) FUZZ_CHECK(std::isfinite(value));
    }
    FUZZ_CHECK(std::isfinite(station.firstYear));
    FUZZ_CHECK(station.lastYear >= 0);

    const auto dates = zark::ParseStationDates(bytes, "fuzz.txt");
    FUZZ_CHECK(static_cast<long>(dates.size()) == station.dataLineCount);
    const zark::StationPictures pictures = zark::MakeStationPictures(station, dates);
    long valid = 0;
    for (float q : pictures.daily.discharge) valid += q != zark::MissingValue;
    FUZZ_CHECK(static_cast<long>(pictures.flowDuration.size()) == valid);
    for (const auto& point : pictures.flowDuration) {
      FUZZ_CHECK(point.exceedance > 0 && point.exceedance < 1);
    }
    if (pictures.rating) {
      FUZZ_CHECK(std::isfinite(pictures.rating->b) && pictures.rating->n >= 2);
      FUZZ_CHECK(!pictures.rating->rSquared ||
                 (*pictures.rating->rSquared >= 0 && *pictures.rating->rSquared <= 1));
    }
    for (const auto& year : pictures.completeness) {
      const zark::Completeness& days = year.days;
      FUZZ_CHECK(days.daysQ <= days.daysInPeriod && days.daysC <= days.daysInPeriod);
      FUZZ_CHECK(days.daysL <= days.daysInPeriod);
      FUZZ_CHECK(days.daysInPeriod >= 1 && days.daysInPeriod <= 366);
    }
  } catch (const zark::EngineFailure& failure) {
    FUZZ_CHECK(failure.path() == "fuzz.txt");
    FUZZ_CHECK(failure.line() >= 0);
    FUZZ_CHECK(!failure.reason().empty());
  }
  return 0;
}
