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

// Each tool's main calls this before building its command line, so the --help text, the version
// and usage errors are already written to protected standard streams.
void PrepareProcess() {
  ProtectStandardStreams();
  KeepFreedMemoryForReuse();
  RemoveTemporaryResultOnSignals();
}

// Parse prints it after the tool's name and a space as the --version text.
const char* const kVersion = ZARK_VERSION;

// Checks added to one option accumulate, and each adder returns *this so that calls chain, as in
// Option(...).OneOf(...).ShowDefault().
CommandOption& CommandOption::OneOf(const std::vector<std::string>& choices) {
  m_option->check(CLI::IsMember(choices));
  return *this;
}

// Defined here rather than in the header, so only the instantiations below exist.
template <typename Number>
CommandOption& CommandOption::Within(Number least, Number greatest) {
  m_option->check(CLI::Range(least, greatest));
  return *this;
}
// A call such as Within(1.0f, 2.0f) finds no definition when linking. The literals pick the type:
// Within(1, 12) uses int, and Within(1u, 1024u) uses unsigned.
template CommandOption& CommandOption::Within(int, int);
template CommandOption& CommandOption::Within(unsigned, unsigned);
template CommandOption& CommandOption::Within(long, long);
template CommandOption& CommandOption::Within(double, double);

CommandOption& CommandOption::NotNegative() {
  m_option->check(CLI::NonNegativeNumber);
  return *this;
}

// `check` returns an empty text to accept a value and the message to refuse it. The message
// becomes the usage error that Parse prints.
CommandOption& CommandOption::Check(std::function<std::string(const std::string&)> check,
                                    const std::string& kind) {
  m_option->check(std::move(check), kind);
  return *this;
}

// Takes the bound variable's value at this call, so the variable must already hold its starting
// value, as `format = "text"` does before its option is added.
CommandOption& CommandOption::ShowDefault() {
  m_option->capture_default_str();
  return *this;
}

CommandOption& CommandOption::Required() {
  m_option->required();
  return *this;
}

// Each CommandOption keeps a raw pointer into this CLI::App, so it is usable only while this
// CommandLine lives.
CommandLine::CommandLine(const std::string& description, const std::string& name)
    : m_app(std::make_unique<CLI::App>(description, name)) {}

// Defaulted here, where CLI::App is a complete type, as the unique_ptr's deleter needs.
CommandLine::~CommandLine() = default;

// The bound `value` is written during Parse, so it must outlive that call. Only the types
// instantiated below can be used.
template <typename Value>
CommandOption CommandLine::Option(const std::string& names, Value& value,
                                  const std::string& description) {
  return CommandOption(m_app->add_option(names, value, description));
}
template CommandOption CommandLine::Option(const std::string&, std::string&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, int&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, long&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, unsigned&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, std::uint64_t&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, double&, const std::string&);
template CommandOption CommandLine::Option(const std::string&, std::vector<std::string>&,
                                           const std::string&);

CommandOption CommandLine::Flag(const std::string& names, bool& value,
                                const std::string& description) {
  return CommandOption(m_app->add_flag(names, value, description));
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
  CLI::App& app = *m_app;
  // A path such as /data/stations is an argument everywhere, never an option.
  app.allow_windows_style_options(false);
  // Owns the UTF-8 texts that the argv passed to parse points into, so it must live until parse
  // returns.
  ProgramArguments arguments(argc, argv);
  app.set_version_flag("--version", app.get_name() + " " + kVersion,
                       "Print the tool's name and version, and exit");
  try {
    // Throws CLI::ParseError for --help and --version as well as for usage errors.
    app.parse(arguments.argc(), arguments.argv());
  } catch (const CLI::ParseError& error) {
    // exit prints the help, version or error message. Its status 0 stays 0, and any other becomes
    // kExitUsage (2).
    return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
  }
  return std::nullopt;
}

// "-" passes this check and stands for standard output in ResultPathArgument.
CommandOption AddOutputOption(CommandLine& line, std::string& output,
                              const std::string& description) {
  return line.Option("-o,--output", output, description).Check([](const std::string& text) {
    return text.empty() ? std::string("the path is empty") : std::string();
  });
}

