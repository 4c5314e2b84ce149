// SPDX-License-Identifier: GPL-3.0-or-later
// What every tool does with the paths it is given: files, and directories for their files.

#include "inputs.h"

#include "result_file.h"
#include "system/path_text.h"

#include <filesystem>

namespace zark {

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
