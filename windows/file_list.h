// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QListWidget>

#include <string>
#include <vector>

/// The file list: every file of a directory, hidden ones too, in name order, with extended
/// selection (Shift for a range, Ctrl for single entries).
class FileList : public QListWidget {
  Q_OBJECT
public:
  explicit FileList(QWidget* parent = nullptr);

  /// The listed directory as the list shows it.
  QString directory() const;
  /// The listed directory as the file system spells it.
  QByteArray nativeDirectory() const { return m_directory; }
  /// Lists the files of `directory` at once.
  void setDirectory(const QString& directory);
  /// Lists the files of the directory that the file system spells `directory`, which may be
  /// no valid text in any encoding.
  void setNativeDirectory(const QByteArray& directory);
  /// Lists the directory again, keeping the selected names selected.
  void refresh();

  /// The names as the file system spells them, each with its selected flag, in list order.
  std::vector<std::pair<std::string, bool>> entries() const;

Q_SIGNALS:
  /// A file was opened, by a double click or by Enter on the current entry: its name as the
  /// file system spells it.
  void fileOpened(const QByteArray& name);

protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  class NameSizes;

  /// Shows `names`, in their order, in place of the list's entries.
  void fill(const std::vector<std::string>& names);

  QByteArray m_directory;
  NameSizes* m_sizes;
};
