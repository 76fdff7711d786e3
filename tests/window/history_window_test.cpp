// The undo history in the window, by keys and clicks: Edit > Undo and Redo name their steps,
// Ctrl+Z takes the newest step first and twice goes back two, Ctrl+Shift+Z puts back again, files
// put back are listed at their old place, a fix undone in part names the file it left, and the
// history dialog undoes back to a chosen step and stops at one that cannot be undone.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "library/journal.h"
#include "library/mover.h"
#include "library/save_track.h"
#include "modal.h"
#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;
using TKind = TScriptedPrompts::TKind;

class HistoryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void theEditMenuNamesItsStepsAndCtrlZTakesTheNewestFirst() {
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"});
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    const std::string c = H->Add("c.mp3", TTagFields{.Artist = "C", .Title = "Three"});
    const std::string savedA = H->Files / "A - 00 - One.mp3";
    const std::string savedB = H->Files / "B - 00 - Two.mp3";
    H->ShowFiles({a, b, c});
    H->ShowWindow();
    QCOMPARE(EditTexts(), QStringList({"Undo", "off", "Redo", "off"}));

    H->ClickSave();
    H->ClickSave();
    QVERIFY(platform::FileExists(savedA) && platform::FileExists(savedB));
    QCOMPARE(EditTexts(), QStringList({"Undo save of 'B - 00 - Two.mp3'", "on", "Redo", "off"}));

    // The newest step first: b, from the menu; then a, by Ctrl+Z.
    ChooseFromEditMenu("EditUndo1");
    QCOMPARE(LastQuestion().section('\n', 0, 0),
             QStringLiteral("Undo save of 'B - 00 - Two.mp3'?"));
    QVERIFY(platform::FileExists(b) && platform::FileExists(savedA));
    QCOMPARE(H->Window->CurrentFile(), b);  // listed at its old name, and shown
    QTest::keyClick(H->Window->lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LastQuestion().section('\n', 0, 0),
             QStringLiteral("Undo save of 'A - 00 - One.mp3'?"));
    QVERIFY(platform::FileExists(a) && !platform::FileExists(savedA));
    QCOMPARE(ListedNames(), (std::set<std::string>{a, b, c}));
    QCOMPARE(H->Window->CurrentFile(), a);

