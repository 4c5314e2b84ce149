// SPDX-License-Identifier: GPL-3.0-or-later
// zark-screenshots: pictures of the windows as a user sees them, for the README and for
// checking the layout. Run it under Xvfb (tools/screenshot) in the directory to show.
//
//   zark-screenshots OUTPUT_DIRECTORY [STATION_FILE]
//
// Writes main-window.png (two files selected), info-window.png and message-box.png; with a
// station file also station-window.png, that file's station window.

#include "info_window.h"
#include "main_window.h"
#include "station_window.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: zark-screenshots OUTPUT_DIRECTORY [STATION_FILE]\n");
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));

  Main window;
  window.show();
  auto* files = window.findChild<QListWidget*>("dlb_File");
  for (int row = 0; row < files->count() && row < 2; ++row) files->item(row)->setSelected(true);
  Settle();
  window.grab().save(output.filePath("main-window.png"));

  if (argc == 3) {
    StationWindow station(QByteArray(argv[2]), '.');
    station.show();
    Settle();
    station.grab().save(output.filePath("station-window.png"));
  }

  window.findChild<QPushButton*>("bt_Info")->click();
  Settle();
  window.infoWindow()->grab().save(output.filePath("info-window.png"));

  QTimer::singleShot(300, [&output] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      box->grab().save(output.filePath("message-box.png"));
      box->close();
    }
  });
  window.ShowFailure("Wrong input files.\n\rCheck them again, please.", "User Error");
  return 0;
}
