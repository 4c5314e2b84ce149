#pragma once

#include <QListWidget>

#include <string>
#include <vector>

/// The file list: every file of a directory, hidden ones too, in name order, with extended
/// selection (Shift for a range, Ctrl for single entries).
class FileList : public QListWidget {
  Q_OBJECT
public:
  explicit FileList(QWidget* parent = nullptr);

  QString directory() const { return m_directory; }
  /// Lists the files of `directory` at once.
  void setDirectory(const QString& directory);
  /// Lists the directory again, keeping the selected names selected.
  void refresh();

  /// The names as the file system spells them, each with its selected flag, in list order.
  std::vector<std::pair<std::string, bool>> entries() const;

private:
  QString m_directory;
};