    // Nothing older to undo: a third Ctrl+Z does nothing, and asks nothing.
    const std::size_t asked = H->Prompts.Asked.size();
    QTest::keyClick(H->Window->lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(H->Prompts.Asked.size(), asked);
    QCOMPARE(EditTexts(), QStringList({"Undo", "off", "Redo save of 'A - 00 - One.mp3'", "on"}));

    // Redo puts back the step undone last, then the one before it.
    QTest::keyClick(H->Window->lbFiles, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(LastQuestion().section('\n', 0, 0),
             QStringLiteral("Redo save of 'A - 00 - One.mp3'?"));
    QVERIFY(platform::FileExists(savedA) && !platform::FileExists(a));
    QCOMPARE(ListedNames(), (std::set<std::string>{savedA, b, c}));
    QCOMPARE(EditTexts(), QStringList({"Undo save of 'A - 00 - One.mp3'", "on",
                                       "Redo save of 'B - 00 - Two.mp3'", "on"}));
    ChooseFromEditMenu("EditRedo1");
    QVERIFY(platform::FileExists(savedB) && !platform::FileExists(b));
    QCOMPARE(EditTexts(), QStringList({"Undo save of 'B - 00 - Two.mp3'", "on", "Redo", "off"}));
  }

  // Ctrl+Z in a box undoes the typing, as a box does; no file is touched.
  void ctrlZInABoxUndoesTheTyping() {
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"});
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    H->ShowFiles({a, b});
    H->ShowWindow();
    H->ClickSave();  // something to undo
    const std::size_t asked = H->Prompts.Asked.size();
    auto* title = Child<QLineEdit>(H->Window->panTags, "edTitle_v2");
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClicks(title, QStringLiteral("xyz"));
    QCOMPARE(title->text(), QStringLiteral("Twoxyz"));
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(title->text(), QStringLiteral("Two"));
    QCOMPARE(H->Prompts.Asked.size(), asked);
    QVERIFY(!platform::FileExists(a));
  }

  // A move of three files, two of them listed: Ctrl+Z lists all three at their old place.
  void aMoveUndoneListsItsFilesAtTheirOldPlace() {
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Tide"});
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "Kestrel", .Title = "Reef"});
    const std::string c = H->Add("c.mp3", TTagFields{.Artist = "Kestrel", .Title = "Gull"});
    H->ShowFiles({a, b});
    H->ShowWindow();
    QVERIFY(!ListMenuOffers("UndoLastMove1"));  // no move was made
    TTempFolder root;
    std::vector<TListItem> items;
    for (const std::string& path : {a, b, c}) {
      TListItem item;
      item.FileName = path;
      item.Artist = "Kestrel";
      items.push_back(item);
    }
    const TMovePlan plan = PlanMoves(
        items, {.Root = root.Path(), .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
    const TJournal journal = TJournal::ForUser();
    QCOMPARE(PerformMoves(plan, {}, &journal).Moved, std::size_t{3});
    QVERIFY(!platform::FileExists(a));

    QVERIFY(ListMenuOffers("UndoLastMove1"));
    QCOMPARE(EditTexts().front(), QStringLiteral("Undo move of 3 files"));
    QTest::keyClick(H->Window->lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LastQuestion().section('\n', 0, 0), QStringLiteral("Undo move of 3 files?"));
    QCOMPARE(ListedNames(), (std::set<std::string>{a, b, c}));
    for (const std::string& path : {a, b, c}) QVERIFY(platform::FileExists(path));
    std::vector<std::string> saved;
    QVERIFY(!LoadListFile(kListFileName, saved));
    QCOMPARE(saved, H->Lines());
  }

  // A fix of three files, one changed since: the other two go back and are listed at their old
  // names; the changed one is left, named, and listed as it is; Redo offers the two.
  void aFixUndoneInPartLeavesTheChangedFileAndNamesIt() {
    std::vector<std::string> old, fixed;
    for (const char* name : {"a", "b", "c"}) {
      old.push_back(H->Add(std::string(name) + ".mp3", TTagFields{.Artist = "X", .Title = name}));
      fixed.push_back(H->Files / (std::string("Song ") + name + ".mp3"));
      const TJournal journal = TJournal::ForUser();
      TSaveRequest request;
      request.Path = old.back();
      request.NamingPattern = "%0";
      request.Journal = &journal;
      request.JournalGroup = "fix1";
      request.Fields.Title = std::string("Song ") + name;
      TMP3File track;
      QVERIFY(SaveTrack(request, track).Saved);
    }
    WriteFileBytes(fixed[1], ReadFileBytes(fixed[1]) + "changed");
    H->ShowFiles(fixed);
    H->ShowWindow();
    QCOMPARE(EditTexts().front(), QStringLiteral("Undo fix of 3 files"));

    QTest::keyClick(H->Window->lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(LastQuestion().contains(QStringLiteral("Left as they are:\n'") +
                                    QString::fromStdString(fixed[1])));
    const QStringList errors = H->Prompts.Texts(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.front().startsWith("Undo fix of 3 files was done in part."));
    QVERIFY(errors.front().contains(QString::fromStdString(fixed[1]) + "' has changed since"));
    QCOMPARE(ListedNames(), (std::set<std::string>{old[0], fixed[1], old[2]}));
    QVERIFY(platform::FileExists(old[0]) && platform::FileExists(old[2]));
    QVERIFY(!platform::FileExists(old[1]));
    QCOMPARE(EditTexts(), QStringList({"Undo", "off", "Redo fix of 2 files", "on"}));

    // The history marks the fix as undone in part; its rest can still be chosen.
    WhenModal<QDialog>([](QDialog* dialog) {
      auto* list = Child<QListWidget>(dialog, "lbHistory");
      QCOMPARE(list->count(), 2);
      QVERIFY(list->item(0)->text().contains("undo of 2 files"));
      QVERIFY(list->item(1)->text().contains("fix of 1 file: "));
      QVERIFY(list->item(1)->text().endsWith("(2 undone already)"));
      QVERIFY(!list->item(0)->flags().testFlag(Qt::ItemIsEnabled));
      QVERIFY(list->item(1)->flags().testFlag(Qt::ItemIsEnabled));
      ClickButton(dialog, "btnClose");
    });
    ChooseFromEditMenu("UndoHistory1");
  }

  // Three saves; "Undo back to here" on the oldest takes all three back, the newest first, after
  // one question; the dialog then lists the undos and marks the saves undone.
  void theHistoryDialogUndoesBackToTheChosenStep() {
    const std::vector<std::string> files = SaveThree();
    WhenModal<QDialog>([this, &files](QDialog* dialog) {
      auto* list = Child<QListWidget>(dialog, "lbHistory");
      QCOMPARE(list->count(), 3);
      QVERIFY(
          list->item(0)->text().contains(QString::fromStdString("save of 1 file: " + files[2])));
      QVERIFY(
          list->item(2)->text().contains(QString::fromStdString("save of 1 file: " + files[0])));
      ClickItem(list, 2);
      ClickButton(dialog, "btnUndoBackTo");
      QVERIFY(LastQuestion().startsWith("Undo these 3 steps, the newest first?"));
      for (const std::string& path : files) QVERIFY(platform::FileExists(path));
      QCOMPARE(list->count(), 6);
      QVERIFY(list->item(3)->text().endsWith("(undone)"));
      QVERIFY(!Child<QPushButton>(dialog, "btnUndoBackTo")->isEnabled());
      ClickButton(dialog, "btnClose");
    });
    ChooseFromEditMenu("UndoHistory1");
    QVERIFY(H->Prompts.Texts(TKind::Error).empty());
    QCOMPARE(ListedNames(), (std::set<std::string>(files.begin(), files.end())));
  }

  // The middle save's file changed since: the undo back to the oldest stops there and says
  // which and why; the newest stays undone, and the oldest can still be taken back alone.
  void theHistoryDialogStopsAtAStepThatCannotBeUndone() {
    const std::vector<std::string> files = SaveThree();
    const std::string changed = H->Files / "B - 00 - Two.mp3";
    WriteFileBytes(changed, ReadFileBytes(changed) + "changed");
    WhenModal<QDialog>([this, &files, &changed](QDialog* dialog) {
      auto* list = Child<QListWidget>(dialog, "lbHistory");
      ClickItem(list, 2);
      ClickButton(dialog, "btnUndoBackTo");
      const QStringList errors = H->Prompts.Texts(TKind::Error);
      QCOMPARE(errors.size(), 1);
      QVERIFY(errors.front().startsWith("1 of the 3 steps were undone; then a step could not"));
      QVERIFY(errors.front().contains(QString::fromStdString(changed) + "' has changed since"));
      QVERIFY(platform::FileExists(files[2]));
      QVERIFY(!platform::FileExists(files[1]) && !platform::FileExists(files[0]));
      // The rest stays usable: the oldest, alone.
      ClickItem(list, list->count() - 1);
      ClickButton(dialog, "btnUndoOnly");
      QVERIFY(platform::FileExists(files[0]));
      ClickButton(dialog, "btnClose");
    });
    ChooseFromEditMenu("UndoHistory1");
    QVERIFY(platform::FileExists(changed));
  }

 private:
  // Three files saved through the window, the list then empty; returns their old paths.
  std::vector<std::string> SaveThree() {
    const std::vector<std::string> files = {
        H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"}),
        H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"}),
        H->Add("c.mp3", TTagFields{.Artist = "C", .Title = "Three"})};
    H->ShowFiles(files);
    H->ShowWindow();
    for (int i = 0; i < 3; ++i) H->ClickSave();
    return files;
  }

  QMenu* OpenEditMenu() {
    QMenuBar* bar = H->Window->MainMenu1;
    auto* edit = Child<QMenu>(bar, "mnuEdit");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
    if (!QTest::qWaitForWindowExposed(edit)) return nullptr;
    return edit;
  }
  // The Edit menu as a person sees it: Undo's and Redo's texts, each followed by on or off.
  QStringList EditTexts() {
    QMenu* edit = OpenEditMenu();
    if (edit == nullptr) return {"the Edit menu did not open"};
    QStringList texts;
    for (const char* name : {"EditUndo1", "EditRedo1"}) {
      auto* action = Child<QAction>(H->Window.get(), name);
      texts << action->text() << (action->isEnabled() ? "on" : "off");
    }
    QTest::keyClick(edit, Qt::Key_Escape);
    return texts;
  }
  // Whether the list's menu, opened by a right-click, offers the item.
  bool ListMenuOffers(const char* item) {
    QMenu* menu = H->RightClickRow(0);
    if (menu == nullptr) return false;
    const bool offered = Child<QAction>(H->Window.get(), item)->isEnabled();
    QTest::keyClick(menu, Qt::Key_Escape);
    return offered;
  }
  void ChooseFromEditMenu(const char* item) {
    QMenu* edit = OpenEditMenu();
    QVERIFY2(edit != nullptr, "the Edit menu did not open");
    QTest::mouseClick(edit, Qt::LeftButton, {},
                      ItemPoint(edit, Child<QAction>(H->Window.get(), item)));
  }
  void ClickItem(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }
  QString LastQuestion() const {
    const QStringList questions = H->Prompts.Texts(TKind::Question);
    return questions.isEmpty() ? QString() : questions.back();
  }
  std::set<std::string> ListedNames() const {
    std::set<std::string> names;
    for (const std::string& line : H->Lines()) names.emplace(SplitListLine(line).FileName);
    return names;
  }

  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
