// Fuzz target: the station file reader on arbitrary bytes.
//
// What must hold: a file either reads into a well-formed StationFile (nine header slots of
// -99, one slot a line and a closing 0, finite values, a period that fits) or fails with the
// engine's failure type naming the file and a line within it; never another exception.

#include "engine_failure.h"
#include "fuzz_check.h"
#include "number_text.h"
#include "station_file.h"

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
  } catch (const zark::EngineFailure& failure) {
    FUZZ_CHECK(failure.path() == "fuzz.txt");
    FUZZ_CHECK(failure.line() >= 0);
    FUZZ_CHECK(!failure.reason().empty());
  }
  return 0;
}
