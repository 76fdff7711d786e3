// What a desktop user expects besides the window's own controls: `sorrelwright FOLDER` and a
// folder dropped on the window search at once, the title bar says when a search runs, the
// dialogs open in the middle of the screen, and the naming pattern, the mover's settings and
// the folder last searched are remembered from one run to the next.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QUrl>

#include "modal.h"
#include "platform/files.h"
#include "window/file_mover.h"
#include "window/file_namer.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Bounds of waits only, generous for a loaded machine.
constexpr int kSearchWaitMs = 30000;

const QString kBusyTitle = QStringLiteral("Sorrelwright Busy");

// Sends a drag of `urls` over the window and drops it; true when the window took the drop.
bool DropUrls(QWidget* window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

QString FolderText(const TTempFolder& folder) {
  return QString::fromStdString(folder.Path()).chopped(1);
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  void searchFolderAsksNothing() {
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    TfrmMain& w = *H->Window;
    QVERIFY(w.SearchFolder(FolderText(H->Files)));
    QCOMPARE(w.windowTitle(), TfrmMain::Caption(kBusyTitle));
    QVERIFY(!w.btnStart->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w.lbFiles->isHidden(), kSearchWaitMs);
    QVERIFY(H->Prompts.Asked.empty());
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(a)});
    QCOMPARE(w.windowTitle(), TfrmMain::Caption());
    QCOMPARE(w.CurrentFile(), a);
  }

  void searchFolderRefusesWhatIsNoFolder() {
    TfrmMain& w = *H->Window;
    const std::string file = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    QVERIFY(!w.SearchFolder(QString::fromStdString(file)));
    QVERIFY(!w.SearchFolder(FolderText(H->Files) + "/missing"));
    QVERIFY(w.Finder() == nullptr);
    QVERIFY(w.btnStart->isEnabled());
  }

  // Started in the list state, a search clears the list and shows the search's progress.
  void droppedFolderSearchesAgain() {
    TfrmMain& w = *H->Window;
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    H->ShowFiles({a});
    TTempFolder other;
    const std::string b = other / "b.mp3";
    WriteMp3(b, nullptr, nullptr);
    const std::size_t asked = H->Prompts.Asked.size();
    QVERIFY(!DropUrls(&w, {QUrl::fromLocalFile(QString::fromStdString(b))}));
    QVERIFY(!DropUrls(
        &w, {QUrl::fromLocalFile(FolderText(other)), QUrl::fromLocalFile(FolderText(H->Files))}));
    QVERIFY(!DropUrls(&w, {QUrl(QStringLiteral("https://example.org/music/"))}));
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(a)});

    QVERIFY(DropUrls(&w, {QUrl::fromLocalFile(FolderText(other))}));
    QVERIFY(w.lbFiles->isHidden());
    QVERIFY(w.CurrentFile().empty());
    // One search at a time: a second drop is refused while the first runs.
    if (!w.Finder()->Done) QVERIFY(!DropUrls(&w, {QUrl::fromLocalFile(FolderText(H->Files))}));
    QTRY_VERIFY_WITH_TIMEOUT(!w.lbFiles->isHidden(), kSearchWaitMs);
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(b)});
    QCOMPARE(H->Prompts.Asked.size(), asked);
  }

  void titleBarSaysBusyDuringASearch() {
    TfrmMain& w = *H->Window;
    H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    QCOMPARE(w.windowTitle(), TfrmMain::Caption());
    H->Prompts.Answers = {false};
    H->Prompts.Folders = {FolderText(H->Files)};
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), TfrmMain::Caption(kBusyTitle));
    QTRY_VERIFY_WITH_TIMEOUT(!w.lbFiles->isHidden(), kSearchWaitMs);
    QCOMPARE(w.windowTitle(), TfrmMain::Caption());
  }

  // Both dialogs open in the middle of the screen, wherever the main window stands.
  void dialogsOpenInTheMiddleOfTheScreen() {
    TfrmMain& w = *H->Window;
    H->ShowFiles({H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"})});
    H->ShowWindow();
    const QPoint middle = w.screen()->availableGeometry().center();
    QVERIFY((w.geometry().center() - middle).manhattanLength() > 20);
    QPoint namerCentre, moverCentre;
    WhenModal<TfrmFileNamer>([&namerCentre](TfrmFileNamer* namer) {
      namerCentre = namer->frameGeometry().center();
      ClickButton(namer, "BitBtn1");
    });
    QTest::mouseClick(Child<QLabel>(w.panSave, "lbNewFileName"), Qt::LeftButton, {}, QPoint(5, 5));
    WhenModal<TfrmFileMover>([&moverCentre](TfrmFileMover* mover) {
      moverCentre = mover->frameGeometry().center();
      QTest::keyClick(mover, Qt::Key_Escape);
    });
    H->ChooseFromListMenu(0, w.Save1);
    // Within the few pixels a window frame adds.
    QVERIFY((namerCentre - middle).manhattanLength() <= 6);
    QVERIFY((moverCentre - middle).manhattanLength() <= 6);
  }

  // The pattern set in the naming dialog is the next run's pattern.
  void namingPatternIsRemembered() {
    TfrmMain& w = *H->Window;
    H->ShowFiles({H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T", .Track = "4"})});
    H->ShowWindow();
    WhenModal<TfrmFileNamer>([](TfrmFileNamer* namer) {
      TypeOver(Child(namer, "edNaming"), "%3 %0");
      ClickButton(namer, "BitBtn2");
    });
    QTest::mouseClick(Child<QLabel>(w.panSave, "lbNewFileName"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(w.NamingFormat(), std::string("%3 %0"));
    TfrmMain next(H->Prompts);
    QCOMPARE(next.NamingFormat(), std::string("%3 %0"));
  }

  // A run of the mover keeps its layout, minimum and root for the next one; the confirmation
  // is never kept.
  void moverSettingsAreRemembered() {
    TfrmMain& w = *H->Window;
    TTempFolder root;
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    // Something that stays, so that the move does not take the emptied folder away.
    test::WriteFileBytes(H->Files / "notes.txt", "stays");
    H->ShowFiles({a});
    H->ShowWindow();
    WhenModal<TfrmFileMover>([this, &root](TfrmFileMover* mover) {
      QCOMPARE(mover->MoveTypeIndex(), 1);
      QCOMPARE(Child<QSpinBox>(mover, "edMinFilesInFolder")->value(), 3);
      QVERIFY(mover->RootPath().isEmpty());
      QTest::mouseClick(Child(mover, "rgMoveTypeItem0"), Qt::LeftButton, {}, QPoint(6, 10));
      RunMover(mover, H->Prompts, FolderText(root), 5);
    });
    H->ChooseFromListMenu(0, w.Save1);
    QVERIFY(platform::FileExists(root / "other/Other/a.mp3"));

    H->ShowFiles({H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "T"})});
    bool checked = false;
    WhenModal<TfrmFileMover>([&root, &checked](TfrmFileMover* mover) {
      QCOMPARE(mover->MoveTypeIndex(), 0);
      QCOMPARE(Child<QSpinBox>(mover, "edMinFilesInFolder")->value(), 5);
      QCOMPARE(mover->RootPath(), FolderText(root));
      QVERIFY(Child(mover, "cbConfirm")->isEnabled());
      QVERIFY(!Child<QCheckBox>(mover, "cbConfirm")->isChecked());
      QVERIFY(!Child(mover, "btnMoveFiles")->isEnabled());
      checked = true;
      QTest::keyClick(mover, Qt::Key_Escape);
    });
    H->ChooseFromListMenu(0, w.Save1);
    QVERIFY(checked);
  }

  // The folder chooser of Start opens where the last search began, while that folder exists.
  void lastSearchedFolderIsWhereTheChooserOpens() {
    TfrmMain& w = *H->Window;
    H->Prompts.Answers = {false};
    H->Prompts.Folders = {FolderText(H->Files)};
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    TfrmMain next(H->Prompts);
    H->Prompts.Answers = {false};
    QTest::mouseClick(next.btnStart, Qt::LeftButton);
    QCOMPARE(H->Prompts.Asked.back().Kind, TScriptedPrompts::TKind::Folder);
    QCOMPARE(H->Prompts.Asked.back().Start, FolderText(H->Files));
  }

  // The program itself: a folder on its command line is searched at once, which the saved list
  // in its working folder shows; what is no single folder is refused before a window opens.
  void programSearchesTheFolderItIsGiven() {
    H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    TTempFolder config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(H->Work.Path()));
    program.start(SW_APP_PATH, {FolderText(H->Files)});
    QVERIFY(program.waitForStarted());
    const std::string saved = H->Work / "LIST.LIST";
    QTRY_VERIFY_WITH_TIMEOUT(platform::FileExists(saved), kSearchWaitMs);
    program.kill();
    program.waitForFinished();
    std::vector<std::string> lines;
    QVERIFY(!LoadListFile(saved, lines));
    QCOMPARE(lines, std::vector<std::string>{LineOf(H->Files / "a.mp3")});
    QVERIFY(platform::FileExists(config / "Sorrelwright/Sorrelwright.conf"));

    const QStringList refused[] = {{FolderText(H->Files) + "/a.mp3"},
                                   {FolderText(H->Files), FolderText(H->Work)}};
    for (const QStringList& arguments : refused) {
      program.start(SW_APP_PATH, arguments);
      QVERIFY(program.waitForFinished());
      QCOMPARE(program.exitCode(), 2);
      QVERIFY(program.readAllStandardError().contains("sorrelwright: "));
    }
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
