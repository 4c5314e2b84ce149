// SPDX-License-Identifier: GPL-3.0-or-later
// zark._core: the engine's runs for Python (table_runs.h). Each run works with the interpreter's
// lock released, files on several threads, and gives its table as columns: numbers copied once
// into numpy arrays, texts as Python strings. The package's Python layer (zark/__init__.py)
// makes DataFrames of them.

#include "daily_series.h"
#include "engine_failure.h"
#include "file_access.h"
#include "record_formats.h"
#include "station_checks.h"
#include "system/path_text.h"
#include "system/regional_settings.h"
#include "table_runs.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

/// A file that could not be read: path, line (0 for none) and reason.
using Failure = std::tuple<std::string, long, std::string>;

// Builds the (path, line, reason) tuple that pybind11 casts to a Python tuple. Read and Columns
// both use it, so failures from either reach Python in the same shape.
Failure FailureTuple(const zark::EngineFailure& failure) {
  return {failure.path(), failure.line(), failure.reason()};
}

/// The input options of a call, as the tools take them.
zark::RecordOptions RecordOptionsOf(const py::dict& texts, const std::string& decimalSeparator) {
  // Each of the six keys is optional: a missing key or a None value leaves that field as
  // InputOptionTexts defaults it. Only after all six are taken are the texts checked together.
  zark::InputOptionTexts options;
  // py::str calls str() on the value, so a non-text value such as 3 arrives as "3" rather than
  // raising here.
  const auto take = [&](const char* key, std::string& into) {
    if (texts.contains(key) && !texts[key].is_none()) into = py::str(texts[key]);
  };
  take("input_format", options.format);
  take("columns", options.columns);
  take("date_format", options.dateFormat);
  take("missing", options.missing);
  take("station_id", options.stationId);
  take("station_name", options.stationName);
  zark::RecordOptions records;
  // ReadInputOptions gives an error text or nothing. The error becomes ValueError while the caller
  // still holds the interpreter's lock, before any file is opened.
  if (const auto error = zark::ReadInputOptions(options, decimalSeparator, records)) {
    throw py::value_error(*error);
  }
  return records;
}

/// A table's columns for Python: {"names": [...], "columns": [...]}, numbers as numpy arrays
/// (whole numbers as int64, others as float64 with NaN for an empty cell), texts as lists of
/// str with NaN for an empty cell, as pandas reads a CSV.
py::dict Columns(const zark::TableRun& run) {
  py::list names;
  py::list columns;
  // The run's CSV text is split into typed columns here. Names and columns are appended in the
  // same loop, so names[i] always belongs to columns[i].
  for (const zark::TableColumn& column : zark::ColumnsOfCsv(run.csv)) {
    names.append(column.name);
    // Text columns keep their cells in texts, and both number kinds keep theirs in numbers. The
    // length therefore comes from whichever vector the kind fills.
    const auto count = static_cast<py::ssize_t>(column.kind == zark::TableColumn::Kind::kText
                                                    ? column.texts.size()
                                                    : column.numbers.size());
    switch (column.kind) {
      case zark::TableColumn::Kind::kWhole: {
        // Each stored double is cast to long long and written into a fresh int64 array.
        // mutable_unchecked skips bounds checks, and r stays below count, which is the array's
        // length.
        py::array_t<long long> array(count);
        auto out = array.mutable_unchecked<1>();
        for (py::ssize_t r = 0; r < count; ++r) {
          out(r) = static_cast<long long>(column.numbers[static_cast<std::size_t>(r)]);
        }
        columns.append(array);
        break;
      }
      case zark::TableColumn::Kind::kNumber:
        // Given a pointer and no base object, array_t copies the doubles once into a new float64
        // array owned by Python.
        columns.append(py::array_t<double>(count, column.numbers.data()));
        break;
      case zark::TableColumn::Kind::kText: {
        py::list cells;
        for (std::size_t r = 0; r < column.texts.size(); ++r) {
          // A cell that was not present becomes float NaN rather than an empty str, so pandas sees
          // it as missing.
          if (column.present[r]) {
            cells.append(py::str(column.texts[r]));
          } else {
            cells.append(py::float_(std::numeric_limits<double>::quiet_NaN()));
          }
        }
        columns.append(cells);
        break;
      }
    }
  }
  // Failures and warnings travel in the same dict as the columns, so one call hands the Python
  // layer both the table and what went wrong.
  py::list failures;
  for (const zark::EngineFailure& failure : run.failures) failures.append(FailureTuple(failure));
  py::list warnings;
  // run.warnings holds (file, warning) pairs. Each becomes (file, line, kind name, message), with
  // the kind turned into its text name.
  for (const auto& [file, warning] : run.warnings) {
    warnings.append(
        py::make_tuple(file, warning.line, zark::WarningKindName(warning.kind), warning.message));
  }
  return py::dict(py::arg("names") = names, py::arg("columns") = columns,
                  py::arg("failures") = failures, py::arg("warnings") = warnings);
}

