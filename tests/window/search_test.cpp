// The Start button: the quick load, the drive question, the folder chooser, the search and its
// progress, the list state it ends in, and the start state the window returns to.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <cerrno>

#include "fault_scope.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;
using TKind = TScriptedPrompts::TKind;

namespace {

// Presses Start with scripted answers and checks which prompts came, what the window shows and
// what the saved list holds. Start offers the saved list if there is one, otherwise or after a No
// asks about all drives, and after another No opens the folder chooser. A search runs in a finder
// that the window's timer watches, and ends in the list state or, with nothing found, back in the
// start state. Prompts are answered during the click, so a test must fill the queues before it.
const QString kQuickLoad = QStringLiteral("Load previous search results? (Quick Load)");
const QString kAllDrives = QStringLiteral("Scan all hard drives?");

// The chosen folder as a folder chooser gives it: without the final "/".
QString Chosen(const TTempFolder& folder) {
  QString path = QString::fromStdString(folder.Path());
  // Path() ends in "/", so exactly that character goes: "/tmp/x/" becomes "/tmp/x".
  path.chop(1);
  return path;
}

}  // namespace

class SearchTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { FHarness = std::make_unique<TWindowHarness>(); }
  void cleanup() { FHarness.reset(); }

  void quickLoadOfferedWhenListExists() {
    TWindowHarness& h = *FHarness;
    // The files are listed as b, a on purpose: a quick load must keep the saved order, so b is the
    // one shown first.
    const std::string first = h.Add("b.mp3", TTagFields{.Artist = "B", .Title = "Two"});
    const std::string second = h.Add("a.mp3", TTagFields{.Artist = "A", .Title = "One"});
    h.ShowFiles({first, second});
    // No answer was queued, and an empty queue means yes, so the saved list is loaded and no
    // further question follows.
    QCOMPARE(h.Prompts.Texts(TKind::Question), QStringList{kQuickLoad});
    QCOMPARE(h.Lines().size(), std::size_t{2});
    ExpectListState();
    QCOMPARE(h.Window->SelectedIndex(), 0);
    QCOMPARE(h.Window->CurrentFile(), first);
    QCOMPARE(Find<QLabel>("lbCurrentFile")->text(), QStringLiteral("1 of 2"));
    QVERIFY(h.Window->Finder() == nullptr);
  }

  void quickLoadDeclinedGoesOnToTheDriveQuestion() {
    TWindowHarness& h = *FHarness;
    // The listed file need not exist; a saved list is enough for the offer, and this one is
    // declined.
    QVERIFY(!SaveListFile(kListFileName, {"/x.mp3"}));
    h.Prompts.Answers = {false, false};  // no quick load; no scan of all drives; chooser cancelled
    ClickStart();
    QCOMPARE(h.Prompts.Texts(TKind::Question), QStringList{kQuickLoad});
    QCOMPARE(h.Prompts.Texts(TKind::QuestionDefaultNo), QStringList{kAllDrives});
    QVERIFY(h.Window->Finder() == nullptr);
    ExpectStartState(120);
  }

  void quickLoadOfAnEmptyListShowsAnEmptyList() {
    TWindowHarness& h = *FHarness;
    // An empty saved list still leads to the list state, unlike a search that finds nothing, with
    // no row selected and no file shown.
    h.ShowLines({});
    ExpectListState();
    QCOMPARE(h.Window->ListModel().Count(), 0);
    QCOMPARE(h.Window->SelectedIndex(), -1);
    QVERIFY(h.Window->CurrentFile().empty());
  }

  void quickLoadThatCannotReadReportsTheError() {
    TWindowHarness& h = *FHarness;
    QVERIFY(!SaveListFile(kListFileName, {"/x.mp3"}));
    h.Prompts.Answers = {true};
    test::TFaultScope faults;
    // The scope starts after the list was saved, so the first open it counts belongs to the click
    // on Start.
    faults.FailNthCall(platform::TOperation::Open, 1, EACCES);
    ClickStart();
    QCOMPARE(h.Prompts.Texts(TKind::Error),
             QStringList{QString::fromStdString(
                 std::make_error_code(std::errc::permission_denied).message())});
    ExpectStartState(120);
  }

  void folderChooserCancelledChangesNothing() {
    TWindowHarness& h = *FHarness;
    h.Prompts.Answers = {false};
    ClickStart();
    QCOMPARE(h.Prompts.Texts(TKind::QuestionDefaultNo), QStringList{kAllDrives});
    // Without a saved list there is no offer to load one, so the record holds the drive question
    // at 0 and the chooser at 1.
    QCOMPARE(h.Prompts.Asked.size(), std::size_t{2});
    const TScriptedPrompts::TRecord& chooser = h.Prompts.Asked[1];
    QCOMPARE(chooser.Kind, TKind::Folder);
    QCOMPARE(chooser.Text, QStringLiteral("Select a start point"));
    QCOMPARE(chooser.Root, QStringLiteral("/"));
    QCOMPARE(chooser.Start, QDir::homePath());
    QVERIFY(h.Window->Finder() == nullptr);
    QVERIFY(Find<QPushButton>("btnStart")->isEnabled());
  }

  void folderThatDoesNotExistChangesNothing() {
    TWindowHarness& h = *FHarness;
    h.Prompts.Answers = {false};
    // The path lies in a real folder but was never created, so the chooser gives an answer that
    // cannot be searched.
    h.Prompts.Folders = {QString::fromStdString(h.Files / "gone")};
    ClickStart();
    QVERIFY(h.Window->Finder() == nullptr);
    QVERIFY(Find<QPushButton>("btnStart")->isEnabled());
  }

  void searchOfAChosenFolderEndsInTheListState() {
    TWindowHarness& h = *FHarness;
    const std::string a = h.Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"});
    const std::string b = h.Add("b.mp3", TTagFields{.Artist = "Heron", .Title = "Grey"});
    QStringList titles;
    // Each title is cut at its first double space, so only the part that tells busy from idle is
    // compared.
    const QMetaObject::Connection watch =
        connect(h.Window.get(), &QWidget::windowTitleChanged,
                [&titles](const QString& title) { titles << title.section("  ", 0, 0); });
    h.Prompts.Answers = {false};
    h.Prompts.Folders = {Chosen(h.Files)};
    ClickStart();

    // These three describe a running search, so they have to be checked before the wait below,
    // which ends with the timer stopped.
    QVERIFY(h.Window->Finder() != nullptr);
    QVERIFY(!Find<QPushButton>("btnStart")->isEnabled());
    QVERIFY(Find<QTimer>("mainTimer")->isActive());
    WaitForTheSearch();

    disconnect(watch);
    // Exactly two changes: busy once, then back. A title set again on every tick with a new
    // leading part would add entries.
    QCOMPARE(titles, (QStringList{"Sorrelwright Busy", "Sorrelwright"}));
    QVERIFY(!Find<QTimer>("mainTimer")->isActive());
    // The label keeps the text of its last update, so it still says "still looking" after the end.
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(),
             QStringLiteral("Found... 2 file(s) (still looking)"));
    // The chooser gave the folder without its final "/", yet the label shows it with one, as
    // Path() does.
    QCOMPARE(Find<QLabel>("lbProgress_LastPath")->text(), QString::fromStdString(h.Files.Path()));
    ExpectListState();
    const std::vector<std::string> expected = {LineOf(a), LineOf(b)};
    QCOMPARE(h.Lines(), expected);
    std::vector<std::string> saved;
    QVERIFY(!LoadListFile(h.Work / "LIST.LIST", saved));
    // The search also saved its result, so the next Start can offer it as a quick load.
    QCOMPARE(saved, expected);
    QCOMPARE(h.Window->SelectedIndex(), 0);
    QCOMPARE(h.Window->CurrentFile(), a);
    QCOMPARE(Find<QLineEdit>("edArtist_v2")->text(), QStringLiteral("Kestrel"));
    QCOMPARE(Find<QLabel>("lbCurrentFile")->text(), QStringLiteral("1 of 2"));
  }

  // Nothing found: the window does not stay busy; Start can search again.
  void searchThatFindsNothingEnds() {
    TWindowHarness& h = *FHarness;
    h.Prompts.Answers = {false};
    h.Prompts.Folders = {Chosen(h.Files)};
    ClickStart();
    WaitForTheSearch();
    QCOMPARE(h.Window->windowTitle(), TfrmMain::Caption());
    QVERIFY(!Find<QTimer>("mainTimer")->isActive());
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(), QStringLiteral("Found... 0 file(s)"));
    QCOMPARE(Find<QLabel>("lbProgress_LastPath")->text(), QString());
    QVERIFY(Find<QPushButton>("btnStart")->isEnabled());
    ExpectStartState(120);
    // An empty result is not saved, so the next Start does not offer to load it.
    QVERIFY(!platform::FileExists(h.Work / "LIST.LIST"));

    // A later tick finds the finder done and changes nothing more.
    QSignalSpy ticks(Find<QTimer>("mainTimer"), &QTimer::timeout);
    // The timer has stopped itself, so it is started by hand to get one more tick with a finished
    // finder.
    Find<QTimer>("mainTimer")->start();
    QVERIFY(ticks.wait());
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(), QStringLiteral("Found... 0 file(s)"));
    QVERIFY(!Find<QTimer>("mainTimer")->isActive());
  }

  // Every Start asks about the drives again, with No as the default; Stop ends the
  // search, lists what it found and leaves the saved list alone.
  void everyStartAsksAndStopEndsTheSearch() {
    TWindowHarness& h = *FHarness;
    // isVisible() is true only when the parents are shown too, so the checks on Stop need the
    // window on screen.
    h.ShowWindow();
    h.Prompts.Answers = {false};
    // The folder is empty, so this first search ends in the start state and saves no list; the
    // second Start therefore asks about the drives straight away.
    h.Prompts.Folders = {Chosen(h.Files)};
    ClickStart();
    WaitForTheSearch();
    QVERIFY(!Find<QPushButton>("btnStop")->isVisible());

    h.Prompts.Answers = {true};
    ClickStart();
    // The record is never cleared, so it holds the question of both rounds.
    QCOMPARE(h.Prompts.Texts(TKind::QuestionDefaultNo), (QStringList{kAllDrives, kAllDrives}));
    QVERIFY(h.Window->Finder() != nullptr);
    QCOMPARE(h.Window->Finder()->Roots().front(), std::string("/"));
    QVERIFY(Find<QPushButton>("btnStop")->isVisible());
    QTest::mouseClick(Find<QPushButton>("btnStop"), Qt::LeftButton);
    QVERIFY(h.Window->Finder() == nullptr);
    QVERIFY(!Find<QTimer>("mainTimer")->isActive());
    QVERIFY(!Find<QPushButton>("btnStop")->isVisible());
    QCOMPARE(h.Window->windowTitle(), TfrmMain::Caption());
    // Neither the empty first search nor the stopped second one may write the file.
    QVERIFY(!platform::FileExists(h.Work / "LIST.LIST"));
  }

  void startDuringASearchDoesNothing() {
    TWindowHarness& h = *FHarness;
    h.Prompts.Answers = {true};  // every drive
    ClickStart();
    TFileFinder* finder = h.Window->Finder();
    QVERIFY(finder != nullptr);
    QCOMPARE(finder->Roots().front(), std::string("/"));
    // A search of all drives can be over before this line on a small system. The second click is
    // tested only while it runs, as Start would otherwise be free to act.
    if (!finder->Done) {
      ClickStart();
      QCOMPARE(h.Window->Finder(), finder);
      // A second prompt would mean that the disabled button still reacted.
      QCOMPARE(h.Prompts.Asked.size(), std::size_t{1});
    }
    h.Window->close();
  }

  void timerWithoutFinderDoesNothing() {
    TWindowHarness& h = *FHarness;
    QSignalSpy ticks(Find<QTimer>("mainTimer"), &QTimer::timeout);
    // The timer already runs in a new window, so its handler has to cope with there being no
    // finder.
    QVERIFY(ticks.wait());
    QVERIFY(h.Window->Finder() == nullptr);
    QCOMPARE(h.Window->windowTitle(), TfrmMain::Caption());
    // The label starts with 46 spaces; finding them unchanged shows that the tick wrote no
    // progress.
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(), QString(46, ' '));
  }

  void startStateAfterTheList() {
    TWindowHarness& h = *FHarness;
    h.ShowFiles({h.Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"})});
    // Skipping the only entry empties the list, which brings the start state back in its taller
    // form, 150 instead of 120.
    QTest::mouseClick(Child<QPushButton>(h.Window->panSave, "btnSkip"), Qt::LeftButton);
    ExpectStartState(150);
    QVERIFY(!Find<QLabel>("lbCurrentFile")->isHidden());
    QCOMPARE(Find<QLabel>("lbCurrentFile")->text(), QString());
    QCOMPARE(Find<QLabel>("lbCurrentFile")->y(), 0);
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(), QString());
    QCOMPARE(Find<QLabel>("lbProgress_LastPath")->text(), QString());
    QCOMPARE(h.Window->ListModel().Count(), 0);
    // The saved list followed the list: nothing is left to load.
    QVERIFY(!platform::FileExists(h.Work / "LIST.LIST"));
  }

 private:
  void ClickStart() { QTest::mouseClick(Find<QPushButton>("btnStart"), Qt::LeftButton); }
  // The search ends; the window's timer sees it on its next tick and stops.
  void WaitForTheSearch() {
    // A search must have been started, as the finder is used without a null check. Wait() blocks
    // this thread, so the timer gets its tick only in the next line, where QTRY_VERIFY runs the
    // event loop.
    FHarness->Window->Finder()->Wait();
    QTRY_VERIFY(!Find<QTimer>("mainTimer")->isActive());
  }

  void ExpectListState() {
    TfrmMain& window = *FHarness->Window;
    QCOMPARE(window.minimumHeight(), TfrmMain::kMenuBarHeight + 550);
    QCOMPARE(window.height(), TfrmMain::kMenuBarHeight + 550);
    QCOMPARE(window.y(), 100);
    // isHidden() reports a control's own state even when the window was never shown, where
    // isVisible() would be false for all of them.
    QVERIFY(Find<QPushButton>("btnStart")->isHidden());
    QVERIFY(Find<QLabel>("lbProgress_Files")->isHidden());
    QVERIFY(Find<QLabel>("lbProgress_LastPath")->isHidden());
    QVERIFY(!Find<QLabel>("lbCurrentFile")->isHidden());
    QVERIFY(!Find<QListView>("lbFiles")->isHidden());
    QVERIFY(!Find<QWidget>("panInfo")->isHidden());
  }

  // The height below the menu bar.
  void ExpectStartState(int height) {
    TfrmMain& window = *FHarness->Window;
    QCOMPARE(window.height(), TfrmMain::kMenuBarHeight + height);
    // The list state sets a minimum of 550 below the menu bar; it has to be lifted again, or the
    // window could not shrink to this height.
    QCOMPARE(window.minimumHeight(), 0);
    QVERIFY(!Find<QPushButton>("btnStart")->isHidden());
    QVERIFY(Find<QPushButton>("btnStart")->isEnabled());
    QVERIFY(!Find<QLabel>("lbProgress_Files")->isHidden());
    QVERIFY(!Find<QLabel>("lbProgress_LastPath")->isHidden());
    QVERIFY(Find<QListView>("lbFiles")->isHidden());
    QVERIFY(Find<QWidget>("panInfo")->isHidden());
  }

  template <typename T>
  T* Find(const char* name) {
    T* found = FHarness->Window->findChild<T*>(QString::fromLatin1(name));
    // Stops the program with the control's name, where a null pointer would crash the caller
    // without saying which one was missing.
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }

  std::unique_ptr<TWindowHarness> FHarness;
};

QTEST_MAIN(SearchTest)
#include "search_test.moc"
