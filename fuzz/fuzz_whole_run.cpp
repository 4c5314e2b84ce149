// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: one station file through the whole run: read, statistics, summary row.
//
// What must hold: a file that reads gives a row of the header's 59 fields (plus the ";" that
// the name and identifier may carry), and every number in it is a plain decimal: never "inf",
// "nan" or an empty field. A failure is the engine's failure type, never another exception.
// The summary's reader (valid values only) and the reader by slots give the same row, or fail
// at the same line for the same reason.

#include "calculation_run.h"
#include "engine_failure.h"
#include "fuzz_check.h"
#include "number_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields(1);
  for (char ch : row) {
    if (ch == ';') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  return fields;
}

bool IsNumber(const std::string& text, char separator) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digit = true;
    } else if (text[i] == separator && digit && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit && text.back() != separator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const char separator = size > 0 && (data[0] & 1) ? ',' : '.';
  // The row through the reader by slots, or its failure.
  std::string slotRow;
  std::optional<zark::EngineFailure> slotFailure;
  try {
    const zark::StationFile station = zark::ParseStationFile(bytes, "fuzz.txt", separator);
    const zark::SeriesSummary summary = zark::ComputeSeriesSummary(station, "fuzz.txt", separator);
    slotRow = zark::FormatSummaryRow(station, summary, "fuzz.txt", separator);
  } catch (const zark::EngineFailure& failure) {
    slotFailure = failure;
  }

  try {
    zark::StationValues station = zark::ParseStationValues(bytes, "fuzz.txt", separator);
    const zark::SeriesSummary summary = zark::ComputeSeriesSummary(station, "fuzz.txt", separator);
    const std::string row = zark::FormatSummaryRow(station, summary, "fuzz.txt", separator);
    FUZZ_CHECK(!slotFailure);
    FUZZ_CHECK(row == slotRow);

    // Every row has the 59 fields of the header, whatever the name and identifier hold.
    const std::vector<std::string> fields = Fields(row);
    FUZZ_CHECK(fields.size() == 59);
    FUZZ_CHECK(row.find_first_of("\r\n") == std::string::npos);
    // After name and identifier: Area, Lat, Lon, Years, Start, End, File, then 50 numbers.
    const std::size_t first = 2;
    for (std::size_t i = first; i < fields.size(); ++i) {
      if (i == first + 6) {
        FUZZ_CHECK(fields[i] == "fuzz.txt");
      } else {
        FUZZ_CHECK(IsNumber(fields[i], separator));
      }
    }
    // Discharges and loads are sorted; no value is the missing marker.
    for (const zark::ValidValues* series : {&station.q, &station.l}) {
      FUZZ_CHECK(std::is_sorted(series->begin(), series->end()));
    }
    for (const zark::ValidValues* series : {&station.q, &station.c, &station.l}) {
      FUZZ_CHECK(std::find(series->begin(), series->end(), zark::MissingValue) == series->end());
    }
  } catch (const zark::EngineFailure& failure) {
    FUZZ_CHECK(failure.path() == "fuzz.txt");
    FUZZ_CHECK(!failure.reason().empty());
    FUZZ_CHECK(slotFailure && slotFailure->line() == failure.line() &&
               slotFailure->reason() == failure.reason());
  }
  return 0;
}
