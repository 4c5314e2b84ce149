// The calculation run and the summary file.
//
// The summary file is 8-bit text with CR LF line ends: one header line of 59 column names,
// then one row per station in the order given, fields joined by ";" without quoting (a ";" in a
// name, identifier or file name is written as ",", a CR or LF as a space). The run writes the
// header, and for each station reads the file, computes its statistics and writes its row. A
// failing station file ends the run (or is skipped, when asked); the rows before it stay. The
// file is put in place when the run ends (result_file.h), so a failure of the result file
// itself leaves an earlier file at the result path as it was.

#include "calculation_run.h"

#include "file_access.h"
#include "number_text.h"
#include "result_file.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <thread>

namespace zark {

const std::string SummaryHeaderLine =
    "Name;ID;Area;Lat;Lon;Years;Start;End;File;"
    "Q_(cms);Qstd_(cms);L_(Mg/d);Lstd_(Mg/d);SSY_(T/qkm/a);SSYstd_(T/qkm/a);"
    "Q_Num;Q_1;Q_10;Q_20;Q_30;Q_40;Q_50;Q_60;Q_70;Q_80;Q_90;Q_95;Q_99;Q_100;"
    "C_Num;C_1;C_10;C_20;C_30;C_40;C_50;C_60;C_70;C_80;C_90;C_95;C_99;C_100;"
    "L_Num;L_1;L_10;L_20;L_30;L_40;L_50;L_60;L_70;L_80;L_90;L_95;L_99;L_100;"
    "Q_MeanPos;L_MeanPos";

namespace {

constexpr const char* kLineEnd = "\r\n";

class RowWriter {
public:
  RowWriter(std::string& row, char decimalSeparator) : m_row(row), m_separator(decimalSeparator) {}

  void Text(const std::string& text) {
    Next();
    m_row += text;
  }
  /// A text from outside (a name, an identifier, a file name), byte for byte except for what
  /// would break the row: ";" is written as "," and a CR or LF as a space.
  void OutsideText(const std::string& text) {
    Next();
    for (char ch : text) m_row += ch == ';' ? ',' : ch == '\r' || ch == '\n' ? ' ' : ch;
  }
  void Whole(long value) {
    Next();
    m_row += std::to_string(value);
  }
  template <typename T>
  void Number(T value, int decimals) {
    Next();
    AppendNumber(m_row, value, decimals, m_separator);
  }
  void Ranks(long count, const RankTable& ranks) {
    Whole(count);
    for (float slot : std::span(ranks.slots).first(10)) Number(slot, 0);
    Number(ranks.p95, 0);
    Number(ranks.p99, 0);
    Number(ranks.slots[10], 0);
  }

private:
  void Next() {
    if (m_fields++ > 0) m_row += ';';
  }

