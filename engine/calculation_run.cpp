// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation run: station files in, one summary out.
//
// The run writes the format's start, and for each station reads the file, computes its
// statistics and writes its row. A failing station file ends the run (or is skipped, when
// asked); the rows before it stay, and the format's end follows them. The result is put in
// place when the run ends (result_file.h), so a failure of the result file itself leaves an
// earlier file at the result path as it was. With several jobs, files are read and summarised
// on worker threads, and rows are written in input order, so the result is the same.

#include "calculation_run.h"

#include "file_access.h"
#include "number_text.h"
#include "ordered_jobs.h"
#include "own_files.h"
#include "path_identity.h"
#include "result_file.h"
#include "system/path_text.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace zark {

std::string InputPath(const std::string& directory, const std::string& fileName) {
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string path = directory;
  // "/" separates on Windows too.
  if (path.empty() || (path.back() != kSeparator && path.back() != '/')) path += kSeparator;
  path += fileName;
  return path;
}

std::vector<std::string> ListDirectoryFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) names.push_back(PathText(it->path().filename()));
  }
  if (error) {
    throw EngineFailure(PathText(directory), 0, "cannot list directory: " + error.message());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

/// The row of one station file, or the failure that stopped it.
struct RowOutcome {
  std::optional<std::string> row;
  std::optional<EngineFailure> failure;
  std::optional<std::string_view> leftOut = std::nullopt;  ///< what it is, when one of ours
};

RowOutcome SummariseFile(const SummaryInput& input, char decimalSeparator,
                         const SummaryWriter& writer) {
  if (input.failure) return {std::nullopt, *input.failure};
  const std::string inputName = PathText(input.path);
  try {
    if (writer.TakesValuesAsWritten()) {
      StationValuesAsWritten station;
      {
        const FileBytes bytes = ReadRegularFile(input.path);
        if (input.leaveOutSummary) {
          if (const auto kind = OwnFileKind(bytes.view())) {
            return {std::nullopt, std::nullopt, kind};
          }
        }
        station = ParseStationValuesAsWritten(bytes.view(), inputName, decimalSeparator);
      }
      const ExactSummary summary = ComputeExactSummary(station);
      // The path as given, as the checks' tables name a file, so that the tables join.
      return {writer.Row(station, summary, inputName), std::nullopt};
    }
    StationValues station;
    {
      // The bytes go before the statistics take their sort buffer.
      const FileBytes bytes = ReadRegularFile(input.path);
      if (input.leaveOutSummary) {
        if (const auto kind = OwnFileKind(bytes.view())) return {std::nullopt, std::nullopt, kind};
      }
      station = ParseStationValues(bytes.view(), inputName, decimalSeparator);
    }
    const SeriesSummary summary = ComputeSeriesSummary(station, inputName, decimalSeparator);
    return {writer.Row(station, summary, input.fileName), std::nullopt};
  } catch (...) {
    return {std::nullopt, FailureOfFile(inputName)};
  }
}

/// Summarises the inputs and hands each outcome to `consume` on the calling thread, in input
/// order, until it returns false (ordered_jobs.h). With one job, onFileStarted comes before a
/// file is read, so that a window can show it meanwhile; with several, before its row is
/// written.
void SummariseInOrder(const std::vector<SummaryInput>& inputs, const SummaryOptions& options,
                      const SummaryWriter& writer,
                      const std::function<bool(const SummaryInput&, RowOutcome&&)>& consume) {
  const bool oneJob = std::min<std::size_t>(std::max(options.jobs, 1u), inputs.size()) <= 1;
  RunInOrder(
      inputs.size(), options.jobs,
      [&](std::size_t index) {
        if (oneJob && options.onFileStarted) options.onFileStarted(inputs[index]);
        return SummariseFile(inputs[index], options.decimalSeparator, writer);
      },
      [&](std::size_t index, RowOutcome&& outcome) {
        if (!oneJob && options.onFileStarted) options.onFileStarted(inputs[index]);
        return consume(inputs[index], std::move(outcome));
      });
}

}  // namespace

bool IsSummaryFile(const std::filesystem::path& path) {
  return OwnFileKind(ReadFileStart(path, kOwnFileKindBytes)).has_value();
}

