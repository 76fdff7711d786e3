// The window without the mouse and through a screen reader: what the fields and the list's rows
// are called, the order Tab takes through the panel, and the naming dialog from the keyboard.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "modal.h"
#include "window/file_namer.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

QString AccessibleName(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// The name of the focused control; the edit box of a combo box counts as the combo box.
QString FocusedName() {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) return {};
  if (qobject_cast<QComboBox*>(focused->parentWidget()) != nullptr)
    focused = focused->parentWidget();
  return focused->objectName();
}

}  // namespace

class KeyboardReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { H = std::make_unique<TWindowHarness>(); }
  void cleanup() { H.reset(); }

  // Each field is called by its group and its label, never by the group alone.
  void fieldsAreCalledByTheirLabels() {
    const TTrailerFields v1 = TrailerOf("Heron", "Ebb");
    const TTagFields v2{.Artist = "Kestrel", .Title = "Low Tide", .Genre = "Rock"};
    H->ShowFiles({H->Add("Wader - Mudflat.mp3", &v2, &v1)});
    QWidget* panel = H->Window->panTags;
    const std::pair<const char*, const char*> names[] = {
        {"edArtist_v1", "ID3v1 Artist"},
        {"edTitle_v1", "ID3v1 Title"},
        {"edYear_v1", "ID3v1 Year"},
        {"edArtist_v2", "ID3v2 Artist"},
        {"edTitle_v2", "ID3v2 Title"},
        {"edAlbum_v2", "ID3v2 Album"},
        {"edTrack_v2", "ID3v2 Track"},
        {"edYear_v2", "ID3v2 Year"},
        {"edArtist_file", "File name Artist"},
        {"edYear_File", "File name Year"},
        {"btn_v1_Title", "Copy ID3v1 Title to ID3v2"},
        {"btnCopyAllFromFile", "Copy all File name fields to ID3v2"},
        {"cbInfo_v2", "Has an ID3v2 tag"},
    };
    for (const auto& [object, name] : names)
      QCOMPARE(AccessibleName(Child(panel, object)), QString(name));
    // A genre box takes its text in its edit box, which carries the field's name; the combo
    // box itself is read by its value on this desktop.
    for (const auto& [object, name] :
         {std::pair{"cbGenre_v1", "ID3v1 Genre"}, std::pair{"cbGenre_v2", "ID3v2 Genre"},
          std::pair{"cbGenre_file", "File name Genre"}})
      QCOMPARE(AccessibleName(Child<QComboBox>(panel, object)->lineEdit()), QString(name));
    QCOMPARE(Child<QComboBox>(panel, "cbGenre_v2")->currentText(), QStringLiteral("Rock"));
    QCOMPARE(AccessibleName(Child(H->Window->panSave, "lbNewFileName")),
             QStringLiteral("New file name"));
  }

  // A row reads "Artist – Title (file name)", without the line's separator bytes.
  void rowsReadAsArtistTitleAndFileName() {
    const std::string both = H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"});
    const std::string titleOnly = H->Add("b.mp3", TTagFields{.Title = "Ebb"});
    const std::string none = H->Add("c.mp3", TTagFields{});
    H->ShowFiles({both, titleOnly, none});
    H->ShowWindow();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(H->Window->lbFiles);
    QVERIFY(list != nullptr);
    QStringList spoken;
    for (int i = 0; i < list->childCount(); ++i) {
      const QString text = list->child(i)->text(QAccessible::Name);
      for (const QChar c : text) QVERIFY2(c.unicode() >= 0x20, qPrintable(text));
      spoken << text;
    }
    QVERIFY2(spoken.contains(QStringLiteral("Kestrel – Low Tide (a.mp3)")),
             qPrintable(spoken.join('|')));
    QVERIFY(spoken.contains(QStringLiteral("Ebb (b.mp3)")));
    QVERIFY(spoken.contains(QStringLiteral("c.mp3")));
  }

  // From the list, Tab reads each group from top to bottom, the groups from left to right, the
  // row of presence boxes, then the save controls row by row; the new file name is one stop, and
  // Enter on it opens the naming dialog.
  void tabWalksThePanelInReadingOrder() {
    const TTrailerFields v1 = TrailerOf("Heron", "Ebb");
    const TTagFields v2{.Artist = "Kestrel", .Title = "Low Tide"};
    H->ShowFiles({H->Add("Wader - Mudflat.mp3", &v2, &v1)});
    H->ShowWindow();
    H->ClickRow(0);
    QCOMPARE(FocusedName(), QStringLiteral("lbFiles"));
    const QStringList expected = PanelTabOrder();
    QStringList walked;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << FocusedName();
    }
    QCOMPARE(walked, expected);

    bool opened = false;
    for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(FocusedName(), QStringLiteral("lbNewFileName"));
    WhenModal<TfrmFileNamer>([&opened](TfrmFileNamer* namer) {
      opened = true;
      ClickButton(namer, "BitBtn1");
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(opened);
  }

  // F2 opens the naming dialog wherever the focus is in the list state, and the list's menu
  // names the command; in the start state it does nothing.
  void f2OpensTheNamingDialog() {
    H->ShowFiles({H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"})});
    H->ShowWindow();
    TfrmMain& w = *H->Window;
    QString pattern;
    WhenModal<TfrmFileNamer>([&pattern](TfrmFileNamer* namer) {
      pattern = Child<QLineEdit>(namer, "edNaming")->text();
      TypeOver(Child(namer, "edNaming"), "%0");
      QTest::keyClick(Child(namer, "edNaming"), Qt::Key_Return);
    });
    auto* title = Child<QLineEdit>(w.panTags, "edTitle_v2");
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_F2);
    QCOMPARE(pattern, QStringLiteral("%1 - %3 - %0"));
    QCOMPARE(w.NamingFormat(), std::string("%0"));
    QCOMPARE(w.NamingPattern1->shortcut(), QKeySequence(Qt::Key_F2));
    QVERIFY(w.popMenuFileList->actions().contains(w.NamingPattern1));

    H->ClickSkip();
    QVERIFY(!w.btnStart->isHidden());
    bool openedAtStart = false;
    WhenModal<TfrmFileNamer>([&openedAtStart](TfrmFileNamer* namer) {
      openedAtStart = true;
      ClickButton(namer, "BitBtn1");
    });
    QTest::keyClick(w.btnStart, Qt::Key_F2);
    QVERIFY(!openedAtStart);
  }

 private:
  std::unique_ptr<TWindowHarness> H;
};

QTEST_MAIN(KeyboardReaderTest)
#include "keyboard_reader_test.moc"
