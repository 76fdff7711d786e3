// The desktop program: the application with its title and icon, and the main window until it
// closes. `sorrelwright FOLDER` searches that folder at once.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "window/desktop_identity.h"
#include "window/main_window.h"
#include "window/prompts.h"

namespace {

constexpr int kUsageError = 2;

// The folder to search at once: empty when none was given. A path that names no folder, or
// more than one path, ends the program with a usage error before any window opens.
bool FolderArgument(const QApplication& application, QString& folder) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Put the tags and names of MP3 files in order."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("folder"),
                               QStringLiteral("Search this folder for MP3 files at once."),
                               QStringLiteral("[folder]"));
  parser.process(application);
  const QStringList paths = parser.positionalArguments();
  if (paths.size() > 1) {
    std::fprintf(stderr, "sorrelwright: one folder at a time, not %lld\n",
                 static_cast<long long>(paths.size()));
    return false;
  }
  if (paths.isEmpty()) return true;
  const QFileInfo info(paths.constFirst());
  if (!info.isDir()) {
    std::fprintf(stderr, "sorrelwright: not a folder: %s\n", qPrintable(paths.constFirst()));
    return false;
  }
  folder = QDir::cleanPath(info.absoluteFilePath());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The settings file: ~/.config/Sorrelwright/Sorrelwright.conf.
  QCoreApplication::setOrganizationName(QStringLiteral("Sorrelwright"));
  QCoreApplication::setApplicationName(QStringLiteral("Sorrelwright"));
  sorrelwright::SetDesktopIdentity();
  QString folder;
  if (!FolderArgument(application, folder)) return kUsageError;
  sorrelwright::TDialogPrompts prompts;
  // Closing the window stops a running search (FormClose) before the event loop returns.
  sorrelwright::TfrmMain window(prompts);
  window.show();
  if (!folder.isEmpty()) window.SearchFolder(folder);
  return QApplication::exec();
}
