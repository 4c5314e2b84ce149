// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_failure.h"
#include "series_statistics.h"
#include "station_file.h"
#include "summary_formats.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zark {

/// The window side of a run: busy pointer, status line and failure message.
class StatusSink {
public:
  virtual ~StatusSink() = default;
  virtual void SetBusy(bool busy) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  /// Shows a modal message with an OK button and waits until it is closed.
  virtual void ShowFailure(const std::string& text, const std::string& title) = 0;
};

/// A file name of the file list with its selected flag.
struct FileEntry {
  std::string name;
  bool selected = false;
};

/// The directory path, the platform's path separator unless the directory ends in one, and
/// the file name.
std::string InputPath(const std::string& directory, const std::string& fileName);

/// The files of a directory (everything but subdirectories), in byte order of their names: the
/// order of the window's file list. Throws EngineFailure when the directory cannot be listed.
std::vector<std::string> ListDirectoryFiles(const std::filesystem::path& directory);

/// A station file to summarise: where it is, and the name its row shows. An input that
/// stands for no file (a directory that could not be listed) carries its failure instead, and
/// fails in its place in the run.
struct SummaryInput {
  std::filesystem::path path;
  std::string fileName;
  std::optional<EngineFailure> failure = std::nullopt;
  /// Found in a directory: a file that the zark tools wrote (own_files.h) is left out.
  bool leaveOutSummary = false;
};

/// Whether a file is one that the zark tools wrote (own_files.h): a summary, a completeness
/// table or a picture.
bool IsSummaryFile(const std::filesystem::path& path);

/// Whether a result path leads to one of the inputs (however spelled), other than an earlier
/// file of ours found in a directory, which a run may replace.
bool ResultIsAStationFile(const std::filesystem::path& resultPath,
                          const std::vector<SummaryInput>& inputs);

struct SummaryOptions {
  SummaryFormat format = SummaryFormat::kSed;
  /// Of the numbers in the `;` format; also how latitude and longitude texts are read.
  char decimalSeparator = '.';
  /// Skip a failing station file and go on with the next. A failure of the result file always
  /// ends the run.
  bool keepGoing = false;
  /// Station files read and summarised at once. The result file is the same for any number.
  unsigned jobs = 1;
  /// Called on the calling thread for each station file, in order: with one job before the
  /// file is read, with several when its row is about to be written.
  std::function<void(const SummaryInput&)> onFileStarted;
  /// Called on the calling thread, in order, for each input left out, with what it is.
  std::function<void(const SummaryInput&, std::string_view kind)> onLeftOut;
};

/// Writes the summary file of `inputs` in their order and closes every file before it returns.
/// Gives the failures met, in order; none means the summary is complete. Without keepGoing
/// the run stops at the first failure, and the file keeps the header and the rows before it.
/// The file is put in place when the run ends; when the result file itself fails, an earlier
/// file at its path stays as it was. A result path that leads to one of the inputs, however
/// spelled, fails before anything is created.
std::vector<EngineFailure> WriteSummaryFile(const std::filesystem::path& resultPath,
                                            const std::vector<SummaryInput>& inputs,
                                            const SummaryOptions& options);

/// The same, written to standard output.
std::vector<EngineFailure> WriteSummaryToStandardOutput(const std::vector<SummaryInput>& inputs,
                                                        const SummaryOptions& options);

/// The format a result path names: CSV for a name ending in ".csv", GeoJSON for ".geojson" (in
/// any case), else the `;` summary file.
SummaryFormat SummaryFormatOfPath(const std::string& resultPath);

/// The run of the Calculate button: summarises the selected entries of `directory` into
/// `resultPath`, in the format its name gives, reporting through `sink`; any failure shows one
/// fixed message, and then the first failure, as PATH:LINE: reason, on the status line. Both
/// paths and the entries' names are texts of paths as PathText gives them.
void RunCalculation(const std::string& resultPath, const std::string& directory,
                    const std::vector<FileEntry>& entries, StatusSink& sink, char decimalSeparator);

}  // namespace zark
