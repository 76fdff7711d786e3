// The window with a long list, offscreen: loading the saved list into it, the first paint of the
// list, the sort from its menu and the paint after it, and the memory the lines take. With
// --startup, only the time from the start of main to the end of the window's first paint.
//
// usage: QT_QPA_PLATFORM=offscreen window_bench [--lines N] [--startup]
// Prints one "name value" pair per line: seconds, bytes or counts.
#include <malloc.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_lines.h"
#include "library/list_line.h"
#include "window/file_list_model.h"
#include "window/main_window.h"
#include "window/prompts.h"

namespace {

using namespace sorrelwright;

// Says yes to every question, so the Start button takes the quick load.
class TYesPrompts : public TPrompts {
 public:
  bool Ask(QWidget*, const QString&) override { return true; }
  bool AskDefaultNo(QWidget*, const QString&) override { return true; }
  TUnsavedAnswer AskUnsaved(QWidget*, const QString&) override { return TUnsavedAnswer::Discard; }
  void ShowError(QWidget*, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
  }
  QString ChooseFolder(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};

// Counts the paint events a widget has received.
class TPaintCounter : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// Runs the event loop until the watched widget has been painted once more.
void WaitForPaint(TPaintCounter& counter) {
  const int seen = counter.Count;
  while (counter.Count == seen) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();  // the rest of the paint and the flush
}

// A field of /proc/self/status, in bytes.
long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field) + 1)) * 1024;
  }
  return -1;
}

void Print(const char* name, double value) {
  std::printf("%s %.6f\n", name, value);
}
void Print(const char* name, long long value) {
  std::printf("%s %lld\n", name, value);
}

int RunStartup(QElapsedTimer& sinceMain, int argc, char** argv) {
  QApplication application(argc, argv);
  TYesPrompts prompts;
  TfrmMain window(prompts);
  TPaintCounter painted;
  window.installEventFilter(&painted);
  window.show();
  WaitForPaint(painted);
  Print("startup_to_painted_s", sinceMain.nsecsElapsed() / 1e9);
  return 0;
}

int RunList(std::size_t count, int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) return 1;
  long long lineBytes = 0;
  {
    const std::vector<std::string> lines = bench::TLineMaker(7).Lines(count);
    lineBytes = static_cast<long long>(bench::TotalBytes(lines));
    if (SaveListFile(kListFileName, lines)) return 1;
  }
  malloc_trim(0);  // the idle window's memory should not count the generator's
  TYesPrompts prompts;
  TfrmMain window(prompts);
  TPaintCounter painted;
  window.installEventFilter(&painted);
  window.show();
  WaitForPaint(painted);
  window.removeEventFilter(&painted);
  window.findChild<QListView*>(QStringLiteral("lbFiles"))->viewport()->installEventFilter(&painted);
  const long long idle = StatusBytes("VmRSS:");

  QElapsedTimer timer;
  timer.start();
  // The saved list is there: Start takes the quick load.
  window.findChild<QPushButton*>(QStringLiteral("btnStart"))->click();
  const double load = timer.nsecsElapsed() / 1e9;
  WaitForPaint(painted);
  const double loadAndPaint = timer.nsecsElapsed() / 1e9;

  timer.restart();
  window.findChild<QAction*>(QStringLiteral("menuitemSort"))->trigger();
  const double sort = timer.nsecsElapsed() / 1e9;
  WaitForPaint(painted);
  const double sortAndPaint = timer.nsecsElapsed() / 1e9;

  const long long peak = StatusBytes("VmHWM:");
  Print("lines", static_cast<long long>(window.ListModel().Count()));
  Print("line_bytes", lineBytes);
  Print("load_s", load);
  Print("load_and_paint_s", loadAndPaint);
  Print("first_paint_s", loadAndPaint - load);
  Print("sort_s", sort);
  Print("sort_and_paint_s", sortAndPaint);
  Print("rss_idle_window_bytes", idle);
  Print("rss_after_bytes", StatusBytes("VmRSS:"));
  Print("peak_rss_bytes", peak);
  Print("peak_over_idle_bytes", peak - idle);
  return window.ListModel().Count() == static_cast<int>(count) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  std::size_t count = 200000;
  bool startup = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--startup") == 0) {
      startup = true;
    } else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      count = std::stoul(argv[++i]);
    }
  }
  return startup ? RunStartup(sinceMain, argc, argv) : RunList(count, argc, argv);
}
