// SPDX-License-Identifier: GPL-3.0-or-later
// zark-export: the daily values of station files (and of CSV, USGS RDB and GRDC files) as one
// tidy table, a row per station and day.
//
//   zark-export [--format csv] [-o FILE] [--from DATE] [--to DATE] [--jobs N] [--keep-going]
//               [--decimal-separator SEP] [--input-format FORMAT] [--verbose] PATH...
//
// Exit status: 0 when every file was read, 1 when one was not, 2 for a usage error.

#include "check_run.h"
#include "command_line.h"
#include "export_run.h"
#include "system/path_text.h"

#include <iostream>

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{
      "Writes the daily values of ZARK station files (and of CSV, USGS RDB and GRDC "
      "daily files) as one table, a row per station and day: file, station_id, date, "
      "q_m3s, c_mg_l, l_t_d and the source's codes.",
      "zark-export"};
  std::string format = "csv";
  std::string output = "-";
  std::string separator;
  std::string fromText;
  std::string toText;
  bool keepGoing = false;
  bool verbose = false;
  unsigned jobs = 1;
  zark::ExportRunOptions options;
  zark::InputOptionTexts inputs;
  std::vector<std::string> paths;
  line.Option("--format", format, "Table format").OneOf({"csv"}).ShowDefault();
  zark::AddOutputOption(line, output, "Table file, - for standard output").ShowDefault();
  zark::AddDateOption(line, "--from", fromText, options.from, "First day written, YYYY-MM-DD");
  zark::AddDateOption(line, "--to", toText, options.to, "Last day written, YYYY-MM-DD");
  zark::AddJobsOption(line, jobs, "Files read at once");
  zark::AddKeepGoingFlag(line, keepGoing);
  zark::AddDecimalSeparatorOption(line, separator,
                                  "Decimal separator that latitude and longitude are read with, "
                                  "and the values of a table delimited by ; or tabs");
  zark::AddInputOptions(line, inputs);
  line.Flag("-v,--verbose", verbose, "Print each file of ours left out of a directory");
  zark::AddPathsOption(line, paths);
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (options.from && options.to && *options.from > *options.to) {
    std::cerr << "zark-export: --from " << fromText << " comes after --to " << toText << '\n';
    return zark::kExitUsage;
  }
  if (const auto error = zark::ReadInputOptions(inputs, separator, options.records)) {
    std::cerr << "zark-export: " << *error << '\n';
    return zark::kExitUsage;
  }
  options.jobs = jobs;
  options.keepGoing = keepGoing;

  try {
    zark::StderrReport report(verbose, false);
    const zark::RecordRunCounts counts = zark::WriteDailyTable(
        zark::ResultPathArgument(output), zark::ExpandPaths(paths), options, report);
    return counts.errors > 0 ? zark::kExitFailure : zark::kExitSuccess;
  } catch (const std::exception& other) {
    std::cerr << "zark-export: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
