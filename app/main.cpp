// SPDX-License-Identifier: GPL-3.0-or-later
// zark: the desktop program. It opens the main window in the current directory.

#include "main_window.h"
#include "memory_reuse.h"
#include "result_file.h"
#include "system/standard_streams.h"

#include <QApplication>

int main(int argc, char** argv) {
  // A closed standard stream must not lend its number to a result file, and an ending signal
  // takes a half-written result's temporary file with it.
  zark::ProtectStandardStreams();
  zark::RemoveTemporaryResultOnSignals();
  zark::KeepFreedMemoryForReuse();
  QApplication application(argc, argv);
  Main window;
  window.show();
  return application.exec();
}
