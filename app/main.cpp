// zark: the desktop program. It opens the main window in the current directory.

#include "main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Main window;
  window.show();
  return application.exec();
}
