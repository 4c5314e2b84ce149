// SPDX-License-Identifier: GPL-3.0-or-later
// Paths on Unix: a path is the file system's bytes, passed to the system as they are. The
// window shows them decoded as the locale's encoding (UTF-8), through QFile.

#include "native_path.h"

#include <QFile>

#include <string>
#include <string_view>

std::filesystem::path FileSystemPath(const QByteArray& path) {
  return std::filesystem::path(path.toStdString());
}

QByteArray NativePathOf(const std::filesystem::path& path) {
  return QByteArray::fromStdString(path.generic_string());
}

QString ShownPath(const QByteArray& path) {
  return QFile::decodeName(path);
}

QByteArray NativePathOf(const QString& text) {
  return QFile::encodeName(text);
}

QByteArray WithNativeSeparators(const QByteArray& path) {
  return path;
}

bool IsInside(const QByteArray& path, const QByteArray& root) {
  const QByteArray below = root.endsWith('/') ? root : root + '/';
  return path == root || path.startsWith(below);
}

QByteArray CurrentNativeDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) return NativePathOf(current);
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
