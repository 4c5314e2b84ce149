// SPDX-License-Identifier: GPL-3.0-or-later
// zark-summary: the summary table of station files, for scripts and large batches.
//
//   zark-summary [-o FILE] [--format sed|csv|geojson] [--decimal-separator SEP] [--keep-going]
//                [--jobs N] [--verbose] PATH...
//
// Exit status: 0 when every file was summarised, 1 when a file or the result failed (each
// failure is printed as PATH:LINE: reason), 2 for a usage error.

#include "calculation_run.h"
#include "command_line.h"
#include "system/path_text.h"

#include <iostream>

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{
      "Summarises ZARK sediment station files into one semicolon-separated table, "
      "one row per station.",
      "zark-summary"};
  std::string output;
  std::string format = "sed";
  std::string separator;
  bool keepGoing = false;
  bool verbose = false;
  unsigned jobs = 1;
  std::vector<std::string> paths;
  zark::AddOutputOption(line, output,
                        "Result file, - for standard output (default: zark.sed, zark.csv or "
                        "zark.geojson in the current directory)");
  line.Option("--format", format,
              "sed: the semicolon-separated summary file; csv: UTF-8 CSV for pandas, R and "
              "spreadsheets; geojson: a point per station for a GIS")
      .ShowDefault()
      .OneOf({"sed", "csv", "geojson"});
  zark::AddDecimalSeparatorOption(line, separator, "Decimal separator of the numbers written");
  zark::AddKeepGoingFlag(line, keepGoing);
  zark::AddJobsOption(line, jobs, "Station files read at once");
  line.Flag("-v,--verbose", verbose,
            "Print each station file as it is read, and each summary file left out");
  zark::AddPathsOption(line, paths);
  if (const auto status = line.Parse(argc, argv)) return *status;

  zark::SummaryOptions options;
  options.format = format == "csv"       ? zark::SummaryFormat::kCsv
                   : format == "geojson" ? zark::SummaryFormat::kGeoJson
                                         : zark::SummaryFormat::kSed;
  if (output.empty()) output = "zark." + format;
  options.decimalSeparator = zark::DecimalSeparator(separator);
  options.keepGoing = keepGoing;
  options.jobs = jobs;
  if (verbose) {
    options.onFileStarted = [](const zark::SummaryInput& input) {
      std::cerr << zark::PathText(input.path) << '\n';
    };
    options.onLeftOut = [](const zark::SummaryInput& input, std::string_view kind) {
      std::cerr << zark::PathText(input.path) << ": left out: " << kind << '\n';
    };
  }

  try {
    const auto inputs = zark::ExpandPaths(paths);
    const auto result = zark::ResultPathArgument(output);
    const auto failures = result ? zark::WriteSummaryFile(*result, inputs, options)
                                 : zark::WriteSummaryToStandardOutput(inputs, options);
    for (const auto& failure : failures) std::cerr << failure.what() << '\n';
    return failures.empty() ? zark::kExitSuccess : zark::kExitFailure;
  } catch (const std::exception& other) {
    // Out of memory, or no thread to be had: the run stops, and says why.
    std::cerr << "zark-summary: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
