// What a save would drop, shown before it happens; cover art kept when ticked; the latest save
// and move undone from the window, after a confirmation that names the files.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "library/journal.h"
#include "library/mover.h"
#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;
using TKind = TScriptedPrompts::TKind;

namespace {

// 5000 bytes, which the window shows as "5 KB". A search for the whole run in a saved file finds
// it only if the picture data survived unbroken.
const std::string kCover = std::string(5000, 'c');

// A file whose tag holds a front cover and lyrics besides its title.
std::string CoverFile(const std::string& title) {
  // The frame bodies contain zero bytes, so their lengths are given explicitly: 1 + 9 + 1 + 1 + 1
  // = 13 for the picture header and 1 + 3 + 1 + 5 = 10 for the lyrics. Type 3 in the picture
  // header means front cover. The trailer adds the ID3v1 tag that the panel also lists as dropped.
  return Tag(3, Frame23("TIT2", Latin1Text(title)) + Frame23("TPE1", Latin1Text("Band")) +
                    Frame23("APIC", std::string("\0image/png\0\x03\0", 13) + kCover) +
                    Frame23("USLT", std::string("\0eng\0la la", 10))) +
         Audio(400) + Trailer(TrailerOf("Band", title));
}

}  // namespace

// Drives saves and undos through the window and checks the files, the saved list and the prompts
// after each step. Answers are queued in the harness before the key press or click that raises the
// question, and the text asked is read back afterwards. The saves are made in the window, while
// the move is made through the library and reaches the window by way of the user's journal.
class UndoWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void thePanelSaysWhatASaveDropsAndKeepsTheCoverWhenTicked() {
    const std::string first = H->Files / "a.mp3";
    const std::string second = H->Files / "b.mp3";
    WriteFileBytes(first, CoverFile("One"));
    WriteFileBytes(second, CoverFile("Two"));
    H->ShowFiles({first, second});
    H->ShowWindow();
    TfrmMain& w = *H->Window;
    // Selects the second entry, so the label has to describe the file that was clicked and not the
    // first in the list.
    H->ClickRow(1);
    QCOMPARE(w.CurrentFile(), second);
    QCOMPARE(Child<QLabel>(w.panSave, "lbSaveDrops")->text(),
             QStringLiteral("Save drops: cover art (5 KB), lyrics, ID3v1 tag"));
    QVERIFY(Child<QLabel>(w.panSave, "lbSaveDrops")
                ->toolTip()
                .contains(QStringLiteral("APIC: front cover, image/png")));
    QVERIFY(!Child<QCheckBox>(w.panSave, "cbKeepPictures")->isChecked());
    ClickCheckBox(Child<QCheckBox>(w.panSave, "cbKeepPictures"));
    QVERIFY(Child<QCheckBox>(w.panSave, "cbKeepPictures")->isChecked());
    QCOMPARE(Child<QLabel>(w.panSave, "lbSaveDrops")->text(),
             QStringLiteral("Save drops: lyrics, ID3v1 tag"));
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    // The new name follows the naming pattern; the file has no track number, which gives 00.
    const std::string saved = ReadFileBytes(H->Files / "Band - 00 - Two.mp3");
    QVERIFY(saved.find(kCover) != std::string::npos);
    QVERIFY(saved.find("la la") == std::string::npos);
  }

  // After an undo the saved list is the list as it stands, with the file put back, written anew.
  // From the start state the saved list is shown with the file put back, and written so.
  void anUndoWritesTheListAsItStands() {
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"});
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    const std::string c = H->Add("c.mp3", TTagFields{.Artist = "C", .Title = "Three"});
    H->ShowFiles({a, b, c});
    H->ShowWindow();
    TfrmMain& w = *H->Window;
    H->ClickSave();
    QVERIFY(!platform::FileExists(a));
    const std::vector<std::string> stale = {LineOf(c)};
    // The list functions return a value that is false on success, hence the negation. The one line
    // written here differs from the three the window will hold, so a list left unwritten by the
    // undo would show.
    QVERIFY(!SaveListFile(kListFileName, stale));  // another program's, or an older one
    QTest::keyClick(w.lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(platform::FileExists(a));
    std::vector<std::string> listed;
    QVERIFY(!LoadListFile(kListFileName, listed));
    QCOMPARE(listed, H->Lines());
    QCOMPARE(listed.size(), std::size_t{3});
    QCOMPARE(w.CurrentFile(), a);  // the file put back is shown

    // Saving the last entry empties the list, which brings back the start state and removes the
    // list file. The save of b is then the latest, and the one the next undo takes back.
    for (int i = 0; i < 3; ++i) H->ClickSave();  // a, c, b
    QVERIFY(!w.btnStart->isHidden());
    QVERIFY(!platform::FileExists(kListFileName));
    QVERIFY(!SaveListFile(kListFileName, stale));
    H->Prompts.Answers.push_back(true);
    QTest::keyClick(w.btnStart, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(H->Prompts.Asked.back().Text.startsWith("Undo save of 'B - 00 - Two.mp3'?"));
    QVERIFY(platform::FileExists(b));
    QVERIFY(w.btnStart->isHidden());
    QCOMPARE(w.CurrentFile(), b);
    // Cleared so that the comparison rests on this load alone.
    listed.clear();
    QVERIFY(!LoadListFile(kListFileName, listed));
    QCOMPARE(listed, H->Lines());
    // One line from the saved list and one for the file put back. The line for c stays although
    // its file was renamed by the save.
    QCOMPARE(listed.size(), std::size_t{2});
    QCOMPARE(listed.front(), stale.front());  // the saved list keeps what it held
  }

  void ctrlZUndoesTheLastSaveAfterAskingWithItsFiles() {
    const std::string path = H->Files / "a.mp3";
    const std::string original = CoverFile("One");
    WriteFileBytes(path, original);
    // The second file keeps the list from running empty after the save, so the window stays on the
    // list and lbFiles can take the key press.
    H->ShowFiles({path, H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"})});
    H->ShowWindow();
    TfrmMain& w = *H->Window;
    H->ClickRow(0);
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    const std::string renamed = H->Files / "Band - 00 - One.mp3";
    QVERIFY(platform::FileExists(renamed));

    H->Prompts.Answers.push_back(false);  // No: nothing happens
    QTest::keyClick(w.lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(platform::FileExists(renamed));
    QVERIFY(H->Prompts.Asked.back().Text.contains(QString::fromStdString(path)));

    H->Prompts.Answers.push_back(true);
    QTest::keyClick(w.lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!platform::FileExists(renamed));
    // Equal bytes mean that the cover, the lyrics and the ID3v1 tag dropped by the save are back
    // as well, not just the name.
    QCOMPARE(ReadFileBytes(path), original);
  }

  void theStartStateOffersToUndoTheLastMove() {
    const std::string path = H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Tide"});
    const std::string original = ReadFileBytes(path);
    TTempFolder root;
    // A minimum of one file lets this single track qualify for a folder of its own.
    TMovePlan plan =
        PlanMoves({{.FileName = path,
                    .Artist = "Kestrel",
                    .Title = "Tide",
                    .Album = "",
                    .Genre = "",
                    .Track = ""}},
                  {.Root = root.Path(), .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
    // Recording the move here is what gives the window something to undo, since it took no part in
    // the move itself.
    const TJournal journal = TJournal::ForUser();
    QCOMPARE(PerformMoves(plan, {}, &journal).Moved, std::size_t{1});
    QVERIFY(!platform::FileExists(path));

    H->ShowWindow();
    TfrmMain& w = *H->Window;
    auto* button = w.findChild<QPushButton*>(QStringLiteral("btnUndo"));
    QVERIFY(button != nullptr && button->isVisible());
    H->Prompts.Answers.push_back(true);
    // popup() returns at once. Clicking the button would open its menu in a call that blocks until
    // the menu closes, and the lines below would not run in time.
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    // The menu must be on screen before the click is sent to the item's place in it.
    QVERIFY(QTest::qWaitForWindowExposed(button->menu()));
    QTest::mouseClick(button->menu(), Qt::LeftButton, {},
                      ItemPoint(button->menu(), w.findChild<QAction*>("UndoLastMove1")));
    QCOMPARE(ReadFileBytes(path), original);
    QVERIFY(H->Prompts.Asked.back().Kind == TKind::Question);
    QVERIFY(H->Prompts.Asked.back().Text.contains(QStringLiteral("Undo the last move?")));
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(UndoWindowTest)
#include "undo_window_test.moc"
