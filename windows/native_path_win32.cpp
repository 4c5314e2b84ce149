// SPDX-License-Identifier: GPL-3.0-or-later
// Paths on Windows: a path is UTF-16 and the window keeps its UTF-8, as the engine writes paths
// there (path_text.h). QFile's encoding would be the ANSI code page, which cannot hold every
// name. Drive letters and names compare without regard to case, as the file system does.

#include "native_path.h"

#include "system/path_text.h"

std::filesystem::path FileSystemPath(const QByteArray& path) {
  return zark::PathFromText(
      std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

QByteArray NativePathOf(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return QByteArray(reinterpret_cast<const char*>(text.data()),
                    static_cast<qsizetype>(text.size()));
}

QString ShownPath(const QByteArray& path) {
  return QString::fromUtf8(path);
}

QByteArray NativePathOf(const QString& text) {
  return text.toUtf8();
}

QByteArray WithNativeSeparators(const QByteArray& path) {
  QByteArray native = path;
  native.replace('/', '\\');
  return native;
}

bool IsInside(const QByteArray& path, const QByteArray& root) {
  const QString shownPath = ShownPath(path);
  const QString shownRoot = ShownPath(root);
  if (shownPath.compare(shownRoot, Qt::CaseInsensitive) == 0) return true;
  const QString below = shownRoot.endsWith('/') ? shownRoot : shownRoot + '/';
  return shownPath.startsWith(below, Qt::CaseInsensitive);
}

QByteArray CurrentNativeDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? QByteArray() : NativePathOf(current);
}
