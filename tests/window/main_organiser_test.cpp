// The main window's Save, its naming dialog behind the new-file-name label, and "Move Files".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cerrno>
#include <filesystem>

#include "fault_scope.h"
#include "modal.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "window/file_mover.h"
#include "window/file_namer.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Exercises Save, the naming dialog and the file mover on real files in temporary folders. Each
// test builds songs with a few tag fields, shows them, acts through the panel's controls or the
// menu, and then checks the disk, the remaining lines and the prompts that were recorded instead
// of shown. A modal dialog blocks the call that opens it, so its script is always handed to
// WhenModal before the click or menu choice. Failures of the file system are produced by a fault
// scope, which is cleared before the results are read.
TTagFields Song(std::string artist, std::string title, std::string track = "") {
  TTagFields fields;
  fields.Artist = std::move(artist);
  fields.Title = std::move(title);
  fields.Track = std::move(track);
  return fields;
}

}  // namespace

class MainOrganiserTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { FHarness = std::make_unique<TWindowHarness>(); }
  void cleanup() { FHarness.reset(); }

  void saveRenamesRewritesAndShowsTheNext() {
    TfrmMain& window = *FHarness->Window;
    const std::string first = FHarness->Add("a.mp3", Song("Kestrel", "Low Tide"));
    const std::string second = FHarness->Add("b.mp3", Song("Ash", "Embers"));
    FHarness->ShowFiles({first, second});
    QCOMPARE(window.CurrentFile(), first);
    // The file name and the tag treat this number differently. The name keeps "300" as typed,
    // while the tag's track wraps at 256 and holds 300 - 256 = 44. The album's outer spaces are
    // trimmed before it is written.
    Child<QLineEdit>(window.panTags, "edTrack_v2")->setText("300");
    Child<QLineEdit>(window.panTags, "edAlbum_v2")->setText("  Shoreline ");
    Child<QPushButton>(window.panSave, "btnSave")->click();

    const std::string renamed = FHarness->Files / "Kestrel - 300 - Low Tide.mp3";
    QVERIFY(platform::FileExists(renamed));
    QVERIFY(!platform::FileExists(first));
    TMP3File saved;
    saved.Load(renamed);
    QCOMPARE(saved.V2Tag.Album, std::string("Shoreline"));
    QCOMPARE(int(saved.V2Tag.Track), 44);
    QCOMPARE(saved.V2Tag.Comment, std::string("Sorrelwright"));
    QCOMPARE(FHarness->Lines().size(), std::size_t{1});
    // A saved entry leaves the list and the one after it is loaded, so the next click on Save acts
    // on the second file.
    QCOMPARE(window.CurrentFile(), second);
    QVERIFY(FHarness->Prompts.Asked.size() == 1);  // the quick-load question only

    // With renaming off, the second file keeps its path. It is also the last entry, so saving it
    // empties the list and brings back the start state.
    Child<QCheckBox>(window.panSave, "cbRenameFile")->setChecked(false);
    Child<QPushButton>(window.panSave, "btnSave")->click();  // the last entry
    QVERIFY(platform::FileExists(second));
    QVERIFY(FHarness->Lines().empty());
    QVERIFY(window.btnStart->isEnabled());
    QVERIFY(window.panInfo->isHidden());
  }

  // Save writes the tag first and renames afterwards, so a refused rename costs only the new name.
  // The user gets one error, and the entry still leaves the list because its tag is on disk.
  void failingRenameIsShownAndTheSaveGoesOn() {
    TfrmMain& window = *FHarness->Window;
    const std::string file = FHarness->Add("a.mp3", Song("Kestrel", "Low Tide"));
    FHarness->ShowFiles({file});
    test::TFaultScope faults;
    // Rewriting the tag needs a rename as well, and that one must succeed here, so the fault is
    // tied to this file's path instead of to the first call.
    faults.FailCallsOnPaths(platform::TOperation::Rename, file, EACCES);  // the file's rename
    Child<QPushButton>(window.panSave, "btnSave")->click();
    faults.Clear();
    const QStringList errors = FHarness->Prompts.Texts(TScriptedPrompts::TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith("Could not rename the file\r\n'" + QString::fromStdString(file) +
                                 "' was not renamed to "));
    // The reason is taken from the standard library, not spelled out, so the check follows the
    // platform's own wording for EACCES.
    QVERIFY(errors[0].contains(
        QString::fromStdString(std::make_error_code(std::errc::permission_denied).message()) +
        ")"));
    QVERIFY(errors[0].endsWith("The tag was saved; the file keeps its name."));
    TMP3File saved;
    // Loading under the old name proves both halves of the message: the file was not renamed, and
    // the new tag was written.
    saved.Load(file);
    QCOMPARE(saved.V2Tag.Comment, std::string("Sorrelwright"));
    QVERIFY(FHarness->Lines().empty());
  }

  // The opposite of a failed rename: when the tag itself cannot be written, the entry must stay
  // listed and current so that the user can try again.
  void failingRewriteKeepsTheEntry() {
    TfrmMain& window = *FHarness->Window;
    const std::string file = FHarness->Add("a.mp3", Song("Kestrel", "Low Tide"));
    FHarness->ShowFiles({file});
    Child<QCheckBox>(window.panSave, "cbRenameFile")->setChecked(false);
    test::TFaultScope faults;
    // Renaming is switched off above, so the only rename left for this fault to hit is the one
    // that puts the rewritten file in place.
    faults.FailNthCall(platform::TOperation::Rename, 1, EIO);  // the rewrite's replace
    Child<QPushButton>(window.panSave, "btnSave")->click();
    faults.Clear();
    const QStringList errors = FHarness->Prompts.Texts(TScriptedPrompts::TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith("Could not save IDv2 stuff to file\r\n"));
    QCOMPARE(FHarness->Lines().size(), std::size_t{1});
    QCOMPARE(window.CurrentFile(), file);
  }

  void saveWithoutAFileDoesNothing() {
    const std::string file = FHarness->Add("a.mp3", Song("Kestrel", "Low Tide"));
    FHarness->ShowFiles({file});
    // The file goes after the panel has loaded it, so Save still has values to write but no file
    // to write them to. It must keep the entry and raise no error.
    std::filesystem::remove(file);
    FHarness->ClickSave();
    QCOMPARE(FHarness->Lines().size(), std::size_t{1});
    QVERIFY(FHarness->Prompts.Texts(TScriptedPrompts::TKind::Error).isEmpty());
  }

  // In the pattern %1 is the artist, %3 the track in at least two digits and %0 the title, so
  // track "7" gives "Kestrel - 07 - Low Tide.mp3", and "%3 %0" gives "07 Low Tide.mp3". Accepting
  // the dialog changes both the stored pattern and the label.
  void namingDialogOkChangesThePattern() {
    TfrmMain& window = *FHarness->Window;
    const std::string file = FHarness->Add("a.mp3", Song("Kestrel", "Low Tide", "7"));
    FHarness->ShowFiles({file});
    WhenModal<TfrmFileNamer>([](TfrmFileNamer* namer) {
      QCOMPARE(Child<QLineEdit>(namer, "edNaming")->text(), QString("%1 - %3 - %0"));
      // The preview names the shown file from the panel's values.
      QCOMPARE(Child<QLabel>(namer, "lbFileName")->text(), QString("Kestrel - 07 - Low Tide.mp3"));
      TypeOver(Child(namer, "edNaming"), "%3 %0");
      ClickButton(namer, "BitBtn2");
    });
    FHarness->ClickNewFileName();
    QCOMPARE(window.NamingFormat(), std::string("%3 %0"));
    QCOMPARE(Child<QLabel>(window.panSave, "lbNewFileName")->text(), QString("07 Low Tide.mp3"));

    // BitBtn1 cancels where BitBtn2 accepted. The pattern typed here must be thrown away, leaving
    // the one from the first round in force.
    WhenModal<TfrmFileNamer>([](TfrmFileNamer* namer) {
      TypeOver(Child(namer, "edNaming"), "%0");
      ClickButton(namer, "BitBtn1");
    });
    FHarness->ClickNewFileName();
    QCOMPARE(window.NamingFormat(), std::string("%3 %0"));
    QCOMPARE(Child<QLabel>(window.panSave, "lbNewFileName")->text(), QString("07 Low Tide.mp3"));
  }

  void labelLooksLikeALinkUnderTheMouse() {
    TfrmMain& window = *FHarness->Window;
    // The events are sent straight to the label, so the outcome does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Child<QLabel>(window.panSave, "lbNewFileName"), &enter);
    QVERIFY(Child<QLabel>(window.panSave, "lbNewFileName")->font().underline());
    QCOMPARE(Child<QLabel>(window.panSave, "lbNewFileName")->palette().color(QPalette::WindowText),
             Child<QLabel>(window.panSave, "lbNewFileName")->palette().color(QPalette::Link));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Child<QLabel>(window.panSave, "lbNewFileName"), &leave);
    QVERIFY(!Child<QLabel>(window.panSave, "lbNewFileName")->font().underline());
    // After the pointer leaves, the colour must match the surrounding panel again, not merely
    // differ from the link colour.
    QCOMPARE(Child<QLabel>(window.panSave, "lbNewFileName")->palette().color(QPalette::WindowText),
             window.panInfo->palette().color(QPalette::WindowText));
  }

  void moveFilesRunsTheMoverAndReturnsToTheStart() {
    TfrmMain& window = *FHarness->Window;
    TTempFolder root;
    const std::string a = FHarness->Add("a.mp3", Song("Kestrel", "One"));
    const std::string b = FHarness->Add("b.mp3", Song("Ash", "Two"));
    FHarness->ShowFiles({a, b});
    const std::string rootPath = root.Path();
    // The script runs later, from inside Choose, so it takes its own copy of the root path.
    WhenModal<TfrmFileMover>([this, rootPath](TfrmFileMover* mover) {
      QCOMPARE(mover->Lines().size(), std::size_t{2});
      RunMover(mover, FHarness->Prompts, QString::fromStdString(rootPath), 1);
    });
    FHarness->Choose(window.Save1);
    // Each file goes into a folder named after its artist and keeps its own name.
    QVERIFY(platform::FileExists(root / "Kestrel/a.mp3"));
    QVERIFY(platform::FileExists(root / "Ash/b.mp3"));
    // With every file moved nothing is left to resume, so the saved list is deleted and the window
    // returns to the start.
    QVERIFY(!platform::FileExists(kListFileName));
    QVERIFY(window.btnStart->isEnabled());
  }

  // A file the mover cannot move (a link) stays listed, and the saved list holds it alone.
  void filesNotMovedStayListedAndSaved() {
    TfrmMain& window = *FHarness->Window;
    TTempFolder root;
    const std::string a = FHarness->Add("a.mp3", Song("Kestrel", "One"));
    const std::string elsewhere = FHarness->Add("elsewhere.mp3", Song("Ash", "Two"));
    const std::string link = FHarness->Files / "link.mp3";
    // Only the link is listed, not the file it points to. The mover must leave it where it is,
    // neither following it nor replacing it.
    QVERIFY(::symlink(elsewhere.c_str(), link.c_str()) == 0);
    FHarness->ShowFiles({a, link});
    const std::string rootPath = root.Path();
    QString summary;
    WhenModal<TfrmFileMover>([this, rootPath, &summary](TfrmFileMover* mover) {
      // With false as the last argument the dialog is still open afterwards, so the summary can be
      // read before the script closes it.
      RunMover(mover, FHarness->Prompts, QString::fromStdString(rootPath), 1, false);
      summary = Child<QPlainTextEdit>(mover, "edSummary")->toPlainText();
      ClickButton(mover, "btnClose");
    });
    FHarness->Choose(window.Save1);
    QVERIFY(platform::FileExists(root / "Kestrel/a.mp3"));
    QVERIFY(std::filesystem::is_symlink(link));
    // One summary in the dialog in place of a box per file.
    QVERIFY(FHarness->Prompts.Texts(TScriptedPrompts::TKind::Error).isEmpty());
    // The summary groups files by reason, with a count in the heading and each path indented below
    // it.
    QVERIFY2(summary.contains("a link (1):\n    " + QString::fromStdString(link)),
             qPrintable(summary));
    QCOMPARE(FHarness->Lines(), std::vector<std::string>{LineOf(link)});
    std::vector<std::string> listed;
    QVERIFY(!LoadListFile(kListFileName, listed));
    // The saved list must agree with the one on screen, so a later start offers only the file that
    // was left behind.
    QCOMPARE(listed, FHarness->Lines());
    QVERIFY(window.btnStart->isHidden());
    QVERIFY(!window.panInfo->isHidden());
  }

  void closingTheMoverKeepsTheList() {
    TfrmMain& window = *FHarness->Window;
    const std::string a = FHarness->Add("a.mp3", Song("Kestrel", "One"));
    FHarness->ShowFiles({a});
    // Rejecting the dialog without a run must change nothing: the file, the saved list and the
    // entry all remain.
    WhenModal<TfrmFileMover>([](TfrmFileMover* mover) { mover->reject(); });
    FHarness->Choose(window.Save1);
    QVERIFY(platform::FileExists(a));
    QVERIFY(platform::FileExists(kListFileName));
    QCOMPARE(FHarness->Lines().size(), std::size_t{1});
  }

 private:
  std::unique_ptr<TWindowHarness> FHarness;
};

QTEST_MAIN(MainOrganiserTest)
#include "main_organiser_test.moc"
