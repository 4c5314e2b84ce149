// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' tables made in memory, and read back into typed columns, for the programs that
// call the engine. The rows are the tools' own (the same table classes), so a package gives
// exactly the numbers that the command line writes.

#include "table_runs.h"

#include "calculation_run.h"
#include "check_table.h"
#include "file_access.h"
#include "inputs.h"
#include "ordered_jobs.h"
#include "own_files.h"
#include "research_statistics.h"
#include "stats_run.h"
#include "summary_formats.h"
#include "system/path_text.h"

#include <charconv>
#include <limits>
#include <optional>

namespace zark {

namespace {

/// What one file gives (a result per station in it), or why it failed.
template <typename Result>
struct Outcome {
  // Empty with no failure when a file is skipped as one of the tools' own outputs.
  std::vector<Result> results;
  std::optional<EngineFailure> failure;
};

/// Reads the inputs on up to `jobs` threads and gives each station's result to `take` with the
/// file's path as given, in input order; a failing file ends the run unless `keepGoing`.
template <typename Result, typename Work, typename Take>
void RunFiles(const std::vector<std::string>& paths, unsigned jobs, bool keepGoing, TableRun& run,
              Work&& work, Take&& take) {
  // ExpandPaths may already mark an input as failed, for example a path that cannot be listed.
  // That failure is reported without reading the file.
  const std::vector<SummaryInput> inputs = ExpandPaths(paths);
  // The first lambda may run on any worker thread; the second receives outcomes in index order.
  // Returning false stops the run, which happens on a failure when keepGoing is off.
  RunInOrder(
      inputs.size(), jobs,
      [&](std::size_t index) -> Outcome<Result> {
        const SummaryInput& input = inputs[index];
        if (input.failure) return {{}, *input.failure};
        const std::string path = PathText(input.path);
        try {
          const FileBytes bytes = ReadRegularFile(input.path);
          // Skipping gives neither results nor a failure, so the file leaves no trace in the
          // table.
          if (input.leaveOutSummary && OwnFileKind(bytes.view())) return {};
          return {work(bytes.view(), path), std::nullopt};
        } catch (...) {
          // catch (...) turns any exception into this file's failure, so nothing escapes a worker
          // thread.
          return {{}, FailureOfFile(path)};
        }
      },
      [&](std::size_t index, Outcome<Result>&& outcome) {
        if (outcome.failure) {
          run.failures.push_back(*outcome.failure);
          return keepGoing;
        }
        const std::string path = PathText(inputs[index].path);
        for (const Result& result : outcome.results) take(path, result);
        return true;
      });
}

/// The fields of a CSV text, row by row.
std::vector<std::vector<std::string>> CsvRows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;
  // A quote opens quoting anywhere in an unquoted field, not only at its start. Commas and line
  // ends inside quotes stay in the field. Example: a,"b""c" followed by a newline gives one row: a
  // and b"c.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch != '"') {
        field += ch;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    // \r\n, a lone \r and a lone \n each end a row. A blank line gives a row with one empty field.
    if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
      continue;
    }
    any = true;
    if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else {
      field += ch;
    }
  }
  // A last line without a line end is kept only if it had any character, so a trailing newline
  // adds no empty row.
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

TableRun SummaryTable(const std::vector<std::string>& paths, unsigned jobs, bool keepGoing,
                      char decimalSeparator) {
  TableRun run;
  // Start gives the header line, and each file then adds one row in input order.
  const auto writer = MakeSummaryWriter(SummaryFormat::kCsv, decimalSeparator);
  run.csv = writer->Start();
  RunFiles<std::string>(
      paths, jobs, keepGoing, run,
      [&](std::string_view bytes, const std::string& path) {
        // Each file is read as one station, so each file gives exactly one row.
        StationValuesAsWritten station = ParseStationValuesAsWritten(bytes, path, decimalSeparator);
        const ExactSummary summary = ComputeExactSummary(station);
        return std::vector<std::string>{writer->Row(station, summary, path)};
      },
      [&](const std::string&, const std::string& row) { run.csv += row; });
  return run;
}

TableRun CheckTableOf(const std::vector<std::string>& paths, bool perYear, unsigned jobs,
                      const RecordOptions& records) {
  TableRun run;
  CheckTable table(TableFormat::Csv, perYear);
  // keepGoing is always true here, so a failing file is recorded and the remaining files are still
  // checked.
  RunFiles<StationCheck>(
      paths, jobs, true, run,
      [&](std::string_view bytes, const std::string& path) {
        return CheckFileRecords(bytes, path, records);
      },
      [&](const std::string& path, const StationCheck& check) {
        run.csv += table.Add(path, check);
        for (const StationWarning& warning : check.warnings)
          run.warnings.emplace_back(path, warning);
      });
  run.csv += table.Finish();
  return run;
}

