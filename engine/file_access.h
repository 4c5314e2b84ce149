// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zark {

/// The bytes of a file, in a buffer that is filled without being cleared first.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// Reads a whole regular file. The file is opened first and the opened file is checked, so
/// that nothing swapped in under the same name (a FIFO, a device) is read, and opening never
/// waits. Throws EngineFailure naming the path, with "cannot open: ...", "is a directory",
/// "not a regular file" or "cannot read: ...".
FileBytes ReadRegularFile(const std::filesystem::path& path);

/// A regular file read a piece at a time, opened and checked as ReadRegularFile opens and
/// checks it (and failing as it fails), so that a long file is read without holding it whole.
class FileInPieces {
public:
  explicit FileInPieces(const std::filesystem::path& path);
  ~FileInPieces();
  FileInPieces(const FileInPieces&) = delete;
  FileInPieces& operator=(const FileInPieces&) = delete;

  /// Up to `size` of the bytes after those read so far, fewer only at the end of the file.
  std::size_t Read(char* into, std::size_t size);
  /// Reads from the start again.
  void Rewind();

private:
  std::string m_name;
  int m_descriptor = -1;
};

/// Up to `limit` bytes from the start of a regular file; empty when the path is no regular
/// file or cannot be read.
std::string ReadFileStart(const std::filesystem::path& path, std::size_t limit);

}  // namespace zark
