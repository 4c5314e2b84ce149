// SPDX-License-Identifier: GPL-3.0-or-later
// The drives of a Unix system: the root, then the mounted volumes that hold user files.

#include "drives.h"

#include <QStorageInfo>

#include <algorithm>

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
  drives.push_back(fallback());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || volume.isRoot()) continue;
    if (IsPseudoFileSystem(volume)) continue;
    drives.push_back({volume.rootPath(), volume.displayName()});
  }
  std::sort(drives.begin() + 1, drives.end(),
            [](const Drive& a, const Drive& b) { return a.path < b.path; });
  return drives;
}

Drive SystemDriveSource::fallback() const {
  return {"/", QString()};
}