TableRun StatsTableOf(const std::vector<std::string>& paths, bool perYear,
                      const StatsOptions& stats, unsigned jobs, bool keepGoing,
                      const RecordOptions& records) {
  TableRun run;
  StatsTable table(TableFormat::Csv, perYear);
  RunFiles<StationStats>(
      paths, jobs, keepGoing, run,
      [&](std::string_view bytes, const std::string& path) {
        std::vector<StationStats> results;
        // A file may hold several records, as an RDB file does with one per site, and each gives
        // its own stats row.
        for (const StationRecord& record : ParseRecords(bytes, path, records)) {
          results.push_back(ComputeStationStats(record, stats));
        }
        return results;
      },
      [&](const std::string& path, const StationStats& station) {
        run.csv += table.Add(path, station);
      });
  run.csv += table.Finish();
  return run;
}

FileSeries ReadFileSeries(const std::filesystem::path& path, const RecordOptions& records) {
  FileSeries series;
  const FileBytes bytes = ReadRegularFile(path);
  series.format = RecogniseFormat(bytes.view(), records);
  // A format that recognition leaves as kAuto is read, and named, as a station file.
  if (series.format == InputFormat::kAuto) series.format = InputFormat::kStation;
  for (const StationRecord& record : ParseRecords(bytes.view(), PathText(path), records)) {
    series.stations.push_back(MakeDailySeries(record));
  }
  return series;
}

const char* InputFormatName(InputFormat format) {
  switch (format) {
    case InputFormat::kCsv:
      return "csv";
    case InputFormat::kRdb:
      return "rdb";
    case InputFormat::kGrdc:
      return "grdc";
    case InputFormat::kAuto:
    case InputFormat::kStation:
      break;
  }
  return "station";
}

std::optional<std::string> ReadStatsOptions(int yearStart, const std::string& start,
                                            const std::string& end, double minCompletePct,
                                            double bfiAlpha, StatsOptions& into) {
  // The range checks run before anything is written to into. The negated comparisons also reject
  // NaN. A bad date returns only after yearStart, minCompletePct and bfiAlpha have already been
  // set.
  if (yearStart < 1 || yearStart > 12) return "year_start must be 1 to 12";
  if (!(minCompletePct >= 0 && minCompletePct <= 100)) return "min_complete must be 0 to 100";
  if (!(bfiAlpha >= 0 && bfiAlpha <= 1)) return "bfi_alpha must be 0 to 1";
  into.yearStart = yearStart;
  into.minCompletePct = minCompletePct;
  into.bfiAlpha = bfiAlpha;
  // Both dates are reset so that dates from an earlier call do not survive an empty text.
  into.from = into.to = std::nullopt;
  if (!start.empty() && !(into.from = IsoDayOfText(start))) {
    return "start: not a date YYYY-MM-DD: " + start;
  }
  if (!end.empty() && !(into.to = IsoDayOfText(end))) return "end: not a date YYYY-MM-DD: " + end;
  // An equal start and end is allowed, giving a single day.
  if (into.from && into.to && *into.from > *into.to) return "start comes after end";
  return std::nullopt;
}

std::vector<TableColumn> ColumnsOfCsv(std::string_view csv) {
  const std::vector<std::vector<std::string>> rows = CsvRows(csv);
  std::vector<TableColumn> columns;
  if (rows.empty()) return columns;
  // The header row is not counted.
  const std::size_t count = rows.size() - 1;
  for (std::size_t c = 0; c < rows.front().size(); ++c) {
    TableColumn column;
    column.name = rows.front()[c];
    const auto cell = [&](std::size_t r) -> const std::string& {
      static const std::string kEmpty;
      // A short row gives empty cells for the columns it lacks; cells beyond the header's width
      // are ignored.
      return c < rows[r + 1].size() ? rows[r + 1][c] : kEmpty;
    };
    // These stay text even when every cell reads as a number, so an identifier such as 01234 keeps
    // its leading zero.
    const bool alwaysText =
        column.name == "file" || column.name == "station_id" || column.name == "name";
    column.numbers.assign(count, std::numeric_limits<double>::quiet_NaN());
    bool numbers = !alwaysText;
    // With no data rows the column is kNumber. An empty cell also rules out kWhole: "3" and ""
    // give kNumber with NaN.
    bool whole = count > 0;
    for (std::size_t r = 0; r < count && numbers; ++r) {
      const std::string& text = cell(r);
      if (text.empty()) {
        whole = false;
        continue;
      }
      const char* end = text.data() + text.size();
      // The whole cell must parse: "12a" makes the column text. "3" and "4" give kWhole, while
      // "4.5" or "1e3" gives kNumber.
      const auto read = std::from_chars(text.data(), end, column.numbers[r]);
      numbers = read.ec == std::errc() && read.ptr == end;
      whole = whole && text.find_first_of(".eE") == std::string::npos;
    }
    if (numbers) {
      column.kind = whole ? TableColumn::Kind::kWhole : TableColumn::Kind::kNumber;
    } else {
      // The loop above stops at the first cell that is not a number. The numbers parsed so far are
      // dropped, and every cell is kept as text.
      column.kind = TableColumn::Kind::kText;
      column.numbers.clear();
      for (std::size_t r = 0; r < count; ++r) {
        column.texts.push_back(cell(r));
        column.present.push_back(!cell(r).empty());
      }
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace zark
