// The two dialogs as the main window opens them: the naming pattern from the new file name, and
// the mover from the list's "Move Files".
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "modal.h"
#include "platform/files.h"
#include "window/file_mover.h"
#include "window/file_namer.h"
#include "window/stored_settings.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

const TTagFields kKestrel{
    .Artist = "Kestrel", .Title = "Low Tide", .Album = "Shoreline", .Track = "7"};

}  // namespace

// Each test opens a dialog through the main window. A handler is armed with WhenModal first, then
// the action that opens the dialog is triggered. Statements after that action see the state left
// once the dialog has closed, so whatever is needed from the dialog itself is copied out inside
// the handler.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before each test function and cleanup after it, so each test gets a window
  // and a working folder of its own.
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  // The handler must be registered before ClickNewFileName, since the click returns only when the
  // dialog is gone. The pattern shown on opening is read before it is typed over.
  void namingDialogOkSetsThePattern() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    QString opened;
    WhenModal([&opened](QWidget* dialog) {
      auto* namer = qobject_cast<TfrmFileNamer*>(dialog);
      opened = Child<QLineEdit>(namer, "edNaming")->text();
      TypeOver(Child(namer, "edNaming"), "%3 %0");
      ClickButton(namer, "BitBtn2");
    });
    H->ClickNewFileName();
    QCOMPARE(opened, QStringLiteral("%1 - %3 - %0"));
    QCOMPARE(w.NamingFormat(), std::string("%3 %0"));
    // With these tags "%3 %0" gives "07 Low Tide": %3 is the track padded to two digits, %0 is the
    // title, and the extension of the old name is kept.
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->text(), QStringLiteral("07 Low Tide.mp3"));
  }

  void namingDialogCancelChangesNothing() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    WhenModal([](QWidget* dialog) {
      auto* namer = qobject_cast<TfrmFileNamer*>(dialog);
      TypeOver(Child(namer, "edNaming"), "%0");
      // BitBtn1 closes without taking the typed "%0"; BitBtn2 is the button that accepts.
      ClickButton(namer, "BitBtn1");
    });
    H->ClickNewFileName();
    QCOMPARE(w.NamingFormat(), std::string("%1 - %3 - %0"));
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel - 07 - Low Tide.mp3"));
  }

  // A pattern that makes no name is refused in the dialog and never becomes the pattern, nor is
  // one stored by an older version taken up.
  void refusedPatternIsNeitherTakenNorStored() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    bool stayedOpen = false;
    WhenModal<TfrmFileNamer>([&stayedOpen](TfrmFileNamer* namer) {
      TypeOver(Child(namer, "edNaming"), " - ");
      // Return is pressed in the edit itself, which would accept a usable pattern. Visibility is
      // noted at once, because the next click closes the dialog so that ClickNewFileName can
      // return.
      QTest::keyClick(Child(namer, "edNaming"), Qt::Key_Return);
      stayedOpen = namer->isVisible();
      ClickButton(namer, "BitBtn1");
    });
    H->ClickNewFileName();
    QVERIFY(stayedOpen);
    QCOMPARE(w.NamingFormat(), std::string("%1 - %3 - %0"));
    // The pattern is stored before the second window is constructed, as it is the start of a
    // window that takes up stored settings.
    StoreNamingFormat("");
    TfrmMain next(H->Prompts);
    QCOMPARE(next.NamingFormat(), std::string("%1 - %3 - %0"));
  }

  // After OK the label shows the computed name even for a file that has gone.
  void namingDialogOkWithTheFileGone() {
    const std::string path = H->Add("track07.mp3", kKestrel);
    H->ShowFiles({path});
    // The file is deleted only after it is listed, so the window still holds its line and tags
    // while the disk no longer has it.
    QVERIFY(std::remove(path.c_str()) == 0);
    WhenModal([](QWidget* dialog) { ClickButton(dialog, "BitBtn2"); });
    H->ClickNewFileName();
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("Kestrel - 07 - Low Tide.mp3"));
    // Changing a tag recomputes the label by another path than the dialog's OK, and on this path
    // the missing file is noticed.
    Child<QLineEdit>(H->Window->panTags, "edTitle_v2")->setText("Other");
    QCOMPARE(Child<QLabel>(H->Window->panSave, "lbNewFileName")->text(),
             QStringLiteral("FILE HAS MOVED"));
  }

  void newFileNameLooksLikeALink() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    // The colour is taken before the pointer enters, so that the last comparison can show it is
    // fully restored on leaving.
    const QColor plain =
        Child<QLabel>(w.panSave, "lbNewFileName")->palette().color(QPalette::WindowText);
    QEvent enter(QEvent::Enter);
    // The enter and leave events are sent straight to the label, so the result does not depend on
    // where the real pointer is.
    QApplication::sendEvent(Child<QLabel>(w.panSave, "lbNewFileName"), &enter);
    QVERIFY(Child<QLabel>(w.panSave, "lbNewFileName")->font().underline());
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->palette().color(QPalette::WindowText),
             w.palette().color(QPalette::Link));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Child<QLabel>(w.panSave, "lbNewFileName"), &leave);
    QVERIFY(!Child<QLabel>(w.panSave, "lbNewFileName")->font().underline());
    QCOMPARE(Child<QLabel>(w.panSave, "lbNewFileName")->palette().color(QPalette::WindowText),
             plain);
  }

  void clickOnTheNewFileNameOpensTheDialog() {
    H->ShowFiles({H->Add("track07.mp3", kKestrel)});
    TfrmMain& w = *H->Window;
    w.show();
    // A simulated mouse click needs a window that is really on screen, so the test waits for
    // exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bool opened = false;
    WhenModal([&opened](QWidget* dialog) {
      opened = qobject_cast<TfrmFileNamer*>(dialog) != nullptr;
      // The cast here is to QDialog, so a dialog of another type is closed too and the test fails
      // on the flag instead of waiting in an open dialog.
      qobject_cast<QDialog*>(dialog)->reject();
    });
    QTest::mouseClick(Child<QLabel>(w.panSave, "lbNewFileName"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(opened);
  }

  // "Move Files" sorts first and hands the sorted lines to the mover; closing it changes no more.
  void moverClosedLeavesTheSortedList() {
    const std::string b = H->Add("b.mp3", TTagFields{.Artist = "B", .Title = "T"});
    const std::string a = H->Add("a.mp3", TTagFields{.Artist = "A", .Title = "T"});
    // The lines go in as b, a, so a sorted result can be told from an untouched one.
    H->ShowFiles({b, a});
    std::vector<std::string> handed;
    WhenModal([&handed](QWidget* dialog) {
      auto* mover = qobject_cast<TfrmFileMover*>(dialog);
      // The lines are copied while the mover is still open; the comparison follows after it has
      // closed.
      handed = mover->Lines();
      mover->reject();
    });
    H->Choose(H->Window->Save1);
    const std::vector<std::string> sorted = {LineOf(a), LineOf(b)};
    QCOMPARE(handed, sorted);
    QCOMPARE(H->Lines(), sorted);
    // The panel still shows b, selected at its sorted place.
    QCOMPARE(H->Window->SelectedIndex(), 1);
    QCOMPARE(H->Window->CurrentFile(), b);
    // A rejected mover leaves the list page and LIST.LIST in place; a finished run, tested next,
    // hides the one and deletes the other.
    QVERIFY(!H->Window->lbFiles->isHidden());
    QVERIFY(platform::FileExists(H->Work / "LIST.LIST"));
  }

  void moverRunMovesAndReturnsToTheStart() {
    const std::string a =
        H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "T", .Album = "Shoreline"});
    H->ShowFiles({a});
    TTempFolder root;
    WhenModal([this, &root](QWidget* mover) {
      // The root is handed over without the last character of Path(), and the file is still
      // expected below that folder. The final 1 lets a single song earn its artist a folder, hence
      // Kestrel/Shoreline.
      RunMover(mover, H->Prompts, QString::fromStdString(root.Path()).chopped(1), 1);
    });
    H->Choose(H->Window->Save1);
    QVERIFY(platform::FileExists(root / "Kestrel/Shoreline/a.mp3"));
    QVERIFY(!platform::FileExists(a));
    QVERIFY(!platform::FileExists(H->Work / "LIST.LIST"));
    QVERIFY(H->Window->lbFiles->isHidden());
    QVERIFY(!H->Window->btnStart->isHidden());
    // Back at the start page, the window has shrunk to the menu bar plus 150 pixels.
    QCOMPARE(H->Window->height(), TfrmMain::kMenuBarHeight + 150);
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
