// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QTreeWidget>

/// The directory list: the chain of directories from the drive's root down to the current
/// directory, and the subdirectories of the current one. Activating an entry (double click or
/// Enter) makes it the current directory. Listing is synchronous: after setPath returns the
/// list shows the new directory.
class DirectoryList : public QTreeWidget {
  Q_OBJECT
public:
  explicit DirectoryList(QWidget* parent = nullptr);

  /// The current directory, as an absolute path with '/' separators, as the list shows it.
  QString path() const;
  /// The current directory as the file system spells it (see native_path.h).
  QByteArray nativePath() const { return m_path; }
  /// Makes `path` (under `root`, the drive) the current directory. False, and nothing changed,
  /// when it is no directory that can be listed.
  bool setPath(const QString& path, const QString& root);
  bool setPath(const QString& path);
  /// setPath for a path as the file system spells it, which need be no valid text.
  bool setNativePath(const QByteArray& path, const QByteArray& root);
  bool setNativePath(const QByteArray& path) { return setNativePath(path, m_root); }

Q_SIGNALS:
  /// The current directory changed, by the user or by the program.
  void changed();

private:
  void rebuild();

  QByteArray m_path;
  QByteArray m_root = "/";
};
