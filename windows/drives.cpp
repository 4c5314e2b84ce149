// SPDX-License-Identifier: GPL-3.0-or-later
#include "drives.h"

#include <QDir>

QString Drive::label() const {
  // A name that is empty or merely repeats the path adds nothing, so only the path shows.
  if (name.isEmpty() || name == path) return QDir::toNativeSeparators(path);
  return QDir::toNativeSeparators(path) + "  [" + name + "]";
}
