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

/// The file a path leads to: absolute, every symbolic link followed (a link to a file that does
/// not exist yet leads to that file's path), lexically normal.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

/// Tells which paths lead to one file, however spelled: another path, a symbolic link (one
/// whose target does not exist yet too), a hard link. Made once, asked for many paths.
class PathsToFile {
public:
  explicit PathsToFile(const std::filesystem::path& file);
  bool LeadsHere(const std::filesystem::path& path) const;

private:
  std::filesystem::path m_file;
  bool m_exists;
  std::filesystem::path m_resolved;  ///< only needed while the file does not exist
};

/// Whether two paths lead to the same file, as PathsToFile tells.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace zark
