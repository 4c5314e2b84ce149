// zark-summary: the summary table of station files, for scripts and large batches.
//
//   zark-summary [-o FILE] [--decimal-separator SEP] [--keep-going] [--jobs N] [--verbose]
//                PATH...
//
// Exit status: 0 when every file was summarised, 1 when a file or the result failed (each
// failure is printed as PATH:LINE: reason), 2 for a usage error.

#include "calculation_run.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <locale>
#include <thread>

namespace {

/// The decimal separator of the user's regional settings (LC_ALL, LC_NUMERIC, LANG).
char RegionalDecimalSeparator() {
  try {
    const char point = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    return point == ',' ? ',' : '.';
  } catch (const std::runtime_error&) {
    return '.';
  }
}

/// The station files that the paths stand for, a directory by its files in name order. The
/// result file of an earlier run in such a directory is no station file: it is left out.
std::vector<zark::SummaryInput> ExpandPaths(const std::vector<std::string>& paths,
                                            const std::filesystem::path& output) {
  std::vector<zark::SummaryInput> inputs;
  for (const auto& text : paths) {
    const std::filesystem::path path(text);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& name : zark::ListDirectoryFiles(path)) {
        std::error_code ignored;
        if (std::filesystem::equivalent(path / name, output, ignored)) continue;
        inputs.push_back({path / name, name});
      }
    } else {
      inputs.push_back({path, path.filename().string()});
    }
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Summarises ZARK sediment station files into one semicolon-separated table, "
      "one row per station.",
      "zark-summary"};
  std::string output = "zark.sed";
  std::string separator;
  bool keepGoing = false;
  bool verbose = false;
  unsigned jobs = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<std::string> paths;
  app.add_option("-o,--output", output, "Result file")->capture_default_str();
  app.add_option("--decimal-separator", separator,
                 "Decimal separator of the numbers written: . or , (default: from the "
                 "regional settings)")
      ->check(CLI::IsMember({".", ","}));
  app.add_flag("--keep-going", keepGoing, "Report a failing station file, skip it and go on");
  app.add_option("-j,--jobs", jobs, "Station files read at once (default: the number of cores)")
      ->check(CLI::Range(1u, 1024u));
  app.add_flag("-v,--verbose", verbose, "Print each station file as it is read");
  app.add_option("PATH", paths, "Station file, or directory standing for its files")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }

  zark::SummaryOptions options;
  options.decimalSeparator = separator.empty() ? RegionalDecimalSeparator() : separator[0];
  options.keepGoing = keepGoing;
  options.jobs = jobs;
  if (verbose) {
    options.onFileStarted = [](const zark::SummaryInput& input) {
      std::cerr << input.path.string() << '\n';
    };
  }

  try {
    const auto failures = zark::WriteSummaryFile(output, ExpandPaths(paths, output), options);
    for (const auto& failure : failures) std::cerr << failure.what() << '\n';
    return failures.empty() ? 0 : 1;
  } catch (const zark::EngineFailure& failure) {
    std::cerr << failure.what() << '\n';
    return 1;
  } catch (const std::exception& other) {
    // Out of memory, or no thread to be had: the run stops, and says why.
    std::cerr << "zark-summary: " << other.what() << '\n';
    return 1;
  }
}
