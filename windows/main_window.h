// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculation_run.h"
#include "drives.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class DirectoryList;
class FileList;
class Frame;
class Info;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StationWindow;

/// The default result path of a directory: "zark.sed" in it.
QString DefaultResultPath(const QString& directory);

/// The main window: drive, directory and file lists, the result path, the Calculate, Info and
/// Exit commands and the status line. It is the status sink of the runs it starts.
class Main : public QWidget, public zark::StatusSink {
  Q_OBJECT
public:
  /// `drives` defaults to the drives of this machine.
  explicit Main(std::unique_ptr<DriveSource> drives = nullptr, QWidget* parent = nullptr);
  ~Main() override;

  void SetBusy(bool busy) override;
  void SetStatus(const std::string& text) override;
  void ShowFailure(const std::string& text, const std::string& title) override;

  /// The information window while it is open.
  Info* infoWindow() const;
  /// The station windows that are open, in the order they were opened.
  QList<StationWindow*> stationWindows() const;

Q_SIGNALS:
  /// Every status text as it is set.
  void statusShown(const QString& text);

private:
  void Form_Load();
  void dlb_Directory_Change();
  void dlb_Drive_Change(int index);
  void ZARK_Calculate_Click();
  void bt_Info_Click();
  void bt_Exit_Click();
  void dlb_File_Open(const QByteArray& name);

  /// Shows a modal "User Error"-style message with an OK button only and no icon.
  void ShowMessage(const QString& text, const QString& title);
  /// The drive of the list that holds `directory`, a path as the file system spells it; empty
  /// when none does.
  QString DriveOf(const QByteArray& directory) const;
  /// The result path as the file system spells it.
  QByteArray ResultPath() const;

  std::unique_ptr<DriveSource> m_drives;
  QList<Drive> m_driveList;
  QMap<QString, QByteArray> m_driveDirectories;  ///< the current directory of each drive
  bool m_busy = false;
  bool m_resettingDrive = false;
  QPointer<Info> m_info;
  QList<QPointer<StationWindow>> m_stations;

  QLabel* Lb_ResultFile;
  QLineEdit* tb_ResultFile;
  Frame* frm_FileInput;
  QComboBox* dlb_Drive;
  DirectoryList* dlb_Directory;
  FileList* dlb_File;
  QLabel* Picture1;
  QPushButton* ZARK_Calculate;
  QPushButton* bt_Info;
  QPushButton* bt_Exit;
  Frame* frm_Status;
  QLabel* lb_StatusShow;
  QLabel* Lb_Copyright;
};
