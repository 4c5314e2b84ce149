// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include "banner.h"
#include "directory_list.h"
#include "file_list.h"
#include "frame.h"
#include "info_window.h"
#include "native_path.h"
#include "station_window.h"
#include "system/regional_settings.h"
#include "twips.h"
#include "window_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

namespace {

// Both default flags are off, so no command button becomes one that Enter presses on its own.
QPushButton* CommandButton(const char* name, const QString& caption, QRect geometry,
                           QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFont(BoldFont());
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(geometry);
  return button;
}

// Top-left alignment starts the text at the geometry's corner instead of centring it vertically.
QLabel* Label(const char* name, const QString& caption, QRect geometry, const QFont& font,
              QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setFont(font);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

// A directory that already ends in a separator gets no second one: "C:/" gives "C:\zark.sed", and
// "C:/data" gives "C:\data\zark.sed".
QString DefaultResultPath(const QString& directory) {
  const QString native = QDir::toNativeSeparators(directory);
  return native.endsWith(QDir::separator()) ? native + "zark.sed"
                                            : native + QDir::separator() + "zark.sed";
}

// A null `drives` gets the machine's drives. m_drives is set here, before the body asks it for
// drives. CustomizeWindowHint with only these hints leaves the window without minimise and
// maximise buttons.
Main::Main(std::unique_ptr<DriveSource> drives, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_drives(drives ? std::move(drives) : std::make_unique<SystemDriveSource>()) {
  setObjectName("Main");
  setWindowTitle("ZARK Sediment-Database Reader");
  setFont(RegularFont());
  resize(TwipsSize(5880, 5472));
  move(Twips(5256), Twips(3636));

  Lb_ResultFile =
      Label("Lb_ResultFile", "Result:", TwipsRect(240, 120, 852, 252), BoldFont(), this);
  tb_ResultFile = new QLineEdit(this);
  tb_ResultFile->setObjectName("tb_ResultFile");
  tb_ResultFile->setFont(RegularFont());
  tb_ResultFile->setGeometry(TwipsRect(960, 120, 3372, 288));

  frm_FileInput = new Frame("File Manager", this);
  frm_FileInput->setObjectName("frm_FileInput");
  frm_FileInput->setFont(BoldFont());
  frm_FileInput->setGeometry(TwipsRect(120, 600, 4212, 3855));

  dlb_Drive = new QComboBox(frm_FileInput);
  dlb_Drive->setObjectName("dlb_Drive");
  dlb_Drive->setFont(RegularFont());
  dlb_Drive->setGeometry(TwipsRect(240, 360, 1932, 288));

  dlb_Directory = new DirectoryList(frm_FileInput);
  dlb_Directory->setObjectName("dlb_Directory");
  dlb_Directory->setFont(RegularFont());
  dlb_Directory->setGeometry(TwipsRect(240, 840, 1935, 2790));

  dlb_File = new FileList(frm_FileInput);
  dlb_File->setObjectName("dlb_File");
  dlb_File->setFont(RegularFont());
  dlb_File->setGeometry(TwipsRect(2280, 360, 1695, 3144));

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setGeometry(TwipsRect(4680, 120, 975, 3255));
  Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Picture1->setPixmap(QPixmap::fromImage(DrawBanner()));

  ZARK_Calculate =
      CommandButton("ZARK_Calculate", "Calculate", TwipsRect(4560, 3840, 1092, 372), this);
  bt_Info = CommandButton("bt_Info", "Info", TwipsRect(4560, 4320, 1092, 372), this);
  bt_Exit = CommandButton("bt_Exit", "Exit", TwipsRect(4560, 4800, 1092, 372), this);

  frm_Status = new Frame("Status", this);
  frm_Status->setObjectName("frm_Status");
  frm_Status->setFont(BoldFont());
  frm_Status->setGeometry(TwipsRect(120, 4560, 4212, 612));
  lb_StatusShow =
      Label("lb_StatusShow", "0%", TwipsRect(120, 240, 3012, 252), RegularFont(), frm_Status);

  Lb_Copyright =
      Label("Lb_Copyright", ZARK_CREDIT, TwipsRect(3240, 5280, 2655, 255), RegularFont(), this);

  // Tab order; labels, frames and the picture take no focus.
  setTabOrder(dlb_Drive, dlb_Directory);
  setTabOrder(dlb_Directory, dlb_File);
  setTabOrder(dlb_File, tb_ResultFile);
  setTabOrder(tb_ResultFile, bt_Info);
  setTabOrder(bt_Info, bt_Exit);
  setTabOrder(bt_Exit, ZARK_Calculate);

  // Drives, then the process's current directory on its drive, or the nearest directory above
  // it that can be listed. The drive list shows the drive of that directory: one that no drive
  // of the list holds (a network share, say) brings its own root into the list.
  m_driveList = m_drives->drives();
  const QByteArray start = StartDirectory();
  QString startDrive = DriveOf(start);
  // No drive of the list holds the start directory, so its root joins the list as an unnamed
  // drive, and its label shows the path alone.
  if (startDrive.isEmpty()) {
    startDrive = ShownPath(NativeRootOf(start));
    m_driveList.push_back({startDrive, QString()});
  }
  for (const Drive& drive : m_driveList) dlb_Drive->addItem(drive.label(), drive.path);
  // The start directory is remembered for its drive, so switching away and back returns to it.
  m_driveDirectories[startDrive] = start;
  // findData finds startDrive, since it is either in the list or was just added. This runs before
  // the connections below, so it starts no drive change.
  dlb_Drive->setCurrentIndex(dlb_Drive->findData(startDrive));
  dlb_Directory->setNativePath(start, NativePathOf(startDrive));

  // The handlers are connected only after the initial state is set, so building that state
  // triggers none of them; Form_Load below does their work once.
  connect(dlb_Drive, &QComboBox::currentIndexChanged, this, &Main::dlb_Drive_Change);
  connect(dlb_Directory, &DirectoryList::changed, this, &Main::dlb_Directory_Change);
  connect(ZARK_Calculate, &QPushButton::clicked, this, &Main::ZARK_Calculate_Click);
  connect(bt_Info, &QPushButton::clicked, this, &Main::bt_Info_Click);
  connect(bt_Exit, &QPushButton::clicked, this, &Main::bt_Exit_Click);
  connect(dlb_File, &FileList::fileOpened, this, &Main::dlb_File_Open);

  dlb_Drive->setFocus();
  Form_Load();
}

// The Info and station windows have no parent, so Qt would not delete them with this window. Ones
// already closed and deleted are null and skipped. A run that left the busy cursor on has it
// removed here.
Main::~Main() {
  if (m_info) delete m_info;
  for (const QPointer<StationWindow>& station : m_stations) {
    if (station) delete station;
  }
  if (m_busy) QApplication::restoreOverrideCursor();
}

// Among the drives for which IsInside holds, the longest mount point wins. With "/" (1 byte) and
// "/media/usb" (10 bytes), a directory under /media/usb goes to /media/usb. bestSize starts at -1,
// so even an empty path can win.
QString Main::DriveOf(const QByteArray& directory) const {
  // The drive whose mount point is the longest leading part of the path.
  QString best;
  qsizetype bestSize = -1;
  for (const Drive& drive : m_driveList) {
    const QByteArray path = NativePathOf(drive.path);
    if (IsInside(directory, path) && path.size() > bestSize) {
      best = drive.path;
      bestSize = path.size();
    }
  }
  return best;
}

// Lists the current directory and resets the result path to its default there. A result path the
// user typed is replaced on every directory change.
void Main::Form_Load() {
  dlb_File->setNativeDirectory(dlb_Directory->nativePath());
  tb_ResultFile->setText(DefaultResultPath(dlb_File->directory()));
}

void Main::dlb_Directory_Change() {
  // The directory is stored under the drive the combo box shows now. That is why dlb_Drive_Change
  // moves the combo box before it sets the directory.
  m_driveDirectories[dlb_Drive->currentData().toString()] = dlb_Directory->nativePath();
  Form_Load();
}

// First the directory remembered for the drive (its root when none is), then the root itself. Each
// success emits changed, which records the directory and relists the files.
void Main::dlb_Drive_Change(int index) {
  const QString drive = dlb_Drive->itemData(index).toString();
  const QByteArray root = NativePathOf(drive);
  const QByteArray directory = m_driveDirectories.value(drive, root);
  if (dlb_Directory->setNativePath(directory, root) ||
      (directory != root && dlb_Directory->setNativePath(root, root))) {
    return;
  }
  if (m_resettingDrive) return;  // the fallback drive failed as well: nothing to return to

  m_resettingDrive = true;
  const QString fallback = m_drives->fallback().path;
  const QByteArray fallbackRoot = NativePathOf(fallback);
  // This emits currentIndexChanged and re-enters this method at once. There the fallback drive is
  // tried, and m_resettingDrive stops a failing fallback from resetting again. Moving the combo
  // box first files the directory under the fallback drive.
  dlb_Drive->setCurrentIndex(dlb_Drive->findData(fallback));
  dlb_Directory->setNativePath(m_driveDirectories.value(fallback, fallbackRoot), fallbackRoot);
  m_resettingDrive = false;
  ShowMessage("Choosen drive not available,\n\rdrive reset to C:", "User Error");
}

void Main::ZARK_Calculate_Click() {
  std::vector<zark::FileEntry> entries;
  // Every listed file is passed in list order, each with its selected flag, not only the selected
  // ones.
  for (auto& [name, selected] : dlb_File->entries()) entries.push_back({name, selected});
  zark::RunCalculation(ResultPath().toStdString(),
                       WithNativeSeparators(dlb_File->nativeDirectory()).toStdString(), entries,
                       *this, zark::RegionalDecimalSeparator());
  // A result file written into the listed directory shows up at once.
  dlb_File->refresh();
}

// For example, with the listed directory shown as "/home/x" and the text "/home/x/out.sed", the
// part after "/home/x/" is appended to the directory's own bytes. A text that is just the
// directory fails the size test and is converted whole.
QByteArray Main::ResultPath() const {
  // A path in the listed directory names the directory by its bytes: a name that is no valid
  // text shows with replacement characters, which would name another directory.
  const QString text = tb_ResultFile->text();
  QString shown = QDir::toNativeSeparators(dlb_File->directory());
  if (!shown.endsWith(QDir::separator())) shown += QDir::separator();
  if (text.size() > shown.size() && text.startsWith(shown)) {
    QByteArray directory = dlb_File->nativeDirectory();
    if (!directory.endsWith('/')) directory += '/';
    return WithNativeSeparators(directory) + NativePathOf(text.mid(shown.size()));
  }
  return NativePathOf(text);
}

void Main::bt_Info_Click() {
  // One Info window at most. Once it closes and deletes itself, the pointer is null and a new one
  // is built. raise and activateWindow bring an open one to the front.
  if (!m_info) m_info = new Info();
  m_info->show();
  m_info->raise();
  m_info->activateWindow();
}

// Closes the other windows before leaving the event loop; the Info window deletes itself as it
// closes.
void Main::bt_Exit_Click() {
  if (m_info) m_info->close();
  for (const QPointer<StationWindow>& station : m_stations) {
    if (station) station->close();
  }
  QApplication::exit(0);
}

// Only a change of state touches the override cursor, so repeated calls push it at most once, and
// the destructor pops it if it is still on.
void Main::SetBusy(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void Main::SetStatus(const std::string& text) {
  const QString shown = ShownText(text);
  lb_StatusShow->setText(shown);
  // repaint paints at once, where update would wait for the event loop, so the status shows even
  // while the caller keeps the loop from running.
  lb_StatusShow->repaint();
  Q_EMIT statusShown(shown);
}

// Failures of a run show in the same plain OK box as user errors.
void Main::ShowFailure(const std::string& text, const std::string& title) {
  ShowMessage(ShownText(text), ShownText(title));
}

void Main::ShowMessage(const QString& text, const QString& title) {
  // The two lines of a message are separated by LF and CR; the box breaks at the LF and shows
  // no character for the CR.
  QString lines = text;
  lines.remove('\r');
  QMessageBox box(QMessageBox::NoIcon, title, lines, QMessageBox::Ok, this);
  box.setObjectName("UserErrorBox");
  // Plain text shows characters such as '<' literally instead of reading them as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

Info* Main::infoWindow() const {
  return m_info;
}

void Main::dlb_File_Open(const QByteArray& name) {
  // One window a file: opening a file again brings its window to the front.
  const QByteArray path = NativeChild(dlb_File->nativeDirectory(), name);
  // Windows that were closed and deleted leave null pointers. Dropping them first lets the loop
  // below dereference each entry without a check.
  m_stations.removeAll(nullptr);
  StationWindow* window = nullptr;
  for (const QPointer<StationWindow>& open : m_stations) {
    if (open->path() == path) window = open;
  }
  if (!window) {
    // The window has no parent; the destructor deletes it if it is still open then.
    window = new StationWindow(path, zark::RegionalDecimalSeparator());
    m_stations.push_back(window);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

// Skips windows already deleted; the rest keep the order in which dlb_File_Open added them.
QList<StationWindow*> Main::stationWindows() const {
  QList<StationWindow*> open;
  for (const QPointer<StationWindow>& station : m_stations) {
    if (station) open.push_back(station);
  }
  return open;
}
