// SPDX-License-Identifier: GPL-3.0-or-later
// The zark engine for R (table_runs.h): each run gives its table as columns, numbers copied
// once into R vectors, and the failures and warnings met; R/zark.R makes data frames and
// conditions of them.

#include "daily_series.h"
#include "engine_failure.h"
#include "file_access.h"
#include "record_formats.h"
#include "station_checks.h"
#include "system/path_text.h"
#include "system/regional_settings.h"
#include "table_runs.h"

#include <Rcpp.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each failure becomes a named list (path, line, reason). line is cast to double because R
// integers are 32-bit and the engine's line is a long.
Rcpp::List FailureList(const std::vector<zark::EngineFailure>& failures) {
  Rcpp::List list(failures.size());
  for (std::size_t k = 0; k < failures.size(); ++k) {
    list[static_cast<R_xlen_t>(k)] =
        Rcpp::List::create(Rcpp::Named("path") = failures[k].path(),
                           Rcpp::Named("line") = static_cast<double>(failures[k].line()),
                           Rcpp::Named("reason") = failures[k].reason());
  }
  return list;
}

// An empty text uses the regional separator, "." or "," is taken by its first char, and any other
// text stops with an R error.
char SeparatorOf(const std::string& decimalSeparator) {
  if (!decimalSeparator.empty() && decimalSeparator != "." && decimalSeparator != ",") {
    Rcpp::stop("decimal_separator: \"" + decimalSeparator + "\" is not . or ,");
  }
  return decimalSeparator.empty() ? zark::RegionalDecimalSeparator() : decimalSeparator[0];
}

/// The input options of a call, as the tools take them: a named list of texts.
zark::RecordOptions RecordOptionsOf(const Rcpp::List& texts, const std::string& decimalSeparator) {
  // Elements that are missing or NULL leave the field at its default. A present value must convert
  // through Rcpp::as to a single string.
  zark::InputOptionTexts options;
  const auto take = [&](const char* key, std::string& into) {
    if (texts.containsElementNamed(key) && !Rf_isNull(texts[key])) {
      into = Rcpp::as<std::string>(texts[key]);
    }
  };
  take("input_format", options.format);
  take("columns", options.columns);
  take("date_format", options.dateFormat);
  take("missing", options.missing);
  take("station_id", options.stationId);
  take("station_name", options.stationName);
  zark::RecordOptions records;
  // The first invalid option stops the call with its error text before any file is read.
  if (const auto error = zark::ReadInputOptions(options, decimalSeparator, records)) {
    Rcpp::stop(*error);
  }
  return records;
}

/// A table's columns: whole numbers as integers (doubles beyond their range), numbers as
/// doubles, texts as characters, NA for an empty cell as read.csv gives it.
Rcpp::List Columns(const zark::TableRun& run) {
  // The CSV is split once. Names are collected into a parallel character vector and attached as
  // the list's names after the loop.
  const std::vector<zark::TableColumn> table = zark::ColumnsOfCsv(run.csv);
  Rcpp::List columns(table.size());
  Rcpp::CharacterVector names(table.size());
  for (std::size_t c = 0; c < table.size(); ++c) {
    const zark::TableColumn& column = table[c];
    names[static_cast<R_xlen_t>(c)] = column.name;
    const auto at = static_cast<R_xlen_t>(c);
    // Text cells are marked as UTF-8, and an absent cell becomes NA_character_, as read.csv gives
    // an empty cell.
    if (column.kind == zark::TableColumn::Kind::kText) {
      Rcpp::CharacterVector texts(column.texts.size());
      for (std::size_t r = 0; r < column.texts.size(); ++r) {
        texts[static_cast<R_xlen_t>(r)] =
            column.present[r] ? Rcpp::String(column.texts[r], CE_UTF8) : Rcpp::String(NA_STRING);
      }
      columns[at] = texts;
      continue;
    }
    // A whole column becomes integer only if every |value| ≤ INT_MAX. A value of 3e9 keeps it
    // double, and so does NaN, since fabs(NaN) <= INT_MAX is false. INT_MIN is excluded as well,
    // which keeps any cell from turning into R's NA_integer_.
    bool fitsInteger = column.kind == zark::TableColumn::Kind::kWhole;
    for (const double value : column.numbers) {
      fitsInteger = fitsInteger && std::fabs(value) <= INT_MAX;
    }
    if (fitsInteger) {
      Rcpp::IntegerVector numbers(column.numbers.size());
      for (std::size_t r = 0; r < column.numbers.size(); ++r) {
        numbers[static_cast<R_xlen_t>(r)] = static_cast<int>(column.numbers[r]);
      }
      columns[at] = numbers;
    } else {
      // Doubles are copied, then each NaN is replaced by NA_REAL so R reports NA rather than NaN.
      Rcpp::NumericVector numbers(column.numbers.begin(), column.numbers.end());
      for (R_xlen_t r = 0; r < numbers.size(); ++r) {
        if (std::isnan(numbers[r])) numbers[r] = NA_REAL;
      }
      columns[at] = numbers;
    }
  }
  columns.attr("names") = names;
  // Warnings come back as four parallel vectors, so the R side can make a data frame. line is
  // double for the same reason as in FailureList.
  Rcpp::CharacterVector files(run.warnings.size());
  Rcpp::NumericVector lines(run.warnings.size());
  Rcpp::CharacterVector kinds(run.warnings.size());
  Rcpp::CharacterVector messages(run.warnings.size());
  for (std::size_t k = 0; k < run.warnings.size(); ++k) {
    const auto at = static_cast<R_xlen_t>(k);
    files[at] = Rcpp::String(run.warnings[k].first, CE_UTF8);
    lines[at] = static_cast<double>(run.warnings[k].second.line);
    kinds[at] = zark::WarningKindName(run.warnings[k].second.kind);
    messages[at] = Rcpp::String(run.warnings[k].second.message, CE_UTF8);
  }
  return Rcpp::List::create(
      Rcpp::Named("columns") = columns, Rcpp::Named("failures") = FailureList(run.failures),
      Rcpp::Named("warnings") =
          Rcpp::List::create(Rcpp::Named("file") = files, Rcpp::Named("line") = lines,
                             Rcpp::Named("kind") = kinds, Rcpp::Named("message") = messages));
}

