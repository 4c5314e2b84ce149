// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculation_run.h"
#include "check_run.h"
#include "engine_failure.h"
#include "file_access.h"
#include "ordered_jobs.h"
#include "own_files.h"
#include "record_formats.h"
#include "result_file.h"
#include "system/path_text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zark {

struct RecordRunOptions {
  RecordOptions records;  ///< how the files are read
  unsigned jobs = 1;      ///< files read and worked on at once; the result is the same for any
  /// After a file that cannot be read, go on with the others; without it the run stops there
  /// and the result file is not written.
  bool keepGoing = false;
};

struct RecordRunCounts {
  long errors = 0;  ///< files that cannot be read, and a failing result file
};

/// A run of a tool over the daily records of files: each file is read (ParseRecords) and each
/// of its records given to `work(file, record)` on up to `jobs` threads; `add(file, result)` then
/// gives, in input order on the calling thread, what to write of it, and `finish()` what to write
/// last. The result goes through a result file (standard output when `resultPath` is empty); a
/// result path that leads to one of the inputs fails before anything is read; files of ours
/// found in a directory are reported and left out.
template <typename Work, typename Add, typename Finish>
RecordRunCounts RunOverRecords(const std::optional<std::filesystem::path>& resultPath,
                               const std::vector<SummaryInput>& inputs,
                               const RecordRunOptions& options, CheckReport& report, Work&& work,
                               Add&& add, Finish&& finish) {
  using Result = std::invoke_result_t<Work&, const std::string&, const StationRecord&>;
  struct Outcome {
    std::vector<Result> results;
    std::optional<EngineFailure> failure;
    std::optional<std::string_view> leftOut = std::nullopt;
  };
  RecordRunCounts counts;
  if (resultPath && ResultIsAStationFile(*resultPath, inputs)) {
    report.Error(EngineFailure(PathText(*resultPath), 0, "result file is one of the inputs"));
    ++counts.errors;
    return counts;
  }
  const auto read = [&](std::size_t index) -> Outcome {
    const SummaryInput& input = inputs[index];
    if (input.failure) return {{}, *input.failure};
    const std::string path = PathText(input.path);
    try {
      std::vector<StationRecord> records;
      {
        const FileBytes bytes = ReadRegularFile(input.path);
        if (input.leaveOutSummary) {
          if (const auto kind = OwnFileKind(bytes.view())) return {{}, std::nullopt, kind};
        }
        records = ParseRecords(bytes.view(), path, options.records);
      }
      Outcome outcome;
      for (const StationRecord& record : records) outcome.results.push_back(work(path, record));
      return outcome;
    } catch (...) {
      return {{}, FailureOfFile(path)};
    }
  };
  try {
    ResultFile file =
        resultPath ? ResultFile(*resultPath) : ResultFile(ResultFile::StandardOutput{});
    RunInOrder(inputs.size(), options.jobs, read, [&](std::size_t index, Outcome&& outcome) {
      const SummaryInput& input = inputs[index];
      if (outcome.leftOut) {
        report.LeftOut(input, *outcome.leftOut);
      } else if (outcome.failure) {
        ++counts.errors;
        report.Error(*outcome.failure);
        return options.keepGoing;
      } else {
        for (const Result& result : outcome.results) file.Write(add(PathText(input.path), result));
      }
      return true;
    });
    // Without keepGoing a failure leaves the result file as it was; the temporary file goes.
    if (counts.errors > 0 && !options.keepGoing) return counts;
    file.Write(finish());
    file.Commit();
  } catch (const EngineFailure& failure) {
    ++counts.errors;
    report.Error(failure);
  }
  return counts;
}

}  // namespace zark
