// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

/// A drive of the drive list: where it is mounted and what it is called.
struct Drive {
  QString path;  ///< "C:/" on Windows, a mount point such as "/" or "/media/usb" elsewhere
  QString name;

  /// The text the drive list shows.
  QString label() const;
};

/// Where the drive list gets its drives, so that tests can offer drives that fail.
class DriveSource {
public:
  virtual ~DriveSource() = default;
  /// The drives to offer, the fallback drive among them.
  virtual QList<Drive> drives() const = 0;
  /// The drive to return to when a chosen drive is not available: the system drive.
  virtual Drive fallback() const = 0;
};

/// The drives of this machine: the drive letters on Windows; elsewhere the root and the
/// mounted volumes that a user browses, without pseudo file systems.
class SystemDriveSource : public DriveSource {
public:
  QList<Drive> drives() const override;
  Drive fallback() const override;
};
