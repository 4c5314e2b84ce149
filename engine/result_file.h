// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zark {

/// A result file written so that no half result ever stands at its path: the bytes go to a new
/// temporary file in the result's directory, which Commit renames over the result path. Until
/// then an earlier file at that path stays as it was; destroyed without Commit, the temporary
/// file is removed. A replaced file keeps its mode; a symbolic link at the path is followed.
/// A path that leads to no regular file (a device, a FIFO) is written directly; a FIFO that
/// no process reads is refused at once.
class ResultFile {
public:
  /// Throws EngineFailure naming the path: "cannot create result file: ...".
  explicit ResultFile(const std::filesystem::path& path);
  /// Writes to standard output ("-" on a command line), named so in messages.
  struct StandardOutput {};
  explicit ResultFile(StandardOutput);
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  /// Throws EngineFailure: "cannot write result file: ...".
  void Write(std::string_view bytes);
  /// Writes what is buffered and puts the file in place. Throws EngineFailure: "cannot write
  /// result file: ..."; the temporary file is gone then, and an earlier result stays.
  void Commit();

private:
  void Flush();
  void Close();
  [[noreturn]] void Fail(const std::string& what, int error);

  std::string m_name;                 ///< the path as given, for messages
  std::filesystem::path m_target;     ///< where the result goes, links followed
  std::filesystem::path m_temporary;  ///< empty when written directly
  int m_descriptor = -1;
  bool m_covered = false;  ///< whether a signal handler removes the temporary file
  std::string m_buffer;
};

/// Whether a file name is that of a result's temporary file, as a killed run may leave it.
bool IsTemporaryResultName(std::string_view name);

/// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary file of a result that is
/// being written and end the process with 128 + the signal number. For command-line tools
/// and the program's start-up.
void RemoveTemporaryResultOnSignals();

}  // namespace zark