// An empty optional maps to None and a set one to a Python float. A missing area or coordinate
// therefore shows as None, not as a sentinel number.
py::object Optional(const std::optional<double>& value) {
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

// Copies the vector into a new float64 array, so the array stays valid after the C++ series is
// destroyed.
py::array_t<double> Array(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

/// The records of one file, each as its day-by-day series: header, first day (days since
/// 1970-01-01), Q, C and L, and the source's codes (a table of distinct codes and, per day,
/// its index in it; none when the source has no codes); or the failure of the file.
py::dict Read(const std::string& pathText, const py::dict& inputTexts,
              const std::string& decimalSeparator) {
  // Options are read before the lock is released, because RecordOptionsOf reads Python objects and
  // may raise ValueError.
  const zark::RecordOptions options = RecordOptionsOf(inputTexts, decimalSeparator);
  zark::FileSeries file;
  std::optional<zark::EngineFailure> failure;
  {
    // No Python object is touched inside this block, so the lock can be dropped for the file read.
    // It is taken back when release leaves scope.
    py::gil_scoped_release release;
    const std::filesystem::path path = zark::PathFromText(pathText);
    // Any exception from reading is turned into a failure for this path, so read never raises for
    // a bad file. file then keeps no stations and records comes back empty.
    try {
      file = zark::ReadFileSeries(path, options);
    } catch (...) {
      failure = zark::FailureOfFile(zark::PathText(path));
    }
  }
  py::dict result;
  // The failure tuple is set only when the read threw; otherwise it is None.
  result["failure"] = failure ? py::object(py::cast(FailureTuple(*failure))) : py::none();
  py::list records;
  for (const zark::DailySeries& series : file.stations) {
    py::dict record;
    record["name"] = series.header.name;
    record["station_id"] = series.header.stationId;
    record["area_km2"] = Optional(series.header.areaKm2);
    record["lat"] = Optional(series.header.latitude);
    record["lon"] = Optional(series.header.longitude);
    // The format belongs to the file, so every record from the same file repeats it.
    record["format"] = zark::InputFormatName(file.format);
    record["first_day"] = series.firstDay;
    record["q"] = Array(series.q);
    record["c"] = Array(series.c);
    record["l"] = Array(series.l);
    // With no per-day codes the key is None. Otherwise it is a uint32 array in which each entry
    // indexes the codes list built below.
    if (series.dayCodes.empty()) {
      record["day_codes"] = py::none();
    } else {
      record["day_codes"] = py::array_t<std::uint32_t>(
          static_cast<py::ssize_t>(series.dayCodes.size()), series.dayCodes.data());
    }
    py::list codes;
    // Each LineCodes entry holds three texts, which become one 3-tuple; day_codes values index
    // into this list.
    for (const zark::LineCodes& line : series.codes) {
      codes.append(py::make_tuple(line[0], line[1], line[2]));
    }
    record["codes"] = codes;
    records.append(record);
  }
  result["records"] = records;
  return result;
}

// An empty text means the regional decimal separator. "." and "," are taken by their first char,
// and anything else, such as ";", raises ValueError.
char SeparatorOf(const std::string& decimalSeparator) {
  if (!decimalSeparator.empty() && decimalSeparator != "." && decimalSeparator != ",") {
    throw py::value_error("decimal_separator: \"" + decimalSeparator + "\" is not . or ,");
  }
  return decimalSeparator.empty() ? zark::RegionalDecimalSeparator() : decimalSeparator[0];
}

py::dict Summary(const std::vector<std::string>& paths, unsigned jobs, bool keepGoing,
                 const std::string& decimalSeparator) {
  // Validated before the lock is released, because a ValueError must be raised while holding it.
  const char separator = SeparatorOf(decimalSeparator);
  zark::TableRun run;
  {
    py::gil_scoped_release release;
    // jobs and keepGoing are passed on to SummaryTable as given.
    run = zark::SummaryTable(paths, jobs, keepGoing, separator);
  }
  return Columns(run);
}

py::dict Check(const std::vector<std::string>& paths, bool perYear, unsigned jobs,
               const py::dict& inputTexts, const std::string& decimalSeparator) {
  // Check takes no keep-going flag; only the paths, the per-year switch, jobs and the parsed
  // options reach CheckTableOf.
  const zark::RecordOptions options = RecordOptionsOf(inputTexts, decimalSeparator);
  zark::TableRun run;
  {
    py::gil_scoped_release release;
    run = zark::CheckTableOf(paths, perYear, jobs, options);
  }
  return Columns(run);
}

py::dict Stats(const std::vector<std::string>& paths, bool perYear, int yearStart,
               std::optional<std::string> start, std::optional<std::string> end, double minComplete,
               double bfiAlpha, unsigned jobs, bool keepGoing, const py::dict& inputTexts,
               const std::string& decimalSeparator) {
  // A None start or end is passed as "". ReadStatsOptions checks them together with yearStart,
  // minComplete and bfiAlpha, and its error text becomes ValueError before any file is read.
  const zark::RecordOptions options = RecordOptionsOf(inputTexts, decimalSeparator);
  zark::StatsOptions stats;
  if (const auto error = zark::ReadStatsOptions(yearStart, start.value_or(""), end.value_or(""),
                                                minComplete, bfiAlpha, stats)) {
    throw py::value_error(*error);
  }
  zark::TableRun run;
  {
    py::gil_scoped_release release;
    // The only part of Stats that runs without the interpreter's lock; options are fully built
    // before it.
    run = zark::StatsTableOf(paths, perYear, stats, jobs, keepGoing, options);
  }
  return Columns(run);
}

}  // namespace

// The py::arg names become the Python keyword names. None has a default, so every argument must be
// given by the caller.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The zark engine: daily series, summary, checks and statistics as columns.";
  module.def("read", &Read, py::arg("path"), py::arg("input_options"), py::arg("decimal_separator"),
             "The records of a file as day-by-day series (see zark.read).");
  module.def("summary", &Summary, py::arg("paths"), py::arg("jobs"), py::arg("keep_going"),
             py::arg("decimal_separator"), "The summary CSV's table as columns.");
  module.def("check", &Check, py::arg("paths"), py::arg("per_year"), py::arg("jobs"),
             py::arg("input_options"), py::arg("decimal_separator"),
             "The completeness table and the warnings.");
  module.def("stats", &Stats, py::arg("paths"), py::arg("per_year"), py::arg("year_start"),
             py::arg("start"), py::arg("end"), py::arg("min_complete"), py::arg("bfi_alpha"),
             py::arg("jobs"), py::arg("keep_going"), py::arg("input_options"),
             py::arg("decimal_separator"), "zark-stats' table as columns.");
}
