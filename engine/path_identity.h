// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/file_identity.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace zark {

/// Where a file opened or created at a path would be, found as the system finds it.
struct PathEnd {
  /// The directory that holds the file, with every link and `..` resolved, and the file's
  /// name in it; a last component that is a link is followed, also when its target does not
  /// exist. Empty when the path leads to no file.
  std::filesystem::path path;
  /// Why the path leads to no file: a component before the last is missing or no directory, a
  /// loop of links, a directory that may not be searched.
  std::error_code error;
  bool exists = false;
};

/// Resolves `path` one component at a time, as the system does when it opens or creates a
/// file: `..` steps back from the directory reached so far, never from the text, so that
/// `missing/../a` leads nowhere instead of to `a`; a link is replaced by its target.
PathEnd ResolvePath(const std::filesystem::path& path);

/// The files that a list of paths lead to, made once and asked for many paths, so that a
/// result is never written over one of them, however either is spelled: another path, `..`,
/// a symbolic link (one whose target does not exist too), a hard link.
class FilesOfPaths {
public:
  /// Adds the file that `path` leads to, known by `index`.
  void Add(const std::filesystem::path& path, std::size_t index);
  /// The indexes of the added paths that lead to the file a result written at `path` would
  /// replace or create, in the order they were added. None when nothing can be written there.
  std::vector<std::size_t> Reached(const std::filesystem::path& path) const;

private:
  std::multimap<FileIdentity, std::size_t> m_existing;
  /// Paths that led to no file yet, by the file they would create.
  std::multimap<std::filesystem::path, std::size_t> m_absent;
};

/// Whether a file written at `result` would replace or create the file `file` leads to.
bool SameFile(const std::filesystem::path& result, const std::filesystem::path& file);

}  // namespace zark
