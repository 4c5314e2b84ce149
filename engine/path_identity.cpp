// SPDX-License-Identifier: GPL-3.0-or-later
// Telling where a path leads, as the system would resolve it when the file is opened.
//
// A path is resolved from its root one component at a time. The directory reached so far is
// always a real directory with no link in its path, so `..` is its parent. A component that
// is a link is replaced by the components of its target; one that does not exist ends the
// walk: as the last component it names a file to be created, before it the path leads nowhere
// (the system would fail with "No such file or directory"). Text rules such as
// `lexically_normal()` would drop `missing/..` and send a write to a file the system never
// reaches through that path.
//
// On Windows, `absolute()` already removes `..` from the text, which is how that system reads
// a path too; the walk then only follows links.

#include "path_identity.h"

#include <algorithm>
#include <deque>

namespace zark {

namespace {

// As many links as a system follows in one path before it calls it a loop.
constexpr int kMostLinks = 40;

/// Whether nothing but empty components (a trailing separator) is left.
bool OnlyTrailing(const std::deque<std::filesystem::path>& rest) {
  return std::all_of(rest.begin(), rest.end(), [](const auto& part) { return part.empty(); });
}

PathEnd Failed(std::errc error) {
  return {{}, std::make_error_code(error), false};
}

}  // namespace

PathEnd ResolvePath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  if (error) return {{}, error, false};

  std::filesystem::path at = whole.root_path();
  const std::filesystem::path relative = whole.relative_path();
  std::deque<std::filesystem::path> rest(relative.begin(), relative.end());
  int links = 0;
  while (!rest.empty()) {
    const std::filesystem::path part = std::move(rest.front());
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    std::filesystem::path next = at / part;
    const std::filesystem::file_status status = std::filesystem::symlink_status(next, error);
    if (status.type() == std::filesystem::file_type::not_found) {
      if (!rest.empty()) {
        return Failed(OnlyTrailing(rest) ? std::errc::is_a_directory
                                         : std::errc::no_such_file_or_directory);
      }
      return {std::move(next), {}, false};
    }
    if (error) return {{}, error, false};
    if (status.type() == std::filesystem::file_type::symlink) {
      if (++links > kMostLinks) return Failed(std::errc::too_many_symbolic_link_levels);
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) return {{}, error, false};
      if (target.is_absolute()) at = target.root_path();
      const std::filesystem::path inTarget = target.relative_path();
      rest.insert(rest.begin(), inTarget.begin(), inTarget.end());
      // A link to a directory written with a trailing separator keeps the walk in it.
      continue;
    }
    if (status.type() == std::filesystem::file_type::directory) {
      at = std::move(next);
      continue;
    }
    if (!rest.empty()) return Failed(std::errc::not_a_directory);
    return {std::move(next), {}, true};
  }
  return {std::move(at), {}, true};
}

void FilesOfPaths::Add(const std::filesystem::path& path, std::size_t index) {
  if (const auto identity = IdentityOf(path)) {
    m_existing.emplace(*identity, index);
    return;
  }
  PathEnd end = ResolvePath(path);
  if (!end.error) m_absent.emplace(std::move(end.path), index);
}

std::vector<std::size_t> FilesOfPaths::Reached(const std::filesystem::path& path) const {
  std::vector<std::size_t> reached;
  const PathEnd end = ResolvePath(path);
  if (end.error) return reached;
  const auto collect = [&](const auto& range) {
    for (auto it = range.first; it != range.second; ++it) reached.push_back(it->second);
  };
  if (end.exists) {
    if (const auto identity = IdentityOf(end.path)) collect(m_existing.equal_range(*identity));
  } else {
    collect(m_absent.equal_range(end.path));
  }
  std::sort(reached.begin(), reached.end());
  return reached;
}

bool SameFile(const std::filesystem::path& result, const std::filesystem::path& file) {
  FilesOfPaths files;
  files.Add(file, 0);
  return !files.Reached(result).empty();
}

}  // namespace zark
