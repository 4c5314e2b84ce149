// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line tools share: start-up, argument parsing (with --version), the
// regional decimal separator, what a path argument stands for and the result path.

#include "command_line.h"

#include "memory_reuse.h"
#include "path_text.h"
#include "program_arguments.h"
#include "result_file.h"
#include "standard_streams.h"

#include <CLI/CLI.hpp>

#include <algorithm>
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

CLI::Option* AddKeepGoingFlag(CLI::App& app, bool& keepGoing) {
  return app.add_flag("--keep-going", keepGoing,
                      "Report a failing station file, skip it and go on");
}

std::optional<std::filesystem::path> ResultPathArgument(const std::string& text) {
  if (text == "-") return std::nullopt;
  return PathFromText(text);
}

std::vector<SummaryInput> ExpandPaths(const std::vector<std::string>& paths) {
  std::vector<SummaryInput> inputs;
  for (const auto& text : paths) {
    const std::filesystem::path path = PathFromText(text);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      inputs.push_back({path, PathText(path.filename())});
      continue;
    }
    std::vector<std::string> names;
    try {
      names = ListDirectoryFiles(path);
    } catch (const EngineFailure& failure) {
      inputs.push_back({path, PathText(path.filename()), failure});
      continue;
    }
    for (auto& name : names) {
      // What a killed run left behind is no station file, however little it holds.
      if (IsTemporaryResultName(name)) continue;
      inputs.push_back({path / PathFromText(name), std::move(name), std::nullopt, true});
    }
  }
  return inputs;
}

}  // namespace zark
