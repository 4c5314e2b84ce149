// SPDX-License-Identifier: GPL-3.0-or-later
#include "drives.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

QString Drive::label() const {
  if (name.isEmpty() || name == path) return QDir::toNativeSeparators(path);
  return QDir::toNativeSeparators(path) + "  [" + name + "]";
}

namespace {

/// File systems that hold no user files, and the places where such systems are mounted.
bool IsPseudoFileSystem(const QStorageInfo& volume) {
  static const QList<QByteArray> kTypes = {
      "proc",       "sysfs",   "devtmpfs", "devpts",  "cgroup",      "cgroup2",
      "securityfs", "pstore",  "debugfs",  "tracefs", "mqueue",      "hugetlbfs",
      "configfs",   "fusectl", "bpf",      "autofs",  "binfmt_misc", "efivarfs",
      "rpc_pipefs", "nsfs",    "ramfs",    "squashfs"};
  if (kTypes.contains(volume.fileSystemType())) return true;
  const QString root = volume.rootPath();
  for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
    if (root == system || root.startsWith(QString(system) + '/')) return true;
  }
  return false;
}

}  // namespace

QList<Drive> SystemDriveSource::drives() const {
  QList<Drive> drives;
#ifdef Q_OS_WIN
  for (const QFileInfo& root : QDir::drives()) {
    const QString path = root.absoluteFilePath();
    drives.push_back({path, QStorageInfo(path).displayName()});
  }
#else
  drives.push_back(fallback());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || volume.isRoot()) continue;
    if (IsPseudoFileSystem(volume)) continue;
    drives.push_back({volume.rootPath(), volume.displayName()});
  }
  std::sort(drives.begin() + 1, drives.end(),
            [](const Drive& a, const Drive& b) { return a.path < b.path; });
#endif
  return drives;
}

Drive SystemDriveSource::fallback() const {
#ifdef Q_OS_WIN
  return {"C:/", QStorageInfo("C:/").displayName()};
#else
  return {"/", QString()};
#endif
}
