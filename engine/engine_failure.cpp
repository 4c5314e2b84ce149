// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_failure.h"

#include <new>

namespace zark {

namespace {

std::string Describe(const std::string& path, long line, const std::string& reason) {
  std::string text = path;
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += reason;
  return text;
}

}  // namespace

// The base message is built from the arguments before they are moved into the members.
EngineFailure::EngineFailure(std::string path, long line, std::string reason)
    : std::runtime_error(Describe(path, line, reason)),
      m_path(std::move(path)),
      m_line(line),
      m_reason(std::move(reason)) {}

EngineFailure FailureOfFile(const std::string& path) {
  try {
    // Rethrows the exception being handled so that its type can be matched below.
    throw;
  } catch (const EngineFailure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return EngineFailure(path, 0, "not enough memory to read the file");
  } catch (const std::exception& other) {
    return EngineFailure(path, 0, other.what());
  }
}

}  // namespace zark
