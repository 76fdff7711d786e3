// The list's commands: both filters, the sort, Skip, and the Delete key on the list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include "library/list_order.h"
#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Drives the list's filters, its sort, Skip and the Delete key through a real window and checks
// what remains: the lines, the selected row, the panel and the saved LIST.LIST. Each test puts
// small files on disk, shows them with ShowFiles or hands raw lines to ShowLines, gives one
// command and compares the outcome. Row order follows the order in which the paths are passed, so
// the expected lists are written as indexes into that order. The removal filter and the sort must
// leave LIST.LIST byte for byte as it was, while Skip must save the shortened list.
TTagFields Named(const std::string& artist, const std::string& comment = "") {
  return TTagFields{.Artist = artist, .Title = "T", .Comment = comment};
}

}  // namespace

class ListCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before every test function and cleanup after it, even after a failed one, so
  // no test sees the list or the selection of another.
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  // The marker must be the whole comment: "by Sorrelwright" in b.mp3 does not count. The last file
  // carried the marker but is deleted before the filter runs, so its tag cannot be read and its
  // entry stays. Of rows 0 to 4 that leaves 1, 3 and 4, with b.mp3 shown as "1 of 3".
  void removeFixedDropsMarkedFilesOnly() {
    const std::string a = H->Add("a.mp3", Named("A", "Sorrelwright"));
    const std::string b = H->Add("b.mp3", Named("B", "by Sorrelwright"));
    const std::string c = H->Add("c.mp3", Named("C", "Sorrelwright"));
    const std::string d = H->Add("d.mp3", Named("D"));
    const std::string gone = H->Add("e.mp3", Named("E", "Sorrelwright"));
    H->ShowFiles({a, b, c, d, gone});
    QVERIFY(std::remove(gone.c_str()) == 0);
    const std::vector<std::string> before = H->Lines();
    const std::string listBytes = ReadFileBytes(H->Work / "LIST.LIST");

    H->Choose(H->Window->RemoveFilesallreadyfixed1);
    const std::vector<std::string> expected = {before[1], before[3], before[4]};
    QCOMPARE(H->Lines(), expected);
    ExpectFirstShown(b, 3);
    QCOMPARE(ReadFileBytes(H->Work / "LIST.LIST"), listBytes);
  }

  // Here a missing file is dropped, the reverse of the filter for marked files: without a readable
  // trailer an entry does not qualify. Rows are b, a, c, d; b has no trailer and c is gone from
  // disk, so rows 1 and 3 remain.
  void keepVersion1DropsFilesWithoutATrailer() {
    const TTrailerFields v1 = TrailerOf("A", "T");
    const std::string with = H->Add("a.mp3", nullptr, &v1);
    const std::string without = H->Add("b.mp3", Named("B"));
    const std::string gone = H->Add("c.mp3", nullptr, &v1);
    const std::string also = H->Add("d.mp3", nullptr, &v1);
    H->ShowFiles({without, with, gone, also});
    QVERIFY(std::remove(gone.c_str()) == 0);
    const std::vector<std::string> before = H->Lines();

    H->Choose(H->Window->Keeponlyfilesthathasversion1ID3information1);
    const std::vector<std::string> expected = {before[1], before[3]};
    QCOMPARE(H->Lines(), expected);
    ExpectFirstShown(with, 2);
  }

  // Neither file has a trailer, so nothing qualifies. The window must go back to its start layout,
  // and the list must be enabled again although it is hidden, because the filter disables it while
  // it works.
  void filterThatDropsEverythingReturnsToTheStart() {
    H->ShowFiles({H->Add("a.mp3", Named("A")), H->Add("b.mp3", Named("B"))});
    H->Choose(H->Window->Keeponlyfilesthathasversion1ID3information1);
    QCOMPARE(H->Window->ListModel().Count(), 0);
    QVERIFY(H->Window->panInfo->isHidden());
    QVERIFY(H->Window->lbFiles->isHidden());
    QVERIFY(!H->Window->btnStart->isHidden());
    QCOMPARE(H->Window->height(), TfrmMain::kMenuBarHeight + 150);
    QVERIFY(H->Window->lbFiles->isEnabled());
  }

  // While a filter runs, the position line counts down from the end and its second number is
  // the count at that moment; pending events are handled at every 50th entry, with the list
  // disabled and the panel hidden.
  void filterCountsDownAndLetsEventsThrough() {
    const TTrailerFields v1 = TrailerOf("A", "T");
    std::vector<std::string> paths;
    // Indexes 0 to 54 get a trailer and 55 to 59 do not. The five to be dropped sit at the end,
    // where the filter begins, so they are gone before the first pause. Starting the numbers at
    // 100 keeps the names equally long.
    for (int i = 0; i < 60; ++i) {
      const std::string name = "f" + std::to_string(100 + i) + ".mp3";
      paths.push_back(i < 55 ? H->Add(name, nullptr, &v1) : H->Add(name, Named("N")));
    }
    H->ShowFiles(paths);
    TfrmMain& w = *H->Window;
    QStringList seen;
    QTimer watcher;
    // A timer with interval 0 fires whenever events are processed, so each string in seen records
    // a moment at which the filter let events through.
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, [&] {
      seen << QStringLiteral("%1 %2 %3")
                  .arg(w.lbCurrentFile->text())
                  .arg(w.lbFiles->isEnabled() ? "enabled" : "disabled")
                  .arg(w.panInfo->isHidden() ? "hidden" : "shown");
    });
    // The watch begins as the menu closes, just before its item acts.
    H->ShowWindow();
    // Passing the watcher as context ends this connection when the local timer is destroyed; the
    // menu belongs to the window and outlives it.
    connect(w.popMenuFileList, &QMenu::aboutToHide, &watcher, [&watcher] { watcher.start(); });
    H->Choose(w.Keeponlyfilesthathasversion1ID3information1);
    watcher.stop();
    // Working down from index 59, the filter pauses at indexes 50 and 0, shown as positions 51 and
    // 1. The second number is already 55, since 59 to 55 were dropped before index 50 was reached.
    QCOMPARE(seen, (QStringList{"51 of 55 disabled hidden", "1 of 55 disabled hidden"}));
    QCOMPARE(w.ListModel().Count(), 55);
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("1 of 55"));
  }

  void sortOrdersByArtistAlbumTrackTitle() {
    const std::string file = H->Add("a.mp3", Named("A"));
    // Builds a raw list line with its separator bytes. A hex escape swallows every hex digit that
    // follows it, so the fixed text after \x02 must not begin with 0-9 or a-f; "x" ends the
    // escape.
    const auto line = [&file](const char* artist, const char* album, const char* track) {
      return file + "\x01" + artist + "\x02x\x03" + album + "\x04\x05" + track;
    };
    const std::string beta = line("beta", "", "");
    const std::string alpha2 = line("Alpha", "S", "2");
    const std::string alpha10 = line("Alpha", "S", "10");
    const std::string alpha100 = line("Alpha", "S", "100");
    const std::string spaced = line(" zed", "", "");
    const std::string upper = line("Zed", "", "");
    H->ShowLines({beta, alpha10, upper, alpha100, alpha2, spaced});
    TfrmMain& w = *H->Window;
    const std::string shown = w.CurrentFile();
    const QString artist = Child<QLineEdit>(w.panTags, "edArtist_v2")->text();
    const std::string listBytes = ReadFileBytes(H->Work / "LIST.LIST");

    H->Choose(w.menuitemSort);
    // Comparison is by character code: the leading space comes first, and "Zed" precedes "beta"
    // because capitals sort before small letters. Tracks compare as numbers, giving 2, 10, 100,
    // where text order would give 10, 100, 2.
    const std::vector<std::string> expected = {spaced, alpha2, alpha10, alpha100, upper, beta};
    QCOMPARE(H->Lines(), expected);
    // The shown entry stays shown, selected at its new place.
    QCOMPARE(w.SelectedIndex(), 5);
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("6 of 6"));
    // All six lines name the same file, so this check cannot tell one entry from another; index 5
    // above is what shows that beta, first before the sort, was followed to the end.
    QCOMPARE(w.CurrentFile(), shown);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), artist);
    QVERIFY(!w.panInfo->isHidden());
    QCOMPARE(ReadFileBytes(H->Work / "LIST.LIST"), listBytes);
  }

  void sortOfAnEmptyList() {
    H->ShowLines({});
    H->Choose(H->Window->menuitemSort);
    QCOMPARE(H->Window->ListModel().Count(), 0);
  }

  void skipInTheMiddleShowsTheNext() {
    const std::vector<std::string> paths = ThreeFiles();
    TfrmMain& w = *H->Window;
    H->ClickShownRow(1);
    H->ClickSkip();
    // Removing row 1 moves the third file up into its place, so the selected index stays 1 while
    // the file shown changes.
    QCOMPARE(H->Lines(), (std::vector<std::string>{LineOf(paths[0]), LineOf(paths[2])}));
    std::vector<std::string> saved;
    // LoadListFile's result is false on success, hence the negation.
    QVERIFY(!LoadListFile(H->Work / "LIST.LIST", saved));
    QCOMPARE(saved, H->Lines());
    QCOMPARE(w.SelectedIndex(), 1);
    QCOMPARE(w.CurrentFile(), paths[2]);
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("2 of 2"));
    QVERIFY(platform::FileExists(paths[1]));
  }

  // No entry follows the last one, so the selection steps back from row 2 to row 1.
  void skipAtTheEndShowsTheNewLast() {
    const std::vector<std::string> paths = ThreeFiles();
    TfrmMain& w = *H->Window;
    H->ClickShownRow(2);
    H->ClickSkip();
    QCOMPARE(w.SelectedIndex(), 1);
    QCOMPARE(w.CurrentFile(), paths[1]);
  }

  void skipOfTheOnlyEntryReturnsToTheStart() {
    const std::string only = H->Add("a.mp3", Named("A"));
    H->ShowFiles({only});
    TfrmMain& w = *H->Window;
    H->ClickSkip();
    QCOMPARE(w.ListModel().Count(), 0);
    QVERIFY(w.CurrentFile().empty());
    QVERIFY(w.panInfo->isHidden());
    QVERIFY(!w.btnStart->isHidden());
    QVERIFY(w.btnStart->isEnabled());
    QCOMPARE(w.height(), TfrmMain::kMenuBarHeight + 150);
    // Skip takes the entry off the list only; the file stays on disk.
    QVERIFY(platform::FileExists(only));
  }

  // With no entry selected the panel is cleared and Skip is off; the Delete key does nothing.
  void skipWithNothingSelectedDoesNothing() {
    ThreeFiles();
    TfrmMain& w = *H->Window;
    H->ShowWindow();
    H->ClickRow(0, Qt::ControlModifier);  // takes the selection away
    QCOMPARE(w.SelectedIndex(), -1);
    QVERIFY(w.CurrentFile().empty());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSkip")->isEnabled());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("No entry selected: click one in the list"));
    H->ClickSkip();
    QTest::keyClick(w.lbFiles, Qt::Key_Delete);
    QCOMPARE(w.ListModel().Count(), 3);
    // Neither attempt drops an entry, but the position line changes from the first hint to this
    // one, so the user gets an answer.
    QCOMPARE(w.lbCurrentFile->text(),
             QStringLiteral("Nothing to skip: click an entry in the list"));
  }

  void skipOfAMissingEntryClearsTheShownFile() {
    const std::vector<std::string> paths = ThreeFiles();
    TfrmMain& w = *H->Window;
    QVERIFY(std::remove(paths[1].c_str()) == 0);
    QVERIFY(std::remove(paths[2].c_str()) == 0);
    H->ClickShownRow(1);
    H->ClickSkip();
    // The entry after it has no file either: nothing new is shown, and no file is current.
    QCOMPARE(w.SelectedIndex(), 1);
    // The path must be empty, not left over from an earlier entry, or a later command could act on
    // a file that is not the selected one.
    QVERIFY(w.CurrentFile().empty());
  }

  void deleteKeyOnTheListSkips() {
    const std::vector<std::string> paths = ThreeFiles();
    TfrmMain& w = *H->Window;
    w.show();
    // Keyboard focus only takes effect in an active window, so the test waits for that before it
    // moves the focus.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lbFiles->setFocus();
    QTest::keyClick(w.lbFiles, Qt::Key_Delete);
    QCOMPARE(w.ListModel().Count(), 2);
    QCOMPARE(w.CurrentFile(), paths[1]);
    // Shift+Delete counts as Delete here and drops one more entry.
    QTest::keyClick(w.lbFiles, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(w.ListModel().Count(), 1);
    // Elsewhere Delete is the edit box's own.
    Child<QLineEdit>(w.panTags, "edArtist_v2")->setFocus();
    QTest::keyClick(Child<QLineEdit>(w.panTags, "edArtist_v2"), Qt::Key_Delete);
    QCOMPARE(w.ListModel().Count(), 1);
  }

 private:
  // Returns the paths in list order, so paths[i] belongs to row i until the first command changes
  // the list.
  std::vector<std::string> ThreeFiles() {
    std::vector<std::string> paths = {H->Add("a.mp3", Named("A")), H->Add("b.mp3", Named("B")),
                                      H->Add("c.mp3", Named("C"))};
    H->ShowFiles(paths);
    return paths;
  }

  // Checks the state a filter leaves when something remains: row 0 selected and loaded, the panel
  // back and the list enabled. A failed QCOMPARE returns from this helper only, so the caller's
  // later checks still run.
  void ExpectFirstShown(const std::string& path, int count) {
    TfrmMain& w = *H->Window;
    QCOMPARE(w.SelectedIndex(), 0);
    QCOMPARE(w.CurrentFile(), path);
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("1 of %1").arg(count));
    QVERIFY(!w.panInfo->isHidden());
    QVERIFY(w.lbFiles->isEnabled());
  }

  std::unique_ptr<TWindowHarness> H;
};

// The class is defined in this .cpp file, so the moc file included below must supply its
// meta-object, through which Qt Test finds the slots.
QTEST_MAIN(ListCommandsTest)
#include "list_commands_test.moc"
