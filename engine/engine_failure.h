// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace zark {

/// The one failure type of the engine: what went wrong, in which file, and on which line.
/// `line` counts from 1 as editors do; 0 means the failure belongs to no single line.
class EngineFailure : public std::runtime_error {
public:
  EngineFailure(std::string path, long line, std::string reason);

  const std::string& path() const { return m_path; }
  long line() const { return m_line; }
  const std::string& reason() const { return m_reason; }

private:
  std::string m_path;
  long m_line;
  std::string m_reason;
};

/// The failure of the file at `path` for the exception being handled (call it in a catch
/// block): an EngineFailure as it is, running out of memory or another standard exception as a
/// failure of the whole file. Any other exception goes on.
EngineFailure FailureOfFile(const std::string& path);

}  // namespace zark
