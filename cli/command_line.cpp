// What the command-line tools share: start-up, argument parsing (with --version), the
// regional decimal separator, what a path argument stands for and the result path.

#include "command_line.h"

#include "result_file.h"
#include "standard_streams.h"

#include <CLI/CLI.hpp>

#include <locale>

namespace zark {

void PrepareProcess() {
  ProtectStandardStreams();
  RemoveTemporaryResultOnSignals();
}

const char* const kVersion = ZARK_VERSION;

std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
  app.set_version_flag("--version", app.get_name() + " " + kVersion,
                       "Print the tool's name and version, and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> ResultPathArgument(const std::string& text) {
  if (text == "-") return std::nullopt;
  return std::filesystem::path(text);
}

char RegionalDecimalSeparator() {
  try {
    const char point = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    return point == ',' ? ',' : '.';
  } catch (const std::runtime_error&) {
    return '.';
  }
}

std::vector<SummaryInput> ExpandPaths(const std::vector<std::string>& paths) {
  std::vector<SummaryInput> inputs;
  for (const auto& text : paths) {
    const std::filesystem::path path(text);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      inputs.push_back({path, path.filename().string()});
      continue;
    }
    std::vector<std::string> names;
    try {
      names = ListDirectoryFiles(path);
    } catch (const EngineFailure& failure) {
      inputs.push_back({path, path.filename().string(), failure});
      continue;
    }
    for (auto& name : names) {
      inputs.push_back({path / name, std::move(name), std::nullopt, true});
    }
  }
  return inputs;
}

}  // namespace zark
