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

}  // namespace zark
