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

/// Up to `limit` bytes from the start of a regular file; empty when the path is no regular
/// file or cannot be read.
std::string ReadFileStart(const std::filesystem::path& path, std::size_t limit);

}  // namespace zark