// With no leading dash the name makes this positional, and the list takes every remaining
// argument.
CommandOption AddPathsOption(CommandLine& line, std::vector<std::string>& paths) {
  return line
      .Option("PATH", paths,
              "Station file, or directory standing for its files in name order (files that "
              "the zark tools wrote there are left out)")
      .Required();
}

CommandOption AddJobsOption(CommandLine& line, unsigned& jobs, const std::string& description) {
  // hardware_concurrency gives 0 when the count is unknown, and max turns that into 1.
  jobs = std::max(std::thread::hardware_concurrency(), 1u);
  return line.Option("-j,--jobs", jobs, description + " (default: the number of cores)")
      .Within(1u, 1024u);
}

CommandOption AddDecimalSeparatorOption(CommandLine& line, std::string& separator,
                                        const std::string& description) {
  return line
      .Option("--decimal-separator", separator,
              description + ": . or , (default: from the regional settings)")
      .OneOf({".", ","});
}

char DecimalSeparator(const std::string& option) {
  // An empty text means the option was not given. Otherwise OneOf has left "." or ",", so the
  // first character is the whole value.
  return option.empty() ? RegionalDecimalSeparator() : option[0];
}

CommandOption AddDateOption(CommandLine& line, const std::string& name, std::string& text,
                            std::optional<long>& day, const std::string& description) {
  // The check also stores the day, so `day` stays empty when the option is absent and must outlive
  // Parse. A text that IsoDayOfText refuses becomes the usage error "not a date YYYY-MM-DD: "
  // followed by the text.
  return line.Option(name, text, description).Check([&day](const std::string& value) {
    const auto number = IsoDayOfText(value);
    if (!number) return "not a date YYYY-MM-DD: " + value;
    day = *number;
    return std::string();
  });
}

void AddInputOptions(CommandLine& line, InputOptionTexts& texts) {
  // ShowDefault here and for --date-format shows whatever `texts` already holds, and the mains
  // validate the texts afterwards with ReadInputOptions.
  line.Option("--input-format", texts.format,
              "Format of the inputs; auto recognises each file from its first bytes")
      .OneOf({"auto", "station", "csv", "rdb", "grdc"})
      .ShowDefault();
  line.Option("--columns", texts.columns,
              "Delimited tables: column names in place of the usual ones, e.g. "
              "date=Datum,q=Abfluss (keys date, q, c, l)");
  line.Option("--date-format", texts.dateFormat, "Delimited tables: how dates are written")
      .OneOf({"YYYY-MM-DD", "DD.MM.YYYY", "DD-MM-YYYY", "MM/DD/YYYY"})
      .ShowDefault();
  line.Option("--missing", texts.missing,
              "Delimited tables: values that mark a missing day besides an empty field, NA "
              "and NaN, e.g. -999,-1");
  line.Option("--station-id", texts.stationId,
              "Delimited tables: the station's identifier (default: the file's name)");
  line.Option("--station-name", texts.stationName,
              "Delimited tables: the station's name (default: the file's name)");
}

void StderrReport::Warning(const std::string& path, const StationWarning& warning) {
  // The line is built whole and written with a single insertion, as the class promises one write
  // per line.
  std::cerr << FormatWarning(path, warning) + '\n';
}

void StderrReport::Error(const EngineFailure& failure) {
  std::cerr << (m_labelled ? FormatError(failure) : std::string(failure.what())) + '\n';
}

void StderrReport::LeftOut(const SummaryInput& input, std::string_view kind) {
  if (m_verbose) std::cerr << PathText(input.path) + ": left out: " + std::string(kind) + '\n';
}

CommandOption AddKeepGoingFlag(CommandLine& line, bool& keepGoing) {
  return line.Flag("--keep-going", keepGoing, "Report a failing station file, skip it and go on");
}

std::optional<std::filesystem::path> ResultPathArgument(const std::string& text) {
  if (text == "-") return std::nullopt;
  return PathFromText(text);
}

}  // namespace zark