bool ResultIsAStationFile(const std::filesystem::path& resultPath,
                          const std::vector<SummaryInput>& inputs) {
  FilesOfPaths files;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!inputs[i].failure) files.Add(inputs[i].path, i);
  }
  for (const std::size_t i : files.Reached(resultPath)) {
    // An earlier file of ours at the result path, in a directory of station files, is replaced.
    if (!(inputs[i].leaveOutSummary && IsSummaryFile(inputs[i].path))) return true;
  }
  return false;
}

namespace {

/// Writes the summary into `file`, which the caller opens and which is committed here, also
/// after a failing station file. A failure of the file itself is added to `failures`.
void WriteSummary(const std::function<ResultFile()>& open, const std::vector<SummaryInput>& inputs,
                  const SummaryOptions& options, std::vector<EngineFailure>& failures) {
  const auto writer = MakeSummaryWriter(options.format, options.decimalSeparator);
  try {
    ResultFile file = open();
    file.Write(writer->Start());
    bool firstRow = true;
    SummariseInOrder(inputs, options, *writer,
                     [&](const SummaryInput& input, RowOutcome&& outcome) {
                       if (outcome.leftOut) {
                         if (options.onLeftOut) options.onLeftOut(input, *outcome.leftOut);
                         return true;
                       }
                       if (outcome.failure) {
                         failures.push_back(std::move(*outcome.failure));
                         return options.keepGoing;
                       }
                       if (!firstRow) file.Write(writer->Between());
                       firstRow = false;
                       file.Write(*outcome.row);
                       return true;
                     });
    // Also after a failing station file: the result then holds the rows before it.
    file.Write(writer->End());
    file.Commit();
  } catch (const EngineFailure& failure) {
    // The result file itself failed; an earlier result at its path stays as it was.
    failures.push_back(failure);
  }
}

}  // namespace

std::vector<EngineFailure> WriteSummaryFile(const std::filesystem::path& resultPath,
                                            const std::vector<SummaryInput>& inputs,
                                            const SummaryOptions& options) {
  if (ResultIsAStationFile(resultPath, inputs)) {
    return {EngineFailure(PathText(resultPath), 0, "result file is one of the station files")};
  }
  std::vector<EngineFailure> failures;
  WriteSummary([&] { return ResultFile(resultPath); }, inputs, options, failures);
  return failures;
}

std::vector<EngineFailure> WriteSummaryToStandardOutput(const std::vector<SummaryInput>& inputs,
                                                        const SummaryOptions& options) {
  std::vector<EngineFailure> failures;
  WriteSummary([] { return ResultFile(ResultFile::StandardOutput{}); }, inputs, options, failures);
  return failures;
}

void RunCalculation(const std::string& resultPath, const std::string& directory,
                    const std::vector<FileEntry>& entries, StatusSink& sink,
                    char decimalSeparator) {
  sink.SetBusy(true);
  std::vector<SummaryInput> inputs;
  for (const auto& entry : entries) {
    if (entry.selected)
      inputs.push_back({PathFromText(InputPath(directory, entry.name)), entry.name});
  }
  SummaryOptions options;
  options.decimalSeparator = decimalSeparator;
  options.format = SummaryFormatOfPath(resultPath);
  options.onFileStarted = [&sink](const SummaryInput& input) {
    sink.SetStatus("Actual file: " + input.fileName);
  };

  const std::vector<EngineFailure> failures =
      WriteSummaryFile(PathFromText(resultPath), inputs, options);
  if (failures.empty()) {
    sink.SetStatus("Calculation finished");
    sink.SetBusy(false);
    return;
  }
  sink.SetBusy(false);
  sink.ShowFailure("Wrong input files.\n\rCheck them again, please.", "User Error");
  // The fixed message says that something failed; the status line then says what, as the
  // tools write it.
  sink.SetStatus(failures.front().what());
}

SummaryFormat SummaryFormatOfPath(const std::string& resultPath) {
  const auto endsWith = [&](std::string_view extension) {
    if (resultPath.size() < extension.size()) return false;
    const std::string_view end =
        std::string_view(resultPath).substr(resultPath.size() - extension.size());
    return std::equal(end.begin(), end.end(), extension.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
  };
  if (endsWith(".csv")) return SummaryFormat::kCsv;
  if (endsWith(".geojson")) return SummaryFormat::kGeoJson;
  return SummaryFormat::kSed;
}

}  // namespace zark
