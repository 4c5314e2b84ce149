// SPDX-License-Identifier: GPL-3.0-or-later
// zark-check: what the summary would take silently in station files, and how complete each
// station's days are.
//
//   zark-check [--format text|csv] [-o FILE] [--per-year] [--strict] [--jobs N]
//              [--decimal-separator SEP] [--input-format F] [--verbose] PATH...
//
// Warnings go to stderr as PATH:LINE: warning: message [kind], and files that cannot be read
// (a station file that the summary refuses) as PATH:LINE: error: reason; the completeness table
// goes to FILE (default: standard output). Besides station files it checks delimited tables,
// USGS RDB and GRDC files, with the marks of their formats (codes, qualifiers, flags). Exit status:
// 0 when no file has an error, 1 when one has (or, with --strict, when any warning was given), 2
// for a usage error.

#include "check_run.h"
#include "command_line.h"
#include "system/path_text.h"

#include <iostream>

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{
      "Checks ZARK sediment station files for what the summary would read silently although it "
      "is most likely wrong, and tells how complete each station's days are; also checks "
      "delimited tables, USGS RDB and GRDC daily files.",
      "zark-check"};
  std::string format = "text";
  std::string output = "-";
  std::string separator;
  bool perYear = false;
  bool strict = false;
  bool verbose = false;
  unsigned jobs = 1;
  std::vector<std::string> paths;
  line.Option("--format", format, "Completeness table as aligned text or as CSV")
      .OneOf({"text", "csv"})
      .ShowDefault();
  zark::AddOutputOption(line, output, "Completeness table file, - for standard output")
      .ShowDefault();
  line.Flag("--per-year", perYear, "One row per station and calendar year");
  line.Flag("--strict", strict, "Exit with status 1 when any warning was given");
  zark::AddJobsOption(line, jobs, "Station files read at once");
  zark::AddDecimalSeparatorOption(line, separator,
                                  "Decimal separator that the summary reads latitude and "
                                  "longitude with")
      .OneOf({".", ","});
  zark::InputOptionTexts inputs;
  zark::AddInputOptions(line, inputs);
  line.Flag("-v,--verbose", verbose, "Print each summary file or table left out of a directory");
  zark::AddPathsOption(line, paths);
  if (const auto status = line.Parse(argc, argv)) return *status;

  zark::CheckOptions options;
  if (const auto error = zark::ReadInputOptions(inputs, separator, options.records)) {
    std::cerr << "zark-check: " << *error << '\n';
    return zark::kExitUsage;
  }
  options.jobs = jobs;
  options.format = format == "csv" ? zark::TableFormat::Csv : zark::TableFormat::Text;
  options.perYear = perYear;

  try {
    zark::StderrReport report(verbose, true);
    const zark::CheckRunCounts counts = zark::WriteCheckTable(
        zark::ResultPathArgument(output), zark::ExpandPaths(paths), options, report);
    if (counts.errors > 0 || (strict && counts.warnings > 0)) return zark::kExitFailure;
    return zark::kExitSuccess;
  } catch (const std::exception& other) {
    // Out of memory, or no thread to be had: the run stops, and says why.
    std::cerr << "zark-check: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
