// SPDX-License-Identifier: GPL-3.0-or-later
// The main and information windows, driven as a user drives them (headless).

#include "calculation_run.h"
#include "chart_view.h"
#include "directory_list.h"
#include "file_list.h"
#include "frame.h"
#include "info_window.h"
#include "main_window.h"
#include "native_path.h"
#include "station_text.h"
#include "station_window.h"
#include "svg_picture.h"
#include "twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using zark::testing::DatedLine;
using zark::testing::ExampleStation;
using zark::testing::StationHeader;

/// Five days over a new year, one of them absent: Q missing once, C zero once, C = 2·Q where
/// both are there.
std::string PicturedStation() {
  // Fields after the date are Q, C and a third value; -99 marks Q missing on 2000-12-31, C is 0 on
  // 2001-01-01, and 2001-01-03 has no line, which gives the gap the charts and warnings below
  // count on.
  return StationHeader() + DatedLine(2000, 12, 30, "1", "2", "1") +
         DatedLine(2000, 12, 31, "-99", "3", "-99") + DatedLine(2001, 1, 1, "4", "0", "1") +
         DatedLine(2001, 1, 2, "8", "16", "3") + DatedLine(2001, 1, 4, "2", "4", "1");
}

/// Drives for tests: the root of the system drive ("/" or "C:/"), and one that is never there.
class TestDrives : public DriveSource {
public:
  // Index 0 is the fallback root and index 1 a path that never exists, labelled "GONE", which
  // aFailingDriveFallsBackToTheSystemDrive picks to make the drive change fail.
  QList<Drive> drives() const override {
    return {fallback(), {QDir::rootPath() + "no-such-drive-of-zark", "GONE"}};
  }
  // An empty label for the fallback drive.
  Drive fallback() const override { return {QDir::rootPath(), QString()}; }
};

/// Answers every modal message box that opens while it lives, and keeps what each showed.
class MessageCatcher {
public:
  // busyCursor records whether an override cursor was set when the box came up, so tests can check
  // that no message is shown under the busy cursor.
  struct Message {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    bool busyCursor;
  };

  // Polling works because a modal box runs its own event loop, in which this timer still fires;
  // each box found is recorded and then closed by its Ok button.
  MessageCatcher() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      messages.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                          QApplication::overrideCursor() != nullptr});
      box->button(QMessageBox::Ok)->click();
    });
    // Every 5 ms, so a box is answered almost at once and the test goes on without anyone
    // clicking.
    m_timer.start(5);
  }

  std::vector<Message> messages;

private:
  // Declared after messages, so the timer is destroyed first and its slot can no longer push into
  // a destroyed vector.
  QTimer m_timer;
};

void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  // QVERIFY in a helper records the failure but returns only from WriteFile; the calling test
  // keeps running.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty array, so a comparison fails instead of the
  // test stopping.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes an empty file whose path the file system spells `path`, which need be no valid text.
void WriteNativeFile(const QByteArray& path) {
  // Going through std::filesystem lets the test make names whose bytes are no UTF-8, which QFile
  // cannot name.
  std::ofstream file(FileSystemPath(path), std::ios::binary);
  QVERIFY(file.good());
}

/// The bytes of the file whose path the file system spells `path`; empty when there is none.
QByteArray ReadNativeFile(const QByteArray& path) {
  std::ifstream file(FileSystemPath(path), std::ios::binary);
  std::ostringstream bytes;
  // When the file is missing the stream holds nothing and the result is empty.
  bytes << file.rdbuf();
  return QByteArray::fromStdString(bytes.str());
}

// The example summary row with its file name swapped in and the CRLF the summary file uses, so
// ExampleRow("a.txt") is the row a run over a.txt writes.
QByteArray ExampleRow(const char* fileName) {
  QByteArray row = zark::testing::kExampleRow;
  row.replace("test.txt", fileName);
  return row + "\r\n";
}

}  // namespace