  std::string& m_row;
  char m_separator;
  int m_fields = 0;
};

}  // namespace

std::string FormatSummaryRow(const StationFile& station, const SeriesSummary& summary,
                             const std::string& fileName, char decimalSeparator) {
  std::string row;
  row.reserve(512);
  RowWriter w(row, decimalSeparator);
  const bool anyData = station.dataLineCount > 0;

  w.OutsideText(station.nameText);
  w.OutsideText(station.idText);
  w.Text(station.areaText);
  w.Text(station.latitudeText);
  w.Text(station.longitudeText);
  w.Number(static_cast<double>(station.lineCount - 9) / 365.0, 1);
  w.Number(anyData ? station.firstYear : double{MissingValue}, 0);
  w.Whole(anyData ? station.lastYear : -99);
  w.OutsideText(fileName);

  if (summary.meanQIsSingle) {
    w.Number(static_cast<float>(summary.meanQ), 2);
  } else {
    w.Number(summary.meanQ, 2);
  }
  w.Number(summary.spreadQ, 2);
  w.Number(summary.meanL, 2);
  w.Number(summary.spreadL, 2);
  w.Number(summary.yield, 2);
  w.Number(summary.yieldSpread, 2);

  w.Ranks(summary.countQ, summary.ranksQ);
  w.Ranks(summary.countC, summary.ranksC);
  w.Ranks(summary.countL, summary.ranksL);
  w.Whole(summary.meanPosQ);
  w.Whole(summary.meanPosL);
  return row;
}

std::string InputPath(const std::string& directory, const std::string& fileName) {
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string path = directory;
  if (path.empty() || path.back() != kSeparator) path += kSeparator;
  path += fileName;
  return path;
}

std::vector<std::string> ListDirectoryFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) names.push_back(it->path().filename().string());
  }
  if (error) {
    throw EngineFailure(directory.string(), 0, "cannot list directory: " + error.message());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

/// Whether a file's bytes begin with the summary header as a line of its own.
bool IsSummaryText(std::string_view bytes) {
  if (!bytes.starts_with(SummaryHeaderLine)) return false;
  const std::string_view end = bytes.substr(SummaryHeaderLine.size());
  return end.empty() || end.starts_with("\r\n") || end.starts_with('\n');
}

/// The row of one station file, or the failure that stopped it.
struct RowOutcome {
  std::optional<std::string> row;
  std::optional<EngineFailure> failure;
  bool leftOut = false;  ///< a summary file that the input allows to leave out
};

RowOutcome SummariseFile(const SummaryInput& input, char decimalSeparator) {
  if (input.failure) return {std::nullopt, *input.failure};
  const std::string inputName = input.path.string();
  try {
    const FileBytes bytes = ReadRegularFile(input.path);
    if (input.leaveOutSummary && IsSummaryText(bytes.view()))
      return {std::nullopt, std::nullopt, true};
    StationFile station = ParseStationFile(bytes.view(), inputName, decimalSeparator);
    const SeriesSummary summary = ComputeSeriesSummary(station, inputName, decimalSeparator);
    return {FormatSummaryRow(station, summary, input.fileName, decimalSeparator), std::nullopt};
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
                      const std::function<bool(const SummaryInput&, RowOutcome&&)>& consume) {
  const char separator = options.decimalSeparator;
  const std::size_t jobs = std::min<std::size_t>(std::max(options.jobs, 1u), inputs.size());
  if (jobs <= 1) {
    for (const auto& input : inputs) {
      if (options.onFileStarted) options.onFileStarted(input);
      if (!consume(input, SummariseFile(input, separator))) return;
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
      RowOutcome outcome = SummariseFile(inputs[index], separator);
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
  return IsSummaryText(ReadFileStart(path, SummaryHeaderLine.size() + 2));
}

std::vector<EngineFailure> WriteSummaryFile(const std::filesystem::path& resultPath,
                                            const std::vector<SummaryInput>& inputs,
                                            const SummaryOptions& options) {
  const PathsToFile toResult(resultPath);
  for (const auto& input : inputs) {
    if (input.failure || !toResult.LeadsHere(input.path)) continue;
    // An earlier summary at the result path, in a directory of station files, is replaced.
    if (!(input.leaveOutSummary && IsSummaryFile(input.path))) {
      return {EngineFailure(resultPath.string(), 0, "result file is one of the station files")};
    }
  }

  std::vector<EngineFailure> failures;
  try {
    ResultFile file(resultPath);
    const auto writeLine = [&](const std::string& line) {
      file.Write(line);
      file.Write(kLineEnd);
    };
    writeLine(SummaryHeaderLine);
    SummariseInOrder(inputs, options, [&](const SummaryInput& input, RowOutcome&& outcome) {
      if (outcome.leftOut) {
        if (options.onLeftOut) options.onLeftOut(input);
        return true;
      }
      if (outcome.failure) {
        failures.push_back(std::move(*outcome.failure));
        return options.keepGoing;
      }
      writeLine(*outcome.row);
      return true;
    });
    // Also after a failing station file: the result then holds the rows before it.
    file.Commit();
  } catch (const EngineFailure& failure) {
    // The result file itself failed; an earlier result at its path stays as it was.
    failures.push_back(failure);
  }
  return failures;
}

void RunCalculation(const std::string& resultPath, const std::string& directory,
                    const std::vector<FileEntry>& entries, StatusSink& sink,
                    char decimalSeparator) {
  sink.SetBusy(true);
  std::vector<SummaryInput> inputs;
  for (const auto& entry : entries) {
    if (entry.selected) inputs.push_back({InputPath(directory, entry.name), entry.name});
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
