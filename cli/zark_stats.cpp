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

#include "command_line.h"
#include "stats_run.h"
#include "system/path_text.h"

#include <iostream>

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{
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
  line.Flag("--per-year", perYear, "One row per station and year");
  line.Option("--year-start", options.stats.yearStart,
              "Month a year begins with (10 for a US water year); a year is named by the "
              "calendar year it ends in")
      .Within(1, 12)
      .ShowDefault();
  zark::AddDateOption(line, "--from", fromText, from, "First day of the period, YYYY-MM-DD");
  zark::AddDateOption(line, "--to", toText, to, "Last day of the period, YYYY-MM-DD");
  line.Option("--min-complete", options.stats.minCompletePct,
              "Share of a year's days, in percent, with a discharge and a load for the year "
              "to be complete")
      .Within(0.0, 100.0)
      .ShowDefault();
  line.Option("--bfi-alpha", options.stats.bfiAlpha,
              "Parameter of the Lyne-Hollick baseflow filter")
      .Within(0.0, 1.0)
      .ShowDefault();
  line.Option("--format", format, "Table as aligned text or as CSV")
      .OneOf({"text", "csv"})
      .ShowDefault();
  zark::AddOutputOption(line, output, "Table file, - for standard output").ShowDefault();
  zark::AddJobsOption(line, jobs, "Station files read at once");
  zark::AddKeepGoingFlag(line, keepGoing);
  zark::AddDecimalSeparatorOption(line, separator,
                                  "Decimal separator that latitude and longitude are read with, "
                                  "and the values of a table delimited by ; or tabs")
      .OneOf({".", ","});
  zark::InputOptionTexts inputs;
  zark::AddInputOptions(line, inputs);
  line.Flag("-v,--verbose", verbose, "Print each file of ours left out of a directory");
  zark::AddPathsOption(line, paths);
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (from && to && *from > *to) {
    std::cerr << "zark-stats: --from " << fromText << " comes after --to " << toText << '\n';
    return zark::kExitUsage;
  }

  if (const auto error = zark::ReadInputOptions(inputs, separator, options.records)) {
    std::cerr << "zark-stats: " << *error << '\n';
    return zark::kExitUsage;
  }
  options.jobs = jobs;
  options.format = format == "csv" ? zark::TableFormat::Csv : zark::TableFormat::Text;
  options.perYear = perYear;
  options.keepGoing = keepGoing;
  options.stats.from = from;
  options.stats.to = to;

  try {
    zark::StderrReport report(verbose, false);
    const zark::RecordRunCounts counts = zark::WriteStatsTable(
        zark::ResultPathArgument(output), zark::ExpandPaths(paths), options, report);
    return counts.errors > 0 ? zark::kExitFailure : zark::kExitSuccess;
  } catch (const std::exception& other) {
    std::cerr << "zark-stats: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