// Each test slot runs between init and cleanup, in a fresh temporary directory that is also the
// process's current directory, since Main starts in the current directory.
class WindowsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The start directory is kept so cleanup can leave the temporary one before it is removed.
    m_start = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
  }
  void cleanup() {
    // Leaving the directory before removing it, since a directory that is a process's current one
    // may not be removable.
    QDir::setCurrent(m_start);
    // QDir cannot name entries whose names are no valid UTF-8, so they go first, by their bytes.
    std::error_code error;
    // Entries are removed through their bytes before QTemporaryDir removes the rest, so names that
    // QDir cannot spell do not stay behind.
    for (const auto& entry :
         std::filesystem::directory_iterator(FileSystemPath(NativePathOf(m_dir->path())), error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
    m_dir.reset();
  }

  // An empty directory stands for the temporary directory, whose path is known only once init has
  // run, after this table is read.
  void startsInTheCurrentDirectory_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("resultPath");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("a directory") << QString() << QString() << QStringList{"b.txt"};
    // Starting in the root only reads it: its files are whatever the engine lists there.
    QTest::newRow("the root") << QDir::rootPath()
                              << QDir::toNativeSeparators(QDir::rootPath() + "zark.sed")
                              << QStringList();
  }
  void startsInTheCurrentDirectory() {
    QFETCH(QString, directory);
    QFETCH(QString, resultPath);
    QFETCH(QStringList, listed);
    WriteFile(m_dir->path() + "/b.txt", "");
    if (directory.isEmpty()) {
      // The canonical path, so a temporary directory reached through a link still matches the path
      // the window shows.
      directory = QDir(m_dir->path()).canonicalPath();
      resultPath = QDir::toNativeSeparators(directory + "/zark.sed");
    } else {
      // For the root the expected list is whatever ListDirectoryFiles reads there, turned into
      // shown text the way the list shows names.
      for (const std::string& name :
           zark::ListDirectoryFiles(FileSystemPath(NativePathOf(directory)))) {
        listed << ShownText(name);
      }
    }
    QVERIFY(QDir::setCurrent(directory));
    Main window(std::make_unique<TestDrives>());
    QCOMPARE(result(window)->text(), resultPath);
    QCOMPARE(directories(window)->path(), directory);
    QCOMPARE(files(window)->directory(), directory);
    QStringList shown;
    for (int row = 0; row < files(window)->count(); ++row)
      shown << files(window)->item(row)->text();
    QCOMPARE(shown, listed);
    // No calculation has run yet, so the status line still shows its starting text.
    QCOMPARE(label(window, "lb_StatusShow")->text(), "0%");
  }

  void defaultResultPath_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("resultPath");
    // A trailing separator must not double: "/media/usb/" gives "/media/usb/zark.sed", not
    // "/media/usb//zark.sed".
    QTest::newRow("the root") << "/"
                              << "/zark.sed";
    QTest::newRow("a directory") << "/data/river"
                                 << "/data/river/zark.sed";
    QTest::newRow("ending in a separator") << "/media/usb/"
                                           << "/media/usb/zark.sed";
#ifdef Q_OS_WIN
    QTest::newRow("a drive's root") << "C:\\"
                                    << "C:\\zark.sed";
    QTest::newRow("a directory of a drive") << "C:\\data"
                                            << "C:\\data\\zark.sed";
#endif
  }
  void defaultResultPath() {
    QFETCH(QString, directory);
    QFETCH(QString, resultPath);
    // The expected path is turned into native separators here, so on Windows the root row expects
    // "\zark.sed".
    QCOMPARE(DefaultResultPath(directory), QDir::toNativeSeparators(resultPath));
  }

  void startsInTheNearestDirectoryThatCanBeListed_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("start");
    // removed is relative to the temporary directory, and start is where the window should begin;
    // "." means the temporary directory itself.
    QTest::newRow("removed") << "a/b" << false << "a";
    QTest::newRow("removed with its parent") << "a" << false << ".";
    QTest::newRow("unreadable") << QString() << true << "a";
  }
  void startsInTheNearestDirectoryThatCanBeListed() {
#ifdef Q_OS_WIN
    QSKIP(
        "Windows removes no directory that is a process's current one, and its permissions "
        "keep no owner from listing a directory");
#endif
    QFETCH(QString, removed);
    QFETCH(bool, unreadable);
    QFETCH(QString, start);
    const QString base = QDir(m_dir->path()).canonicalPath();
    QVERIFY(QDir(base).mkpath("a/b"));
    WriteFile(base + "/here.txt", "");
    WriteFile(base + "/a/here.txt", "");
    // The process stays in a/b while it is removed, so the current directory no longer exists when
    // Main starts.
    QVERIFY(QDir::setCurrent(base + "/a/b"));
    if (!removed.isEmpty()) QVERIFY(QDir(base + '/' + removed).removeRecursively());
    // The guard gives a/b its permissions back even when a later QVERIFY returns early, so cleanup
    // can remove it.
    const auto readable = qScopeGuard([&] {
      QFile::setPermissions(base + "/a/b", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (unreadable) {
      QVERIFY(QFile::setPermissions(base + "/a/b", {}));
      // A user who reads a directory without any permission (root) cannot show the fallback, so
      // the row is skipped.
      if (QDir(base + "/a/b").isReadable()) QSKIP("this user reads every directory (root)");
    }

    Main window(std::make_unique<TestDrives>());
    // cleanPath turns base + "/." into base, and base + "/a" stays as it is.
    const QString expected = QDir::cleanPath(base + '/' + start);
    QCOMPARE(directories(window)->path(), expected);
    QCOMPARE(files(window)->directory(), expected);
    // here.txt lies in both base and a, so one file is listed whichever of them the window starts
    // in.
    QCOMPARE(files(window)->count(), 1);
    QCOMPARE(files(window)->item(0)->text(), "here.txt");
    QCOMPARE(result(window)->text(), expected + "/zark.sed");
  }

  void listsSubdirectoriesInNameOrder() {
    // Names mix case, a leading underscore and dot, non-ASCII letters and digits, so the order is
    // checked against QDir's name sort rather than plain bytes.
    for (const char* name :
         {"B", "a", "_x", ".hidden", "\u00e9t\u00e9", "Z", "10", "9", "\u00c4b"}) {
      QVERIFY(QDir().mkdir(QString::fromUtf8(name)));
    }
    // Links to directories are listed too; on Windows QFile::link makes shortcut files instead.
    int links = 0;
#ifndef Q_OS_WIN
    QVERIFY(QFile::link("a", "link to a"));
    QVERIFY(QFile::link("nowhere", "broken link"));
    // Only the link to a counts: the broken link leads to no directory and is not listed.
    links = 1;
#endif
    WriteFile("file.txt", "");
    DirectoryList list;
    QVERIFY(list.setPath(m_dir->path()));
    QStringList shown;
    for (int child = 0; child < list.currentItem()->childCount(); ++child) {
      shown << list.currentItem()->child(child)->text(0);
    }
    // file.txt is no directory, so both lists leave it out.
    QCOMPARE(shown, QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name));
    QCOMPARE(shown.size(), 9 + links);
  }

  void entersAndRunsInADirectoryOfAnyName_data() {
    QTest::addColumn<QByteArray>("directoryName");
    QTest::addColumn<QByteArray>("stationName");
    QTest::addColumn<QByteArray>("resultName");
    QTest::newRow("outside ASCII, the default result path")
        << QByteArray("caf\xc3\xa9 \xe7\xab\x99") << QByteArray("\xe7\xab\x99\xe7\x82\xb9.txt")
        << QByteArray("zark.sed");
    QTest::newRow("outside ASCII, another name")
        << QByteArray("caf\xc3\xa9 \xe7\xab\x99") << QByteArray("estaci\xc3\xb3n.txt")
        << QByteArray("r\xc3\xa9sum\xc3\xa9.sed");
#ifndef Q_OS_WIN
    // Names on Windows are UTF-16 text; on Unix they are bytes.
    QTest::newRow("no text, the default result path")
        << QByteArray("caf\xe9") << QByteArray("st\xe9.txt") << QByteArray("zark.sed");
    QTest::newRow("no text, another name")
        << QByteArray("caf\xe9") << QByteArray("st\xe9.txt") << QByteArray("edited.sed");
#endif
  }
  void entersAndRunsInADirectoryOfAnyName() {
    QFETCH(QByteArray, directoryName);
    QFETCH(QByteArray, stationName);
    QFETCH(QByteArray, resultName);
    // Work in native bytes from here on, since a name that is no text cannot round-trip through
    // QString.
    const QByteArray base = NativePathOf(QDir(m_dir->path()).canonicalPath());
    const QByteArray odd = base + '/' + directoryName;
    QVERIFY(std::filesystem::create_directories(FileSystemPath(odd + "/inner")));
    {
      std::ofstream station(FileSystemPath(odd + '/' + stationName), std::ios::binary);
      station << ExampleStation();
    }
    Main window(std::make_unique<TestDrives>());
    DirectoryList* list = directories(window);
    // Searches the children of the current item, then those of each ancestor, so leaving inner
    // finds directoryName under the temporary directory two levels up; Return then enters the item
    // found.
    const auto enter = [list](const QString& name) {
      for (QTreeWidgetItem* item = list->currentItem(); item; item = item->parent()) {
        for (int child = 0; child < item->childCount(); ++child) {
          if (item->child(child)->text(0) != name) continue;
          list->setCurrentItem(item->child(child));
          QTest::keyClick(list, Qt::Key_Return);
          return;
        }
      }
      // QFAIL here returns only from the lambda; the failure is recorded all the same.
      QFAIL(qPrintable("no entry " + name));
    };

    // Into the directory, below it, and back up through the chain of its parents.
    enter(ShownPath(directoryName));
    QCOMPARE(list->nativePath(), odd);
    enter("inner");
    QCOMPARE(list->nativePath(), odd + "/inner");
    enter(ShownPath(directoryName));
    QCOMPARE(list->nativePath(), odd);
    QCOMPARE(files(window)->nativeDirectory(), odd);
    // Entering a directory sets the result path to its zark.sed, before the test replaces it with
    // resultName.
    QCOMPARE(result(window)->text(), QDir::toNativeSeparators(ShownPath(odd) + "/zark.sed"));
    result(window)->setText(QDir::toNativeSeparators(ShownPath(odd + '/' + resultName)));

    QCOMPARE(files(window)->count(), 1);
    QCOMPARE(files(window)->item(0)->text(), ShownPath(stationName));
    files(window)->item(0)->setSelected(true);
    MessageCatcher catcher;
    button(window, "ZARK_Calculate")->click();
    QVERIFY(catcher.messages.empty());
    QCOMPARE(label(window, "lb_StatusShow")->text(), "Calculation finished");
    // The summary is the header line and one row for the station, each ending in CRLF, written to
    // the file named by its bytes.
    QCOMPARE(ReadNativeFile(odd + '/' + resultName),
             QByteArray::fromStdString(zark::SummaryHeaderLine) + "\r\n" +
                 ExampleRow(stationName.constData()));
    // Nothing was written under the name as shown.
    QByteArrayList made;
    // The temporary directory must hold only the directory made by its bytes; a result written
    // under the shown name would add a second entry.
    for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(base))) {
      made << NativePathOf(entry.path().filename());
    }
    QCOMPARE(made, QByteArrayList{directoryName});
    // Entries pair each name's bytes with its selection, in byte order: the station stays selected
    // and the new result file is not.
    std::vector<std::pair<std::string, bool>> listed = {{stationName.toStdString(), true},
                                                        {resultName.toStdString(), false}};
    std::sort(listed.begin(), listed.end());
    QCOMPARE(files(window)->entries(), listed);
  }

  void aNewDirectoryReplacesTheEditedResultPath() {
    QVERIFY(QDir().mkdir("sub"));
    WriteFile("sub/x.txt", "");
    Main window(std::make_unique<TestDrives>());
    result(window)->setText("/somewhere/else.sed");
    // setPath to a new directory overrides the result path typed above with that directory's
    // zark.sed.
    QVERIFY(directories(window)->setPath(m_dir->path() + "/sub"));
    const QString sub = QDir(m_dir->path() + "/sub").canonicalPath();
    QCOMPARE(result(window)->text(), QDir::toNativeSeparators(sub + "/zark.sed"));
    QCOMPARE(files(window)->count(), 1);
    QCOMPARE(files(window)->item(0)->text(), "x.txt");
  }

  void aFailingDriveFallsBackToTheSystemDrive() {
    Main window(std::make_unique<TestDrives>());
    const QString start = directories(window)->path();
    auto* drives = window.findChild<QComboBox*>("dlb_Drive");
    MessageCatcher catcher;
    // Index 1 is the drive that never exists, so changing to it fails.
    drives->setCurrentIndex(1);
    QCOMPARE(catcher.messages.size(), 1u);
    const auto& message = catcher.messages[0];
    QCOMPARE(message.title, "User Error");
    // The text names C: on every platform, while the drive actually goes back to the fallback
    // root.
    QCOMPARE(message.text, "Choosen drive not available,\ndrive reset to C:");
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(drives->currentData().toString(), QDir::rootPath());
    // The listed directory stays where it was, and the result path follows it.
    QCOMPARE(directories(window)->path(), start);
    QCOMPARE(result(window)->text(), QDir::toNativeSeparators(start + "/zark.sed"));
  }

  // The drives of this machine (under Wine the prefix's drives), the process started on each
  // that can be entered: the drive list shows the drive that holds the directory listed.
  void theDriveListShowsTheDriveOfTheStartDirectory() {
    // The real drives of this machine, with no DriveSource given; the fallback must be one of
    // them.
    const QList<Drive> drives = SystemDriveSource().drives();
    QStringList paths;
    for (const Drive& drive : drives) paths << drive.path;
    QVERIFY2(paths.contains(SystemDriveSource().fallback().path), qPrintable(paths.join(' ')));
#ifdef Q_OS_WIN
    for (const Drive& drive : drives) {
      QVERIFY2(QRegularExpression("^[A-Z]:/$").match(drive.path).hasMatch(),
               qPrintable(drive.path));
      // Each label begins with the drive letter and a backslash, such as "C:\".
      QVERIFY(drive.label().startsWith(drive.path.left(2) + '\\'));
    }
#endif
    int entered = 0;
    for (const Drive& drive : drives) {
      // Drives that cannot be entered are skipped; at least one must be entered for the test to
      // mean anything.
      if (!QDir::setCurrent(drive.path)) continue;  // no medium, or no entry allowed
      ++entered;
      // Built with no DriveSource, so the window uses its own drives.
      Main window;
      const auto* list = window.findChild<QComboBox*>("dlb_Drive");
      QCOMPARE(list->currentData().toString(), drive.path);
      QCOMPARE(list->currentText(), drive.label());
      QCOMPARE(directories(window)->path(), QDir::currentPath());
    }
    QVERIFY(entered > 0);
  }

  void aStartDirectoryOnNoDriveOfTheListBringsItsDriveIn() {
    // A source whose only drive, its fallback, does not exist, while the process starts in the
    // temporary directory on the root drive.
    class OtherDrives : public DriveSource {
    public:
      QList<Drive> drives() const override { return {fallback()}; }
      Drive fallback() const override { return {QDir::rootPath() + "no-such-drive-of-zark", {}}; }
    };
    Main window(std::make_unique<OtherDrives>());
    const auto* list = window.findChild<QComboBox*>("dlb_Drive");
    // Two entries: the listed drive and the root drive, brought in because the start directory
    // lies on it.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentData().toString(), QDir::rootPath());
    QCOMPARE(directories(window)->path(), QDir(m_dir->path()).canonicalPath());
  }

  void calculatesTheSelectedFilesInListOrder() {
    // Written out of order; the list sorts them a, b, c, skipped, so rows 0 to 2 select a, b and
    // c.
    for (const char* name : {"c.txt", "a.txt", "b.txt", "skipped.txt"}) {
      WriteFile(name, ExampleStation());
    }
    Main window(std::make_unique<TestDrives>());
    FileList* list = files(window);
    QCOMPARE(list->count(), 4);
    for (int row = 0; row < 3; ++row) list->item(row)->setSelected(true);
    QStringList statuses;
    QList<bool> busy;
    connect(&window, &Main::statusShown, [&](const QString& text) {
      statuses << text;
      busy << (QApplication::overrideCursor() != nullptr);
    });
    MessageCatcher catcher;
    button(window, "ZARK_Calculate")->click();

    // One status per file in list order, then the end, with the busy cursor set for every one of
    // the four.
    QCOMPARE(statuses, QStringList({"Actual file: a.txt", "Actual file: b.txt",
                                    "Actual file: c.txt", "Calculation finished"}));
    QCOMPARE(busy, QList<bool>({true, true, true, true}));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(catcher.messages.empty());
    QCOMPARE(label(window, "lb_StatusShow")->text(), "Calculation finished");
    // The list shows the new result file and keeps the selection.
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(4)->text(), "zark.sed");
    QCOMPARE(list->selectedItems().size(), 3);
    QCOMPARE(ReadFile("zark.sed"), QByteArray::fromStdString(zark::SummaryHeaderLine) + "\r\n" +
                                       ExampleRow("a.txt") + ExampleRow("b.txt") +
                                       ExampleRow("c.txt"));
  }

  void aFailingRunShowsTheMessageOnce() {
    WriteFile("a.txt", ExampleStation());
    // b.txt sorts after a.txt, so a.txt is summed before b.txt fails.
    WriteFile("b.txt", "not a station file");
    Main window(std::make_unique<TestDrives>());
    for (int row = 0; row < 2; ++row) files(window)->item(row)->setSelected(true);
    MessageCatcher catcher;
    button(window, "ZARK_Calculate")->click();
    QCOMPARE(catcher.messages.size(), 1u);
    QCOMPARE(catcher.messages[0].title, "User Error");
    QCOMPARE(catcher.messages[0].text, "Wrong input files.\nCheck them again, please.");
    // The busy cursor is off while the message shows, and stays off after the run.
    QVERIFY(!catcher.messages[0].busyCursor);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // After the fixed message, the status line says which file failed and why.
    QCOMPARE(label(window, "lb_StatusShow")->text(),
             QDir::toNativeSeparators(QDir::currentPath() + "/b.txt") +
                 ":2: file ends before its nine header lines");
    // The row of a.txt, written before the failure, stays in the summary.
    QCOMPARE(ReadFile("zark.sed"),
             QByteArray::fromStdString(zark::SummaryHeaderLine) + "\r\n" + ExampleRow("a.txt"));
  }

  void aResultNameEndingInCsvWritesTheCsvSummary() {
    WriteFile("a.txt", ExampleStation());
    Main window(std::make_unique<TestDrives>());
    files(window)->item(0)->setSelected(true);
    // A result name ending in .csv selects the CSV summary in place of the usual one.
    result(window)->setText(QDir::currentPath() + "/stations.csv");
    MessageCatcher catcher;
    button(window, "ZARK_Calculate")->click();
    QVERIFY(catcher.messages.empty());
    QVERIFY(ReadFile("stations.csv").startsWith("name,station_id,area_km2,"));
    QVERIFY(ReadFile("stations.csv").contains("\nTEST RIVER,GAUGE7,"));
  }

  // Result paths that the system resolves to no file: the run fails, the station stays.
  void aResultPathThatLeadsNowhereLeavesTheStationFile_data() {
    QTest::addColumn<QString>("resultPath");
    QTest::newRow("a missing directory before ..") << "/x/../a.txt";
    QTest::newRow("a file taken for a directory") << "/a.txt/../a.txt";
    // res.sed is the link made in the test, to "nox/../a.txt"; nox does not exist, so the system
    // resolves the link to nothing.
    QTest::newRow("a link to nowhere") << "/res.sed";
  }
  void aResultPathThatLeadsNowhereLeavesTheStationFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows resolves '..' in the text of a path, and making a link takes a privilege");
