#include "file_list.h"

#include "calculation_run.h"

#include <QFile>
#include <QSet>

namespace {

constexpr int kNameRole = Qt::UserRole;

}  // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FileList::setDirectory(const QString& directory) {
  m_directory = directory;
  clear();
  std::vector<std::string> names;
  try {
    names = zark::ListDirectoryFiles(QFile::encodeName(directory).toStdString());
  } catch (const zark::EngineFailure&) {
    // An unreadable directory shows no files.
  }
  for (const std::string& name : names) {
    const QByteArray bytes = QByteArray::fromStdString(name);
    auto* item = new QListWidgetItem(QFile::decodeName(bytes), this);
    item->setData(kNameRole, bytes);
  }
}

void FileList::refresh() {
  QSet<QByteArray> selected;
  for (const QListWidgetItem* entry : selectedItems()) {
    selected.insert(entry->data(kNameRole).toByteArray());
  }
  setDirectory(m_directory);
  for (int row = 0; row < count(); ++row) {
    if (selected.contains(item(row)->data(kNameRole).toByteArray())) item(row)->setSelected(true);
  }
}

std::vector<std::pair<std::string, bool>> FileList::entries() const {
  std::vector<std::pair<std::string, bool>> result;
  result.reserve(static_cast<std::size_t>(count()));
  for (int row = 0; row < count(); ++row) {
    const QListWidgetItem* entry = item(row);
    result.emplace_back(entry->data(kNameRole).toByteArray().toStdString(), entry->isSelected());
  }
  return result;
}
