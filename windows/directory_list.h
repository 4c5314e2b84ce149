#pragma once

#include <QTreeWidget>

/// The directory list: the chain of directories from the drive's root down to the current
/// directory, and the subdirectories of the current one. Activating an entry (double click or
/// Enter) makes it the current directory. Listing is synchronous: after setPath returns the
/// list shows the new directory.
class DirectoryList : public QTreeWidget {
  Q_OBJECT
public:
  explicit DirectoryList(QWidget* parent = nullptr);

  /// The current directory, as an absolute path with '/' separators.
  QString path() const { return m_path; }
  /// Makes `path` (under `root`, the drive) the current directory. False, and nothing changed,
  /// when it is no readable directory.
  bool setPath(const QString& path, const QString& root);
  bool setPath(const QString& path) { return setPath(path, m_root); }

Q_SIGNALS:
  /// The current directory changed, by the user or by the program.
  void changed();

private:
  void rebuild();

  QString m_path;
  QString m_root = "/";
};
