// SPDX-License-Identifier: GPL-3.0-or-later
// zark-stats: flow indices and sediment loads of station files, per station or per year.
//
//   zark-stats [--per-year] [--year-start MONTH] [--from DATE] [--to DATE] [--min-complete PCT]
//              [--bfi-alpha A] [--format text|csv] [-o FILE] [--jobs N] [--keep-going]
//              [--decimal-separator SEP] [--verbose] PATH...
//
// The table goes to FILE (default: standard output); a file that cannot be read goes to stderr
// as PATH:LINE: reason and stops the run, leaving FILE as it was (with --keep-going it is left
// out and the others are still written). Exit status: 0 when every file was read, 1 when one
// was not, 2 for a usage error.

#include "calendar.h"
#include "command_line.h"
#include "number_text.h"
#include "path_text.h"
#include "stats_run.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

class StderrReport final : public zark::CheckReport {
public:
  explicit StderrReport(bool verbose) : m_verbose(verbose) {}
  void Warning(const std::string&, const zark::StationWarning&) override {}
  void Error(const zark::EngineFailure& failure) override {
    std::cerr << std::string(failure.what()) + '\n';
  }
  void LeftOut(const zark::SummaryInput& input, std::string_view kind) override {
    if (m_verbose) std::cerr << zark::PathText(input.path) << ": left out: " << kind << '\n';
  }

private:
  bool m_verbose;
};

/// The day number of an ISO 8601 date, YYYY-MM-DD, or an error text.
std::string ReadDate(const std::string& text, std::optional<long>& day) {
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
  const auto year = shaped ? zark::WholeWrittenInFull(text.substr(0, 4)) : std::nullopt;
  const auto month = shaped ? zark::WholeWrittenInFull(text.substr(5, 2)) : std::nullopt;
  const auto dayOfMonth = shaped ? zark::WholeWrittenInFull(text.substr(8, 2)) : std::nullopt;
  if (!year || !month || !dayOfMonth || *year < 1 || *month < 1 || *month > 12 || *dayOfMonth < 1 ||
      *dayOfMonth > zark::DaysInMonth(*year, static_cast<int>(*month))) {
    return "not a date YYYY-MM-DD: " + text;
  }
  day = zark::DayNumber(*year, static_cast<int>(*month), static_cast<int>(*dayOfMonth));
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  zark::PrepareProcess();
  CLI::App app{
      "Flow indices and sediment loads of ZARK sediment station files: flow quantiles, mean "
      "annual minima, baseflow indices, rating-curve loads with bias corrections and their "
      "standard errors, annual loads and yields.",
      "zark-stats"};
  std::string format = "text";
  std::string output = "-";
  std::string separator;
  std::string fromText;
  std::string toText;
  bool perYear = false;
  bool keepGoing = false;
  bool verbose = false;
  unsigned jobs = 1;
  zark::StatsRunOptions options;
  std::vector<std::string> paths;
  std::optional<long> from;
  std::optional<long> to;
  app.add_flag("--per-year", perYear, "One row per station and year");
  app.add_option("--year-start", options.stats.yearStart,
                 "Month a year begins with (10 for a US water year); a year is named by the "
                 "calendar year it ends in")
      ->check(CLI::Range(1, 12))
      ->capture_default_str();
  app.add_option("--from", fromText, "First day of the period, YYYY-MM-DD")
      ->check([&](const std::string& text) { return ReadDate(text, from); });
  app.add_option("--to", toText, "Last day of the period, YYYY-MM-DD")
      ->check([&](const std::string& text) { return ReadDate(text, to); });
  app.add_option("--min-complete", options.stats.minCompletePct,
                 "Share of a year's days, in percent, with a discharge and a load for the year "
                 "to be complete")
      ->check(CLI::Range(0.0, 100.0))
      ->capture_default_str();
  app.add_option("--bfi-alpha", options.stats.bfiAlpha,
                 "Parameter of the Lyne-Hollick baseflow filter")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--format", format, "Table as aligned text or as CSV")
      ->check(CLI::IsMember({"text", "csv"}))
      ->capture_default_str();
  zark::AddOutputOption(app, output, "Table file, - for standard output")->capture_default_str();
  zark::AddJobsOption(app, jobs, "Station files read at once");
  zark::AddKeepGoingFlag(app, keepGoing);
  zark::AddDecimalSeparatorOption(app, separator,
                                  "Decimal separator that latitude and longitude are read with")
      ->check(CLI::IsMember({".", ","}));
  app.add_flag("-v,--verbose", verbose, "Print each file of ours left out of a directory");
  zark::AddPathsOption(app, paths);
  if (const auto status = zark::ParseArguments(app, argc, argv)) return *status;
  if (from && to && *from > *to) {
    std::cerr << "zark-stats: --from " << fromText << " comes after --to " << toText << '\n';
    return zark::kExitUsage;
  }

  options.decimalSeparator = zark::DecimalSeparator(separator);
  options.jobs = jobs;
  options.format = format == "csv" ? zark::TableFormat::Csv : zark::TableFormat::Text;
  options.perYear = perYear;
  options.keepGoing = keepGoing;
  options.stats.from = from;
  options.stats.to = to;

  try {
    StderrReport report(verbose);
    const zark::StatsRunCounts counts = zark::WriteStatsTable(
        zark::ResultPathArgument(output), zark::ExpandPaths(paths), options, report);
    return counts.errors > 0 ? zark::kExitFailure : zark::kExitSuccess;
  } catch (const std::exception& other) {
    std::cerr << "zark-stats: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
