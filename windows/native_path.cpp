// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as bytes, handled with std::filesystem. How bytes become a std::filesystem::path and
// text for the window differs per system: native_path_posix.cpp and native_path_win32.cpp.

#include "native_path.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <vector>

QString ShownText(const std::string& text) {
  return ShownPath(QByteArray::fromStdString(text));
}

QByteArray NativeRootOf(const QByteArray& path) {
  return NativePathOf(FileSystemPath(path).root_path());
}

QByteArray AbsoluteNativePath(const QByteArray& path) {
  if (path.isEmpty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), error);
  if (error) return {};
  QByteArray clean = NativePathOf(absolute.lexically_normal());
  while (clean.endsWith('/') && !IsNativeRoot(clean)) clean.chop(1);
  return clean;
}

bool IsNativeRoot(const QByteArray& path) {
  const std::filesystem::path at = FileSystemPath(path);
  return at.has_root_directory() && at.relative_path().empty();
}

QByteArray NativeParent(const QByteArray& path) {
  if (IsNativeRoot(path)) return path;
  return NativePathOf(FileSystemPath(path).parent_path());
}

QByteArray NativeChild(const QByteArray& directory, const QByteArray& name) {
  return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

bool CanListDirectory(const QByteArray& path) {
  std::error_code error;
  const std::filesystem::directory_iterator entries(FileSystemPath(path), error);
  // The root of an empty drive has no entry at all on Windows, not even "." and "..": the
  // search for its first entry finds none, which the standard library takes for a missing path.
  if (error == std::errc::no_such_file_or_directory) {
    std::error_code typeError;
    return std::filesystem::is_directory(FileSystemPath(path), typeError);
  }
  return !error;
}

QByteArrayList NativeSubdirectories(const QByteArray& directory) {
  struct Subdirectory {
    QString shown;
    QByteArray name;
  };
  std::vector<Subdirectory> found;
  std::error_code error;
  std::filesystem::directory_iterator entry(FileSystemPath(directory), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code typeError;
    if (!entry->is_directory(typeError)) continue;
    const QByteArray name = NativePathOf(entry->path().filename());
    found.push_back({ShownPath(name), name});
  }
  // In the order of the shown names, compared code unit by code unit as QDir::Name sorts;
  // names that show alike in the order of their bytes.
  std::sort(found.begin(), found.end(), [](const Subdirectory& a, const Subdirectory& b) {
    return a.shown != b.shown ? a.shown < b.shown : a.name < b.name;
  });
  QByteArrayList names;
  names.reserve(static_cast<qsizetype>(found.size()));
  for (const Subdirectory& subdirectory : found) names.push_back(subdirectory.name);
  return names;
}

QByteArray StartDirectory() {
  for (QByteArray at = AbsoluteNativePath(CurrentNativeDirectory()); !at.isEmpty();
       at = NativeParent(at)) {
    if (CanListDirectory(at)) return at;
    if (IsNativeRoot(at)) break;
  }
  return AbsoluteNativePath(NativePathOf(QDir::homePath()));
}
