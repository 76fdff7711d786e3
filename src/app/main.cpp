// The desktop program: the application with its title, and the main window until it closes.
#include <QApplication>

#include "window/main_window.h"
#include "window/prompts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Sorrelwright"));
  sorrelwright::TDialogPrompts prompts;
  // Closing the window stops a running search (FormClose) before the event loop returns.
  sorrelwright::TfrmMain window(prompts);
  window.show();
  return QApplication::exec();
}