#endif
    QFETCH(QString, resultPath);
    WriteFile("a.txt", ExampleStation());
    // Made for every row, so the listing at the end is the same whichever row runs.
    std::filesystem::create_symlink("nox/../a.txt", "res.sed");
    Main window(std::make_unique<TestDrives>());
    files(window)->item(0)->setSelected(true);
    result(window)->setText(QDir::currentPath() + resultPath);
    MessageCatcher catcher;
    button(window, "ZARK_Calculate")->click();
    // One message for the failed run.
    QCOMPARE(catcher.messages.size(), 1u);
    QCOMPARE(ReadFile("a.txt"), QByteArray::fromStdString(ExampleStation()));
    QVERIFY(QFileInfo("res.sed").isSymLink());
    // System includes the link in the listing; no summary or other file has been made.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::System), QStringList({"a.txt", "res.sed"}));
  }

  void refreshKeepsTheSelectedNames_data() {
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArrayList>("selected");
    QTest::addColumn<QByteArrayList>("added");
    QTest::newRow("one range") << QByteArrayList{"a", "b", "c", "d"} << QByteArrayList{"b", "c"}
                               << QByteArrayList{};
    QTest::newRow("scattered") << QByteArrayList{"a", "b", "c", "d", "e"}
                               << QByteArrayList{"a", "c", "e"} << QByteArrayList{};
    QTest::newRow("nothing") << QByteArrayList{"a", "b"} << QByteArrayList{} << QByteArrayList{"c"};
    QTest::newRow("everything") << QByteArrayList{"a", "b", "c"} << QByteArrayList{"a", "b", "c"}
                                << QByteArrayList{};
    // d is selected at row 2 before refresh and at row 3 after, with the new c between; the
    // selection must follow the name, not the row.
    QTest::newRow("a new file between selected ones")
        << QByteArrayList{"a", "b", "d", "e"} << QByteArrayList{"a", "b", "d"}
        << QByteArrayList{"c"};
    QTest::newRow("new files first, between and last")
        << QByteArrayList{"b", "d", "f"} << QByteArrayList{"b", "f"}
        << QByteArrayList{"a", "c", "e", "g"};
    QTest::newRow("names outside ASCII")
        << QByteArrayList{"caf\xc3\xa9", "\xe7\xab\x99\xe7\x82\xb9"}
        << QByteArrayList{"\xe7\xab\x99\xe7\x82\xb9"} << QByteArrayList{"d\xc3\xa9j\xc3\xa0"};
#ifndef Q_OS_WIN
    // Bytes that are no UTF-8 show alike; each name keeps its own selection. (Names on Windows
    // are UTF-16 text.)
    QTest::newRow("names that show alike")
        << QByteArrayList{"x\xe8", "x\xe9", "y"} << QByteArrayList{"x\xe9", "y"}
        << QByteArrayList{"x\xea"};
#endif
  }
  void refreshKeepsTheSelectedNames() {
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArrayList, selected);
    QFETCH(QByteArrayList, added);
    // Native bytes with a separator, so each name is joined as bytes.
    const QByteArray directory = NativePathOf(m_dir->path()) + '/';
    for (const QByteArray& name : names) WriteNativeFile(directory + name);
    FileList list;
    list.setDirectory(m_dir->path());
    QCOMPARE(list.count(), names.size());
    // Rows follow the order of entries, so a row's name is read from it to decide what to select.
    const auto before = list.entries();
    for (int row = 0; row < list.count(); ++row) {
      const std::string& name = before[static_cast<std::size_t>(row)].first;
      if (selected.contains(QByteArray::fromStdString(name))) list.item(row)->setSelected(true);
    }
    for (const QByteArray& name : added) WriteNativeFile(directory + name);

    // refresh rereads the directory and keeps the selection by each name's bytes.
    list.refresh();
    // Expected order is byte order over the old names and the new ones, with new names unselected.
    QByteArrayList all = names + added;
    std::sort(all.begin(), all.end());
    std::vector<std::pair<std::string, bool>> expected;
    for (const QByteArray& name : all) {
      expected.emplace_back(name.toStdString(), selected.contains(name));
    }
    QCOMPARE(list.entries(), expected);
    QCOMPARE(list.selectedItems().size(), selected.size());
    for (int row = 0; row < list.count(); ++row) {
      QCOMPARE(list.item(row)->isSelected(), expected[static_cast<std::size_t>(row)].second);
    }
  }

  void theInformationWindowOpensOnceAndClosesOnOk() {
    Main window(std::make_unique<TestDrives>());
    window.show();
    button(window, "bt_Info")->click();
    // QPointer becomes null when the window is deleted, which the end of the test checks.
    QPointer<Info> info = window.infoWindow();
    QVERIFY(info);
    button(window, "bt_Info")->click();
    // A second click brings back the same window instead of opening another.
    QCOMPARE(window.infoWindow(), info.data());
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "Info" && widget->isVisible()) ++open;
    }
    QCOMPARE(open, 1);
    QCOMPARE(info->windowTitle(), "ZARK Sediment-Database Reader");
    const QString text = info->findChild<QLabel*>("lb_Information")->text();
    QVERIFY(text.startsWith("ZARK Sediment-Database Reader 1.1   "));
    QVERIFY(text.contains("   Purpose is the analysis of data from the ZARK Sediment-Database "));

    // The main window still takes clicks while the information window is open.
    button(window, "ZARK_Calculate")->click();
    QCOMPARE(label(window, "lb_StatusShow")->text(), "Calculation finished");

    info->findChild<QPushButton*>("bt_Info")->click();
    // Closing deletes the window later, so deferred deletions are run before checking that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(info.isNull());
    QVERIFY(window.infoWindow() == nullptr);
  }

  void exitEndsTheProgram() {
    Main window(std::make_unique<TestDrives>());
    window.show();
    button(window, "bt_Info")->click();
    // The click runs only once the event loop below has started, so Exit is tested inside a
    // running application with Info still open.
    QTimer::singleShot(0, [&window] { button(window, "bt_Exit")->click(); });
    // A guard that ends with the test: a timer left running would end a later test's wait.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(5000);
    // Exit must end the loop with 0; the guard's 1 makes a missing exit fail instead of hang.
    QCOMPARE(QApplication::exec(), 0);
  }

  void layoutAndKeys() {
    Main window(std::make_unique<TestDrives>());
    QCOMPARE(window.windowTitle(), "ZARK Sediment-Database Reader");
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    // Sizes are given in twips and go through TwipsSize and TwipsRect, the conversions into
    // pixels.
    QCOMPARE(window.size(), TwipsSize(5880, 5472));
    QCOMPARE(button(window, "ZARK_Calculate")->geometry(), TwipsRect(4560, 3840, 1092, 372));
    QCOMPARE(window.findChild<QWidget*>("dlb_File")->geometry(), TwipsRect(2280, 360, 1695, 3144));
    QVERIFY(window.findChild<QLabel*>("Lb_ResultFile")->font().bold());
    QVERIFY(!window.findChild<QWidget*>("dlb_File")->font().bold());
    // The picture label holds a pixmap of 56 by 210 pixels.
    QCOMPARE(window.findChild<QLabel*>("Picture1")->pixmap().size(), QSize(56, 210));
    for (const char* name : {"ZARK_Calculate", "bt_Info", "bt_Exit"}) {
      QVERIFY(!button(window, name)->autoDefault());
      QVERIFY(!button(window, name)->isDefault());
    }

    // Tab order over the controls that take focus.
    QStringList chain;
    QWidget* at = window.findChild<QWidget*>("dlb_Drive");
    // Walks the whole focus chain from the drive list until it comes back to it, keeping named,
    // enabled widgets that take focus by Tab.
    do {
      if (!at->objectName().isEmpty() && at->focusPolicy() & Qt::TabFocus && at->isEnabled()) {
        chain << at->objectName();
      }
      at = at->nextInFocusChain();
    } while (at != window.findChild<QWidget*>("dlb_Drive"));
    QStringList named;
    for (const QString& name : chain) {
      // Only controls with an underscore in their name make the expected list.
      if (name.contains('_')) named << name;
    }
    QCOMPARE(named, QStringList({"dlb_Drive", "dlb_Directory", "dlb_File", "tb_ResultFile",
                                 "bt_Info", "bt_Exit", "ZARK_Calculate"}));

    // Focus starts on the drive list; Enter on a focused button does nothing.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget*>("dlb_Drive"));
    button(window, "ZARK_Calculate")->setFocus();
    // Neither key may do anything: Return starts no calculation, so the status stays at 0%, and
    // Escape does not close the window.
    QTest::keyClick(button(window, "ZARK_Calculate"), Qt::Key_Return);
    QTest::keyClick(button(window, "ZARK_Calculate"), Qt::Key_Escape);
    QCOMPARE(label(window, "lb_StatusShow")->text(), "0%");
    QVERIFY(window.isVisible());
  }

  void framesSetTheirCaptionIntoTheBorderLine_data() {
    QTest::addColumn<bool>("information");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption");
    QTest::newRow("File Manager") << false << "frm_FileInput"
                                  << "File Manager";
    QTest::newRow("Status") << false << "frm_Status"
                            << "Status";
    QTest::newRow("Information") << true << "frm_Information"
                                 << "Information";
  }
  void framesSetTheirCaptionIntoTheBorderLine() {
    QFETCH(bool, information);
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    Main window(std::make_unique<TestDrives>());
    Info info;
    // The information frame lives in its own Info window, made apart from the main window.
    Frame* box = (information ? static_cast<QWidget*>(&info) : &window)->findChild<Frame*>(frame);
    QVERIFY(box);
    QCOMPARE(box->title(), caption);
    QVERIFY(box->font().bold());
    const QRect captionRect = box->captionRect();
    // The caption straddles the border line: the line's row falls between the caption's top and
    // bottom.
    QVERIFY(box->borderTop() > captionRect.top() && box->borderTop() < captionRect.bottom());
    QVERIFY(box->rect().contains(captionRect));

    // Children sit inside the frame, below the border line (dark and light, two rows), clear of
    // the caption.
    const auto children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(!children.isEmpty());
    for (const QWidget* child : children) {
      QVERIFY2(child->geometry().top() > box->borderTop() + 1, qPrintable(child->objectName()));
      QVERIFY(!child->geometry().intersects(captionRect));
      QVERIFY(box->rect().contains(child->geometry()));
    }

    // As drawn: right of the caption the first row off the background is the line; the line is
    // open just left of the caption's text.
    const QImage image = box->grab().toImage();
    // A column near the right edge, right of the caption, where the border runs unbroken.
    const int x = box->width() - 4;
    int line = 0;
    while (line < image.height() && image.pixel(x, line) == image.pixel(x, 0)) ++line;
    QCOMPARE(line, box->borderTop());
    // At the caption's left edge the border row is background colour, so the line is open there.
    QCOMPARE(image.pixel(captionRect.left(), box->borderTop()), image.pixel(x, 0));
  }

  void aDoubleClickOrEnterOnAFileOpensItsStationWindow_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double click") << true;
    QTest::newRow("Enter") << false;
  }
  void aDoubleClickOrEnterOnAFileOpensItsStationWindow() {
    QFETCH(bool, doubleClick);
    WriteFile("a.txt", ExampleStation());
    WriteFile("s.txt", PicturedStation());
    Main window(std::make_unique<TestDrives>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FileList* list = files(window);
    QCOMPARE(list->item(1)->text(), "s.txt");
    const auto open = [&] {
      if (doubleClick) {
        // The centre of the s.txt row, row 1.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        // A double click comes after the press of its first click, as from a mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      } else {
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
      }
    };
    open();
    // Exactly one station window for s.txt.
    QCOMPARE(window.stationWindows().size(), 1);
    StationWindow* station = window.stationWindows()[0];
    QVERIFY(station->isVisible());
    QVERIFY(station->hasPictures());
    // The title joins the station's name and its ID with an en dash.
    QCOMPARE(station->windowTitle(), "TEST RIVER – GAUGE7");

    // The four charts with a point for each day (a line break where a day is absent), each
    // valid discharge, each day with Q and C above zero, and each year.
    struct Expected {
      const char* chart;
      std::vector<std::size_t> points;
    };
    // Hydrograph: 6 days from 2000-12-30 to 2001-01-04 in each of its two series. Flow duration: Q
    // of 1, 4, 8 and 2, the -99 day left out. Rating: 3 days with Q and C above zero, 2001-01-01
    // having C 0. Completeness: 2 years.
    const Expected expected[] = {
        {"chart_Hydrograph", {6, 6}},
        {"chart_FlowDuration", {4}},
        {"chart_Rating", {3, 2}},
        {"chart_Completeness", {2, 2, 2}},
        // Observed in both years; filled in both, neither complete.
        {"chart_AnnualLoad", {2, 0, 2}},
    };
    QCOMPARE(station->findChildren<ChartView*>().size(), 5);
    for (const Expected& e : expected) {
      const auto* view = station->findChild<ChartView*>(e.chart);
      QVERIFY2(view, e.chart);
      QVERIFY(view->isVisible());
      std::vector<std::size_t> points;
      for (const ChartSeries& series : view->chart().series) points.push_back(series.points.size());
      QCOMPARE(points, e.points);
    }
    // Every rating point has C exactly twice Q, so the fit gives factor 2.00 and exponent 1.00.
    QVERIFY(station->findChild<ChartView*>("chart_Rating")
                ->chart()
                .note.startsWith("C = 2.00 · Q^{1.00}"));
    // Beside them the station's row of the summary file.
    const auto* summary = station->findChild<QTableWidget*>("tbl_Summary");
    // The summary table has 59 rows; row 1 holds the ID, GAUGE7 from the station header.
    QCOMPARE(summary->rowCount(), 59);
    QCOMPARE(summary->item(1, 0)->text(), "ID");
    QCOMPARE(summary->item(1, 1)->text(), "GAUGE7");
    // And in tabs the station's statistics, and the checks' warnings with the completeness.
    const auto* statistics = station->findChild<QTableWidget*>("tbl_Statistics");
    QVERIFY(statistics);
    QCOMPARE(statistics->item(0, 0)->text(), "area_km2");
    // Row 1 of the statistics gives the first date, 2000-12-30.
    QCOMPARE(statistics->item(1, 1)->text(), "2000-12-30");
    const auto* warnings = station->findChild<QTableWidget*>("tbl_Warnings");
    QVERIFY(warnings);
    bool gap = false;
    // The date-gap warning is on 14, the line of the 2001-01-04 row: fifth data line after nine
    // header lines, right after the absent 2001-01-03.
    for (int row = 0; row < warnings->rowCount(); ++row) {
      gap = gap || (warnings->item(row, 0)->text() == "14" &&
                    warnings->item(row, 1)->text() == "date-gap");
    }
    QVERIFY(gap);
    // The six days run from 2000-12-30 to 2001-01-04 inclusive, the absent day counted.
    QVERIFY(station->findChild<QLabel*>("lb_Completeness")
                ->text()
                .startsWith("2000-12-30 to 2001-01-04, 6 days"));
    const auto* tabs = station->findChild<QTabWidget*>("tab_StationValues");
    // The warnings tab shows how many rows the warnings table has.
    QCOMPARE(tabs->tabText(2), QStringLiteral("Warnings (%1)").arg(warnings->rowCount()));
    QVERIFY(!station->grab().isNull());

    // Opening the file again brings its window to the front; the main window is as it was.
    open();
    QCOMPARE(window.stationWindows().size(), 1);
    QCOMPARE(label(window, "lb_StatusShow")->text(), "0%");
    QCOMPARE(list->selectedItems().size(), 1);
    station->close();
    // The closed window is deleted later, so pending deletions run before the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.stationWindows().size(), 0);
  }

  void opensTheFilesOfOtherFormatsToo() {
    WriteFile("two.rdb",
              "#    USGS 01 FIRST CREEK\n"
              "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_00060_00003_cd\n"
              "5s\t15s\t20d\t14n\t10s\n"
              "USGS\t01\t2001-01-01\t10\tP\nUSGS\t01\t2001-01-02\tIce\tA\n"
              "USGS\t02\t2001-01-01\t20\tA\n");
    // The file holds stations 01 and 02; the window shows the first, FIRST CREEK.
    StationWindow station(NativePathOf(QDir::currentPath()) + "/two.rdb", '.');
    QVERIFY(station.hasPictures());
    QCOMPARE(station.windowTitle(), "FIRST CREEK – 01");
    QVERIFY(station.findChild<QLabel*>("lb_StationDescription")
                ->text()
                .contains("the first of 2 stations in the file"));
    const auto* summary = station.findChild<QTableWidget*>("tbl_Summary");
    // Files other than station files get no summary row, only this one note.
    QCOMPARE(summary->rowCount(), 1);
    QCOMPARE(summary->item(0, 0)->text(), "The summary is made from station files only.");
    const auto* warnings = station.findChild<QTableWidget*>("tbl_Warnings");
    QCOMPARE(warnings->rowCount(), 2);
    QCOMPARE(warnings->item(0, 1)->text(), "qualifier");
    QCOMPARE(warnings->item(1, 1)->text(), "value-code");
    // Two days for station 01, one with a number for Q and one with Ice, so Q is there on 1 of 2
    // days, 50.0 %.
    QVERIFY(station.findChild<QLabel*>("lb_Completeness")
                ->text()
                .startsWith("2001-01-01 to 2001-01-02, 2 days: Q on 50.0 %"));
  }

  void aStationFileThatCannotBeReadShowsWhy_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("failure");
    QTest::newRow("broken line") << QByteArray::fromStdString(StationHeader() +
                                                              "1 2000 1 1 2 3 0 4\r\n")
                                 << "/b.txt:10: data line does not end with a space";
    QTest::newRow("too short") << QByteArray("x\r\n")
                               << "/b.txt: no station file, CSV, RDB or GRDC header";
  }
  void aStationFileThatCannotBeReadShowsWhy() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, failure);
    WriteFile("b.txt", bytes.toStdString());
    const QByteArray path = NativePathOf(QDir::currentPath()) + "/b.txt";
    StationWindow station(path, '.');
    // A file that cannot be read gives no charts, only a label saying why.
    QVERIFY(!station.hasPictures());
    QVERIFY(station.findChildren<ChartView*>().isEmpty());
    const QString text = station.findChild<QLabel*>("lb_Failure")->text();
    QVERIFY2(text.contains(QDir::currentPath() + failure), qPrintable(text));
    QVERIFY(station.windowTitle().startsWith("b.txt"));
    // Saving a picture from a failed window returns a reason and writes nothing.
    QVERIFY(!station.savePicture("p.png").isEmpty());
    QVERIFY(!QFile::exists("p.png"));
  }

  void savesThePictureOffTheWindowsThread() {
    WriteFile("s.txt", PicturedStation());
    auto station =
        std::make_unique<StationWindow>(QFile::encodeName(QDir::currentPath()) + "/s.txt", '.');
    auto* save = station->findChild<QPushButton*>("bt_SavePicture");
    QSignalSpy saved(station.get(), &StationWindow::pictureSaved);
    // The save runs off the window's thread, so the calls right after it see the window still
    // busy.
    station->startSavingPicture("p.png");
    // Meanwhile the window answers, and takes no second picture.
    QVERIFY(station->savingPicture());
    QVERIFY(!save->isEnabled());
    // Ignored while the first save runs: q.png is never written and only one signal comes.
    station->startSavingPicture("q.png");
    QVERIFY(saved.wait(10000));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0][0].toString(), "p.png");
    // The signal carries the path and an empty error text when saving succeeded.
    QCOMPARE(saved[0][1].toString(), QString());
    QVERIFY(save->isEnabled());
    QCOMPARE(QImage("p.png").size(), QSize(1600, 1200));
    QVERIFY(!QFile::exists("q.png"));
    // A window closed while it saves waits for the picture.
    station->startSavingPicture("r.png");
    // Destroying the window while it saves waits until r.png is written.
    station.reset();
    QCOMPARE(QImage("r.png").size(), QSize(1600, 1200));
  }

  void savesThePictureAsPngOrSvg() {
    WriteFile("s.txt", PicturedStation());
    StationWindow station(NativePathOf(QDir::currentPath()) + "/s.txt", '.');
    QCOMPARE(station.savePicture("s.png"), QString());
    QCOMPARE(QImage("s.png").size(), QSize(1600, 1200));
    // A whole path as the platform writes it, to a name outside ASCII.
    const QString named = QDir::toNativeSeparators(QDir::currentPath() + "/Bild \u00e4 \u7ad9.png");
    QCOMPARE(station.savePicture(named), QString());
    QCOMPARE(QImage(QDir::currentPath() + "/Bild \u00e4 \u7ad9.png").size(), QSize(1600, 1200));
    QStringList pictures = {"Bild \u00e4 \u7ad9.png", "s.png", "s.txt"};
    // Whether SVG can be written depends on the build; otherwise the save is refused with a
    // reason.
    if (CanWriteSvg()) {
      QCOMPARE(station.savePicture("s.svg"), QString());
      QVERIFY(ReadFile("s.svg").startsWith("<?xml"));
      QVERIFY(ReadFile("s.svg").contains("viewBox=\"0 0 1600 1200\""));
      pictures << "s.svg";
    } else {
      QCOMPARE(station.savePicture("s.svg"), "s.svg: this build writes no SVG, only PNG");
    }
    // Never over the station file itself.
    QVERIFY(station.savePicture("s.txt").endsWith(": is the station file itself"));
    // The station file is recognised also under another spelling of the same path.
    QVERIFY(station.savePicture("./s.txt").endsWith(": is the station file itself"));
#ifndef Q_OS_WIN
    // Nor through a spelling that leads nowhere, or a link whose target does. (Windows resolves
    // '..' in the text of a path, and making a link takes a privilege there.)
    std::filesystem::create_symlink("nox/../s.txt", "link.png");
    // Each name spells s.txt as text but resolves to nothing on the system: x does not exist,
    // s.txt is no directory, and the link points through nox.
    for (const QString name : {"x/../s.txt", "s.txt/../s.txt", "link.png"}) {
      const QString failure = station.savePicture(name);
      QVERIFY2(failure.startsWith(name + ": cannot create result file: "), qPrintable(failure));
    }
    QVERIFY(QFileInfo("link.png").isSymLink());
    pictures << "link.png";
#endif
    QCOMPARE(ReadFile("s.txt"), QByteArray::fromStdString(PicturedStation()));
    pictures.sort();
    // The final listing shows that no refused save made a file, and s.txt keeps its bytes.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::System, QDir::Name), pictures);
  }

  void commaLocaleWritesDecimalCommas() {
    // Runs only where the system locale writes a decimal comma; the summary then separates its
    // fields with semicolons.
    if (QLocale::system().decimalPoint() != ",") QSKIP("the regional settings use a point");
    WriteFile("a.txt", ExampleStation());
    Main window(std::make_unique<TestDrives>());
    files(window)->item(0)->setSelected(true);
    button(window, "ZARK_Calculate")->click();
    QVERIFY(ReadFile("zark.sed").contains(";258,98;45,000000;-100,000000;0,0;2000;"));
  }

private:
  // Helpers find the window's controls by object name; each gives null when no child has that
  // name.
  static QLineEdit* result(Main& window) {
    return window.findChild<QLineEdit*>("tb_ResultFile");
  }
  static DirectoryList* directories(Main& window) {
    return window.findChild<DirectoryList*>("dlb_Directory");
  }
  static FileList* files(Main& window) {
    return window.findChild<FileList*>("dlb_File");
  }
  static QLabel* label(Main& window, const char* name) {
    return window.findChild<QLabel*>(name);
  }
  static QPushButton* button(Main& window, const char* name) {
    return window.findChild<QPushButton*>(name);
  }

  // Held by a pointer so each init makes a fresh directory and cleanup removes it before the next
  // test.
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_start;
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
