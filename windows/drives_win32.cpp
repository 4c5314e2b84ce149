// SPDX-License-Identifier: GPL-3.0-or-later
// The drives of Windows: its drive letters, each with its volume's name; C: is the fallback.

#include "drives.h"

#include <QDir>
#include <QStorageInfo>

QList<Drive> SystemDriveSource::drives() const {
  QList<Drive> drives;
  for (const QFileInfo& root : QDir::drives()) {
    const QString path = root.absoluteFilePath();
    drives.push_back({path, QStorageInfo(path).displayName()});
  }
  return drives;
}

Drive SystemDriveSource::fallback() const {
  return {"C:/", QStorageInfo("C:/").displayName()};
}
