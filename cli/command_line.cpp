// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line tools share: start-up, argument parsing (with --version), the
// regional decimal separator, what a path argument stands for and the result path.

#include "command_line.h"

#include "number_text.h"

#include "memory_reuse.h"
#include "program_arguments.h"
#include "result_file.h"
#include "system/path_text.h"
#include "system/standard_streams.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <thread>

namespace zark {

void PrepareProcess() {
  ProtectStandardStreams();
  KeepFreedMemoryForReuse();
  RemoveTemporaryResultOnSignals();
}

const char* const kVersion = ZARK_VERSION;

std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
  // A path such as /data/stations is an argument everywhere, never an option.
  app.allow_windows_style_options(false);
  ProgramArguments arguments(argc, argv);
  app.set_version_flag("--version", app.get_name() + " " + kVersion,
                       "Print the tool's name and version, and exit");
  try {
    app.parse(arguments.argc(), arguments.argv());
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
  }
  return std::nullopt;
}

CLI::Option* AddOutputOption(CLI::App& app, std::string& output, const std::string& description) {
  return app.add_option("-o,--output", output, description)->check([](const std::string& text) {
    return text.empty() ? std::string("the path is empty") : std::string();
  });
}

CLI::Option* AddPathsOption(CLI::App& app, std::vector<std::string>& paths) {
  return app
      .add_option("PATH", paths,
                  "Station file, or directory standing for its files in name order (files that "
                  "the zark tools wrote there are left out)")
      ->required();
}

CLI::Option* AddJobsOption(CLI::App& app, unsigned& jobs, const std::string& description) {
  jobs = std::max(std::thread::hardware_concurrency(), 1u);
  return app.add_option("-j,--jobs", jobs, description + " (default: the number of cores)")
      ->check(CLI::Range(1u, 1024u));
}

CLI::Option* AddDecimalSeparatorOption(CLI::App& app, std::string& separator,
                                       const std::string& description) {
  return app
      .add_option("--decimal-separator", separator,
                  description + ": . or , (default: from the regional settings)")
      ->check(CLI::IsMember({".", ","}));
}

char DecimalSeparator(const std::string& option) {
  return option.empty() ? RegionalDecimalSeparator() : option[0];
}

CLI::Option* AddDateOption(CLI::App& app, const std::string& name, std::string& text,
                           std::optional<long>& day, const std::string& description) {
  return app.add_option(name, text, description)->check([&day](const std::string& value) {
    const auto number = IsoDayOfText(value);
    if (!number) return "not a date YYYY-MM-DD: " + value;
    day = *number;
    return std::string();
  });
}

void AddInputOptions(CLI::App& app, InputOptionTexts& texts) {
  app.add_option("--input-format", texts.format,
                 "Format of the inputs; auto recognises each file from its first bytes")
      ->check(CLI::IsMember({"auto", "station", "csv", "rdb", "grdc"}))
      ->capture_default_str();
  app.add_option("--columns", texts.columns,
                 "Delimited tables: column names in place of the usual ones, e.g. "
                 "date=Datum,q=Abfluss (keys date, q, c, l)");
  app.add_option("--date-format", texts.dateFormat, "Delimited tables: how dates are written")
      ->check(CLI::IsMember({"YYYY-MM-DD", "DD.MM.YYYY", "DD-MM-YYYY", "MM/DD/YYYY"}))
      ->capture_default_str();
  app.add_option("--missing", texts.missing,
                 "Delimited tables: values that mark a missing day besides an empty field, NA "
                 "and NaN, e.g. -999,-1");
  app.add_option("--station-id", texts.stationId,
                 "Delimited tables: the station's identifier (default: the file's name)");
  app.add_option("--station-name", texts.stationName,
                 "Delimited tables: the station's name (default: the file's name)");
}

void StderrReport::Warning(const std::string& path, const StationWarning& warning) {
  std::cerr << FormatWarning(path, warning) + '\n';
}

void StderrReport::Error(const EngineFailure& failure) {
  std::cerr << (m_labelled ? FormatError(failure) : std::string(failure.what())) + '\n';
}

void StderrReport::LeftOut(const SummaryInput& input, std::string_view kind) {
  if (m_verbose) std::cerr << PathText(input.path) + ": left out: " + std::string(kind) + '\n';
}

CLI::Option* AddKeepGoingFlag(CLI::App& app, bool& keepGoing) {
  return app.add_flag("--keep-going", keepGoing,
                      "Report a failing station file, skip it and go on");
}

std::optional<std::filesystem::path> ResultPathArgument(const std::string& text) {
  if (text == "-") return std::nullopt;
  return PathFromText(text);
}

}  // namespace zark
