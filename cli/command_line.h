// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "inputs.h"

#include "calculation_run.h"
#include "check_run.h"
#include "record_formats.h"
#include "system/regional_settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zark {

/// Exit statuses of every command-line tool.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

/// What every tool does first: a closed standard stream gets the null device, and the usual
/// ending signals remove a result file's temporary file on the way out.
void PrepareProcess();

/// The version of the zark tools, as --version prints it after the tool's name.
extern const char* const kVersion;

/// One option of a CommandLine, which its checks are added to.
class CommandOption final {
public:
  explicit CommandOption(CLI::Option* option) : m_option(option) {}

  /// The value must be one of `choices`.
  CommandOption& OneOf(const std::vector<std::string>& choices);
  /// The value must lie from `least` to `greatest` (int, unsigned, long or double).
  template <typename Number>
  CommandOption& Within(Number least, Number greatest);
  CommandOption& NotNegative();
  /// `check` gives the reason a value is refused, or an empty text; `kind` names the value in
  /// --help.
  CommandOption& Check(std::function<std::string(const std::string&)> check,
                       const std::string& kind = "");
  /// --help shows the value the option starts with.
  CommandOption& ShowDefault();
  CommandOption& Required();

private:
  CLI::Option* m_option;
};

/// A tool's command line: its options and how they are parsed, the same in every tool. The
/// parser library stays inside command_line.cpp: compiled there once, it is not compiled again
/// into every tool.
class CommandLine final {
public:
  CommandLine(const std::string& description, const std::string& name);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  /// An option whose value is a std::string, int, long, unsigned, std::uint64_t or double, or
  /// a list of texts.
  template <typename Value>
  CommandOption Option(const std::string& names, Value& value, const std::string& description);
  CommandOption Flag(const std::string& names, bool& value, const std::string& description);

  /// Parses the arguments, as UTF-8 on every system (program_arguments.h), with a --version
  /// flag added to the tool's own options; an argument that starts with "/" is never taken for
  /// an option. Gives the exit status when the tool is to end now: 0 after --help or --version,
  /// kExitUsage after a usage error (the message is printed).
  std::optional<int> Parse(int argc, char** argv);

private:
  std::unique_ptr<CLI::App> m_app;
};

/// Adds the -o/--output option that every tool has; an empty path is a usage error.
CommandOption AddOutputOption(CommandLine& line, std::string& output,
                              const std::string& description);

/// Adds PATH..., the station files and directories that every tool takes (required).
CommandOption AddPathsOption(CommandLine& line, std::vector<std::string>& paths);

/// Adds -j/--jobs N, from 1 to 1024; `jobs` starts as the number of cores.
CommandOption AddJobsOption(CommandLine& line, unsigned& jobs, const std::string& description);

/// Adds --decimal-separator . or ,; DecimalSeparator gives the one chosen, or else the
/// regional settings' one.
CommandOption AddDecimalSeparatorOption(CommandLine& line, std::string& separator,
                                        const std::string& description);
char DecimalSeparator(const std::string& option);

/// Adds --keep-going: report a failing station file, skip it and go on.
CommandOption AddKeepGoingFlag(CommandLine& line, bool& keepGoing);

/// Adds an option NAME of an ISO 8601 date, YYYY-MM-DD; `day` gets its day number.
CommandOption AddDateOption(CommandLine& line, const std::string& name, std::string& text,
                            std::optional<long>& day, const std::string& description);

/// Adds the input-format options.
void AddInputOptions(CommandLine& line, InputOptionTexts& texts);

/// How a tool tells on stderr what its run finds, one write per line: failures as PATH:LINE:
/// reason (with `labelled`, as zark-check writes them: PATH:LINE: error: reason, and its
/// warnings), and with `verbose` each file of ours left out of a directory.
class StderrReport final : public CheckReport {
public:
  StderrReport(bool verbose, bool labelled) : m_verbose(verbose), m_labelled(labelled) {}
  void Warning(const std::string& path, const StationWarning& warning) override;
  void Error(const EngineFailure& failure) override;
  void LeftOut(const SummaryInput& input, std::string_view kind) override;

private:
  bool m_verbose;
  bool m_labelled;
};

/// The result path of an -o option: empty for "-", standard output.
std::optional<std::filesystem::path> ResultPathArgument(const std::string& text);

}  // namespace zark