// An empty optional maps to NULL and a set one to a length-one numeric.
Rcpp::RObject Optional(const std::optional<double>& value) {
  return value ? Rcpp::RObject(Rcpp::wrap(*value)) : Rcpp::RObject(R_NilValue);
}

// Copies the values and turns NaN into NA_REAL, so missing days read as NA in R.
Rcpp::NumericVector Values(const std::vector<double>& values) {
  Rcpp::NumericVector out(values.begin(), values.end());
  for (R_xlen_t k = 0; k < out.size(); ++k) {
    if (std::isnan(out[k])) out[k] = NA_REAL;
  }
  return out;
}

}  // namespace

// [[Rcpp::export]]
Rcpp::List zark_read(std::string path, Rcpp::List inputOptions, std::string decimalSeparator) {
  // Options are parsed first, so invalid options stop the call before the file is opened.
  const zark::RecordOptions options = RecordOptionsOf(inputOptions, decimalSeparator);
  std::vector<zark::EngineFailure> failures;
  Rcpp::List records;
  zark::FileSeries file;
  // Any exception from the read becomes one failure for the path. file keeps no stations, so
  // records stays empty.
  try {
    file = zark::ReadFileSeries(zark::PathFromText(path), options);
  } catch (...) {
    failures.push_back(zark::FailureOfFile(zark::PathText(zark::PathFromText(path))));
  }
  // codes has three slots, NULL by default. A slot is filled only when the series has day codes
  // and at least one day has a non-empty code in that position; if only position 0 has codes,
  // slots 2 and 3 stay NULL.
  for (const zark::DailySeries& series : file.stations) {
    Rcpp::List codes(3);
    for (std::size_t which = 0; which < 3 && !series.dayCodes.empty(); ++which) {
      Rcpp::CharacterVector texts(series.dayCodes.size());
      bool any = false;
      for (std::size_t k = 0; k < series.dayCodes.size(); ++k) {
        // dayCodes[k] indexes the series' code table, and which picks one of its three texts. An
        // empty text becomes NA for that day.
        const std::string& code = series.codes[series.dayCodes[k]][which];
        any = any || !code.empty();
        texts[static_cast<R_xlen_t>(k)] =
            code.empty() ? Rcpp::String(NA_STRING) : Rcpp::String(code, CE_UTF8);
      }
      if (any) codes[static_cast<R_xlen_t>(which)] = texts;
    }
    // first_day is cast to double, like the other counts handed to R.
    records.push_back(Rcpp::List::create(
        Rcpp::Named("name") = Rcpp::String(series.header.name, CE_UTF8),
        Rcpp::Named("station_id") = Rcpp::String(series.header.stationId, CE_UTF8),
        Rcpp::Named("area_km2") = Optional(series.header.areaKm2),
        Rcpp::Named("lat") = Optional(series.header.latitude),
        Rcpp::Named("lon") = Optional(series.header.longitude),
        Rcpp::Named("format") = zark::InputFormatName(file.format),
        Rcpp::Named("first_day") = static_cast<double>(series.firstDay),
        Rcpp::Named("q") = Values(series.q), Rcpp::Named("c") = Values(series.c),
        Rcpp::Named("l") = Values(series.l), Rcpp::Named("codes") = codes));
  }
  return Rcpp::List::create(Rcpp::Named("records") = records,
                            Rcpp::Named("failures") = FailureList(failures));
}

// [[Rcpp::export]]
Rcpp::List zark_summary(std::vector<std::string> paths, int jobs, bool keepGoing,
                        std::string decimalSeparator) {
  // jobs below 1 (0 or negative) becomes 1 before the unsigned cast, so -1 can never wrap to a
  // huge thread count.
  return Columns(zark::SummaryTable(paths, static_cast<unsigned>(std::max(jobs, 1)), keepGoing,
                                    SeparatorOf(decimalSeparator)));
}

// [[Rcpp::export]]
Rcpp::List zark_check(std::vector<std::string> paths, bool perYear, int jobs,
                      Rcpp::List inputOptions, std::string decimalSeparator) {
  // The same jobs floor of 1 is applied before CheckTableOf.
  const zark::RecordOptions options = RecordOptionsOf(inputOptions, decimalSeparator);
  return Columns(
      zark::CheckTableOf(paths, perYear, static_cast<unsigned>(std::max(jobs, 1)), options));
}

// [[Rcpp::export]]
Rcpp::List zark_stats(std::vector<std::string> paths, bool perYear, int yearStart,
                      std::string start, std::string end, double minComplete, double bfiAlpha,
                      int jobs, bool keepGoing, Rcpp::List inputOptions,
                      std::string decimalSeparator) {
  // start and end arrive as R strings and pass unchanged to ReadStatsOptions, whose error text
  // stops the call.
  const zark::RecordOptions options = RecordOptionsOf(inputOptions, decimalSeparator);
  zark::StatsOptions stats;
  if (const auto error =
          zark::ReadStatsOptions(yearStart, start, end, minComplete, bfiAlpha, stats)) {
    Rcpp::stop(*error);
  }
  return Columns(zark::StatsTableOf(paths, perYear, stats, static_cast<unsigned>(std::max(jobs, 1)),
                                    keepGoing, options));
}
