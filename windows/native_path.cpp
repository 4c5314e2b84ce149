// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as bytes, handled with std::filesystem, whose paths on Unix are the bytes the system
// calls take. QString paths go through QFile::encodeName and QFile::decodeName, which on Unix
// turn bytes that are no valid UTF-8 into U+FFFD: such a name would come back as other bytes.

#include "native_path.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::filesystem::path FsPath(const QByteArray& path) {
  return std::filesystem::path(path.toStdString());
}

QByteArray Bytes(const std::filesystem::path& path) {
  return QByteArray::fromStdString(path.generic_string());
}

}  // namespace

QByteArray AbsoluteNativePath(const QByteArray& path) {
  if (path.isEmpty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(FsPath(path), error);
  if (error) return {};
  QByteArray clean = Bytes(absolute.lexically_normal());
  while (clean.endsWith('/') && !IsNativeRoot(clean)) clean.chop(1);
  return clean;
}

bool IsNativeRoot(const QByteArray& path) {
  const std::filesystem::path at = FsPath(path);
  return at.has_root_directory() && at.relative_path().empty();
}

QByteArray NativeParent(const QByteArray& path) {
  if (IsNativeRoot(path)) return path;
  return Bytes(FsPath(path).parent_path());
}

QByteArray NativeChild(const QByteArray& directory, const QByteArray& name) {
  return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

bool CanListDirectory(const QByteArray& path) {
  std::error_code error;
  const std::filesystem::directory_iterator entries(FsPath(path), error);
  return !error;
}

QByteArrayList NativeSubdirectories(const QByteArray& directory) {
  struct Subdirectory {
    QString shown;
    QByteArray name;
  };
  std::vector<Subdirectory> found;
  std::error_code error;
  std::filesystem::directory_iterator entry(FsPath(directory), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code typeError;
    if (!entry->is_directory(typeError)) continue;
    const QByteArray name = Bytes(entry->path().filename());
    found.push_back({QFile::decodeName(name), name});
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

QByteArray CurrentNativeDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) return Bytes(current);
#ifdef Q_OS_LINUX
  // A removed directory has no path any more, but the kernel still tells the one it had,
  // followed by " (deleted)".
  const std::filesystem::path link = std::filesystem::read_symlink("/proc/self/cwd", error);
  if (!error) {
    std::string path = link.string();
    constexpr std::string_view kRemoved = " (deleted)";
    if (path.ends_with(kRemoved) && !std::filesystem::exists(path, error)) {
      path.resize(path.size() - kRemoved.size());
    }
    if (path.starts_with('/')) return QByteArray::fromStdString(path);
  }
#endif
  return {};
}

QByteArray StartDirectory() {
  for (QByteArray at = AbsoluteNativePath(CurrentNativeDirectory()); !at.isEmpty();
       at = NativeParent(at)) {
    if (CanListDirectory(at)) return at;
    if (IsNativeRoot(at)) break;
  }
  return AbsoluteNativePath(QFile::encodeName(QDir::homePath()));
}
