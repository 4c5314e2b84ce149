// SPDX-License-Identifier: GPL-3.0-or-later
// A check run: the station checks of many files, their warnings and errors in input order, and
// the completeness table written through a result file (result_file.h), put in place when the
// run ends. Files are checked on up to `jobs` threads at once (ordered_jobs.h); each file is
// checked on its own, so the outcome is the same for any number of jobs.

#include "check_run.h"

#include "file_access.h"
#include "ordered_jobs.h"
#include "own_files.h"
#include "result_file.h"
#include "system/path_text.h"

namespace zark {

namespace {

/// The checks of one station file, or the failure that stopped them.
struct CheckOutcome {
  std::vector<StationCheck> checks;
  std::optional<EngineFailure> failure;
  std::optional<std::string_view> leftOut = std::nullopt;  ///< what it is, when one of ours
};

CheckOutcome CheckFile(const SummaryInput& input, const RecordOptions& options) {
  if (input.failure) return {{}, *input.failure};
  const std::string path = PathText(input.path);
  try {
    const FileBytes bytes = ReadRegularFile(input.path);
    if (input.leaveOutSummary) {
      if (const auto kind = OwnFileKind(bytes.view())) return {{}, std::nullopt, kind};
    }
    return {CheckFileRecords(bytes.view(), path, options), std::nullopt};
  } catch (...) {
    return {{}, FailureOfFile(path)};
  }
}

}  // namespace

std::string FormatError(const EngineFailure& failure) {
  std::string text = failure.path();
  if (failure.line() > 0) {
    text += ':';
    text += std::to_string(failure.line());
  }
  text += ": error: ";
  text += failure.reason();
  return text;
}

CheckRunCounts WriteCheckTable(const std::optional<std::filesystem::path>& resultPath,
                               const std::vector<SummaryInput>& inputs, const CheckOptions& options,
                               CheckReport& report) {
  CheckRunCounts counts;
  if (resultPath && ResultIsAStationFile(*resultPath, inputs)) {
    report.Error(
        EngineFailure(PathText(*resultPath), 0, "result file is one of the station files"));
    ++counts.errors;
    return counts;
  }

  try {
    ResultFile file =
        resultPath ? ResultFile(*resultPath) : ResultFile(ResultFile::StandardOutput{});
    CheckTable table(options.format, options.perYear);
    RunInOrder(
        inputs.size(), options.jobs,
        [&](std::size_t index) { return CheckFile(inputs[index], options.records); },
        [&](std::size_t index, CheckOutcome&& outcome) {
          const SummaryInput& input = inputs[index];
          if (outcome.leftOut) {
            report.LeftOut(input, *outcome.leftOut);
          } else if (outcome.failure) {
            ++counts.errors;
            report.Error(*outcome.failure);
          } else {
            const std::string path = PathText(input.path);
            for (const StationCheck& check : outcome.checks) {
              for (const auto& warning : check.warnings) report.Warning(path, warning);
              counts.warnings += check.warningCount;
              file.Write(table.Add(path, check));
            }
          }
          return true;
        });
    file.Write(table.Finish());
    file.Commit();
  } catch (const EngineFailure& failure) {
    // The result file failed; an earlier file at its path stays as it was.
    ++counts.errors;
    report.Error(failure);
  }
  return counts;
}

}  // namespace zark
