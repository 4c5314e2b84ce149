// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_list.h"

#include "native_path.h"

#include <QHeaderView>
#include <QStyle>

namespace {

/// The path of an entry, as the file system spells it.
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
  // Activating an entry moves the list to the native path stored in that entry's data.
  connect(this, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { setNativePath(item->data(0, kPathRole).toByteArray()); });
}

QString DirectoryList::path() const {
  return ShownPath(m_path);
}

bool DirectoryList::setPath(const QString& path, const QString& root) {
  return setNativePath(NativePathOf(path), NativePathOf(root));
}

// Keeps the current root; setNativePath replaces it when the new path does not lie inside it.
bool DirectoryList::setPath(const QString& path) {
  return setNativePath(NativePathOf(path), m_root);
}

bool DirectoryList::setNativePath(const QByteArray& path, const QByteArray& root) {
  const QByteArray absolute = AbsoluteNativePath(path);
  // An empty path or a directory that cannot be listed leaves the list and its state as they were
  // and returns false.
  if (absolute.isEmpty() || !CanListDirectory(absolute)) return false;
  QByteArray cleanRoot = AbsoluteNativePath(root);
  // A root that is empty or does not contain the path falls back to the path's own file-system
  // root, so the walk in rebuild always stops.
  if (cleanRoot.isEmpty() || !IsInside(absolute, cleanRoot)) cleanRoot = NativeRootOf(absolute);

  // changed is emitted only when the directory differs; a new root alone rebuilds without the
  // signal.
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
  QByteArrayList chain;
  // Walks up from the current directory, prepending each step, until the root or a file-system
  // root is reached: path /a/b with root /a gives /a, /a/b.
  for (QByteArray at = m_path;; at = NativeParent(at)) {
    chain.prepend(at);
    if (at == m_root || IsNativeRoot(at)) break;
  }
  QTreeWidgetItem* parent = nullptr;
  for (const QByteArray& directory : chain) {
    // The top item shows the whole root path with native separators; deeper items show only their
    // last component.
    const QString name = parent ? ShownPath(directory.mid(directory.lastIndexOf('/') + 1))
                                : ShownPath(WithNativeSeparators(directory));
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, name);
    item->setIcon(0, open);
    item->setData(0, kPathRole, directory);
    item->setExpanded(true);
    parent = item;
  }
  QTreeWidgetItem* current = parent;

  // Only the current directory's subdirectories are listed, with closed icons, each storing its
  // full child path for activation.
  for (const QByteArray& name : NativeSubdirectories(m_path)) {
    auto* item = new QTreeWidgetItem(current);
    item->setText(0, ShownPath(name));
    item->setIcon(0, closed);
    item->setData(0, kPathRole, NativeChild(m_path, name));
  }
  current->setExpanded(true);
  setCurrentItem(current);
  scrollToItem(current);
}
