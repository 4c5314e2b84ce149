#include "directory_list.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(10);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { setPath(item->data(0, kPathRole).toString()); });
}

bool DirectoryList::setPath(const QString& path, const QString& root) {
  const QFileInfo info(path);
  if (!info.isDir() || !info.isReadable()) return false;
  const QString absolute = QDir::cleanPath(info.absoluteFilePath());
  QString cleanRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
  const QString rootWithSlash = cleanRoot.endsWith('/') ? cleanRoot : cleanRoot + '/';
  if (absolute != cleanRoot && !absolute.startsWith(rootWithSlash)) cleanRoot = QDir::rootPath();

  const bool changedPath = absolute != m_path;
  m_path = absolute;
  m_root = cleanRoot;
  rebuild();
  if (changedPath) Q_EMIT changed();
  return true;
}

void DirectoryList::rebuild() {
  clear();
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);

  // The chain from the drive's root to the current directory, each inside the one before.
  QStringList chain;
  for (QString at = m_path;; at = QFileInfo(at).path()) {
    chain.prepend(at);
    if (at == m_root || QDir(at).isRoot()) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const QString& directory : chain) {
    const QString name =
        parent ? QFileInfo(directory).fileName() : QDir::toNativeSeparators(directory);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, name);
    item->setIcon(0, open);
    item->setData(0, kPathRole, directory);
    item->setExpanded(true);
    parent = item;
  }
  QTreeWidgetItem* current = parent;

  const QDir directory(m_path);
  const QStringList names = directory.entryList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    auto* item = new QTreeWidgetItem(current);
    item->setText(0, name);
    item->setIcon(0, closed);
    item->setData(0, kPathRole, directory.filePath(name));
  }
  current->setExpanded(true);
  setCurrentItem(current);
  scrollToItem(current);
}
