// SPDX-License-Identifier: GPL-3.0-or-later
// The file list holds one item per file. An item shows the name decoded for display; a name
// whose bytes do not come back from that text (bytes that are no valid UTF-8, say) also keeps
// its bytes in the item, so that the run opens the file the directory holds.
//
// A directory can hold a hundred thousand files and a run can leave tens of thousands selected,
// so the entries go into the list in one insertion and a selection comes back in one step, as
// ranges of neighbouring rows: the cost grows with the number of files, not with its square.

#include "file_list.h"

#include "calculation_run.h"
#include "native_path.h"

#include <QEvent>
#include <QHash>
#include <QItemSelection>
#include <QKeyEvent>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

namespace {

constexpr int kNameRole = Qt::UserRole;

/// The name of a file as the file system spells it.
QByteArray NameOf(const QListWidgetItem* item) {
  const QVariant bytes = item->data(kNameRole);
  return bytes.isValid() ? bytes.toByteArray() : NativePathOf(item->text());
}

/// The bytes of `name`, without a copy: valid while `name` lives.
QByteArray Bytes(const std::string& name) {
  return QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()));
}

/// The files of `directory`, none when it cannot be listed.
std::vector<std::string> ListFiles(const QByteArray& directory) {
  try {
    return zark::ListDirectoryFiles(FileSystemPath(directory));
  } catch (const zark::EngineFailure&) {
    return {};  // an unreadable directory shows no files
  }
}

}  // namespace

/// The list's item delegate: the standard one, remembering the size of each name it has
/// measured. Laying out the list measures the text of every name, most of the time of listing a
/// large directory, and a refresh lists nearly the same names again.
class FileList::NameSizes : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (option.font != m_font) {
      m_sizes.clear();
      m_font = option.font;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto known = m_sizes.constFind(text);
    if (known != m_sizes.cend()) return *known;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(text, size);
    return size;
  }

  void forget() { m_sizes.clear(); }
  void reserve(qsizetype size) { m_sizes.reserve(size); }

private:
  mutable QHash<QString, QSize> m_sizes;
  mutable QFont m_font;
};

FileList::FileList(QWidget* parent) : QListWidget(parent), m_sizes(new NameSizes(this)) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setItemDelegate(m_sizes);
  connect(this, &QListWidget::itemDoubleClicked,
          [this](QListWidgetItem* item) { Q_EMIT fileOpened(NameOf(item)); });
}

void FileList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier && currentItem()) {
    Q_EMIT fileOpened(NameOf(currentItem()));
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FileList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::StyleChange) m_sizes->forget();
  QListWidget::changeEvent(event);
}

QString FileList::directory() const {
  return ShownPath(m_directory);
}

void FileList::setDirectory(const QString& directory) {
  setNativeDirectory(NativePathOf(directory));
}

void FileList::setNativeDirectory(const QByteArray& directory) {
  m_directory = directory;
  m_sizes->forget();  // the names of another directory are measured as they are laid out
  fill(ListFiles(m_directory));
}

void FileList::fill(const std::vector<std::string>& names) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) texts.push_back(ShownPath(Bytes(name)));
  clear();
  m_sizes->reserve(texts.size());
  addItems(texts);
  for (std::size_t row = 0; row < names.size(); ++row) {
    const QString& text = texts[static_cast<qsizetype>(row)];
    if (NativePathOf(text) != Bytes(names[row])) {
      item(static_cast<int>(row))->setData(kNameRole, QByteArray::fromStdString(names[row]));
    }
  }
}

void FileList::refresh() {
  QSet<QByteArray> selected;
  for (const QListWidgetItem* entry : selectedItems()) selected.insert(NameOf(entry));

  const std::vector<std::string> names = ListFiles(m_directory);
  fill(names);

  // The selected rows as ranges of neighbouring rows, selected at once.
  QItemSelection selection;
  for (std::size_t row = 0; row < names.size();) {
    if (!selected.contains(Bytes(names[row]))) {
      ++row;
      continue;
    }
    const int first = static_cast<int>(row);
    while (row < names.size() && selected.contains(Bytes(names[row]))) ++row;
    selection.select(model()->index(first, 0), model()->index(static_cast<int>(row) - 1, 0));
  }
  if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
}

std::vector<std::pair<std::string, bool>> FileList::entries() const {
  std::vector<char> selectedRows(static_cast<std::size_t>(count()), false);
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      selectedRows[static_cast<std::size_t>(row)] = true;
    }
  }
  std::vector<std::pair<std::string, bool>> result;
  result.reserve(selectedRows.size());
  for (int row = 0; row < count(); ++row) {
    result.emplace_back(NameOf(item(row)).toStdString(),
                        selectedRows[static_cast<std::size_t>(row)] != 0);
  }
  return result;
}
