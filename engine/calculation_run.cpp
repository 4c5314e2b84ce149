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
#include "own_files.h"
#include "path_text.h"
#include "result_file.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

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
    const FileBytes bytes = ReadRegularFile(input.path);
    if (input.leaveOutSummary) {
      if (const auto kind = OwnFileKind(bytes.view())) return {std::nullopt, std::nullopt, kind};
    }
    StationFile station = ParseStationFile(bytes.view(), inputName, decimalSeparator);
    const SeriesSummary summary = ComputeSeriesSummary(station, inputName, decimalSeparator);
    return {writer.Row(station, summary, input.fileName), std::nullopt};
  } catch (const EngineFailure& failure) {
    return {std::nullopt, failure};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, EngineFailure(inputName, 0, "not enough memory to read the file")};
  } catch (const std::exception& other) {
    return {std::nullopt, EngineFailure(inputName, 0, other.what())};
  }
}

/// Summarises the inputs and hands each outcome to `consume` on the calling thread, in input
/// order, until it returns false. With several jobs, worker threads read and summarise up to
/// `jobs` files at once and run at most a few outcomes ahead of `consume`; outcomes are the
/// same as with one job, since each file is summarised on its own.
void SummariseInOrder(const std::vector<SummaryInput>& inputs, const SummaryOptions& options,
                      const SummaryWriter& writer,
                      const std::function<bool(const SummaryInput&, RowOutcome&&)>& consume) {
  const char separator = options.decimalSeparator;
  const std::size_t jobs = std::min<std::size_t>(std::max(options.jobs, 1u), inputs.size());
  if (jobs <= 1) {
    for (const auto& input : inputs) {
      if (options.onFileStarted) options.onFileStarted(input);
      if (!consume(input, SummariseFile(input, separator, writer))) return;
    }
    return;
  }

  const std::size_t window = 4 * jobs;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<RowOutcome>> outcomes(inputs.size());
  std::size_t nextToClaim = 0;
  std::size_t nextToConsume = 0;
  bool stop = false;

  const auto work = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
          return stop || nextToClaim >= inputs.size() || nextToClaim < nextToConsume + window;
        });
        if (stop || nextToClaim >= inputs.size()) return;
        index = nextToClaim++;
      }
      RowOutcome outcome = SummariseFile(inputs[index], separator, writer);
      {
        std::lock_guard lock(mutex);
        outcomes[index] = std::move(outcome);
      }
      changed.notify_all();
    }
  };

  std::vector<std::jthread> workers;
  // Declared after the workers, so it is destroyed first: the workers stop before they join,
  // however this function is left.
  struct StopOnExit {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~StopOnExit() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
    }
  } stopOnExit{mutex, changed, stop};
  for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);

  for (std::size_t index = 0; index < inputs.size(); ++index) {
    RowOutcome outcome;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return outcomes[index].has_value(); });
      outcome = std::move(*outcomes[index]);
      outcomes[index].reset();
      nextToConsume = index + 1;
    }
    changed.notify_all();
    if (options.onFileStarted) options.onFileStarted(inputs[index]);
    if (!consume(inputs[index], std::move(outcome))) return;
  }
}

}  // namespace

bool IsSummaryFile(const std::filesystem::path& path) {
  return OwnFileKind(ReadFileStart(path, kOwnFileKindBytes)).has_value();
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
  const PathsToFile toResult(resultPath);
  for (const auto& input : inputs) {
    if (input.failure || !toResult.LeadsHere(input.path)) continue;
    // An earlier summary at the result path, in a directory of station files, is replaced.
    if (!(input.leaveOutSummary && IsSummaryFile(input.path))) {
      return {EngineFailure(PathText(resultPath), 0, "result file is one of the station files")};
    }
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
  options.onFileStarted = [&sink](const SummaryInput& input) {
    sink.SetStatus("Actual file: " + input.fileName);
  };

  if (WriteSummaryFile(resultPath, inputs, options).empty()) {
    sink.SetStatus("Calculation finished");
    sink.SetBusy(false);
    return;
  }
  sink.SetBusy(false);
  sink.ShowFailure("Wrong input files.\n\rCheck them again, please.", "User Error");
  sink.SetStatus("0%");
}

}  // namespace zark
