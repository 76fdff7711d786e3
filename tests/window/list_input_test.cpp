// The list and the panel driven as a person drives them: clicks on rows, arrow keys, right-clicks
// that open the list's menu, the shortcuts. Whatever way a row is chosen, the panel shows it, and
// Save, Skip and Delete act on exactly that entry.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "modal.h"
#include "platform/files.h"
#include "window/file_mover.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

constexpr int kFiles = 5;

std::string Artist(int i) {
  return "Artist" + std::to_string(i);
}
std::string Title(int i) {
  return "Title" + std::to_string(i);
}
// The name Save gives file i with the default pattern: artist - two-digit track - title.
std::string SavedName(int i) {
  return Artist(i) + " - 0" + std::to_string(i + 1) + " - " + Title(i) + ".mp3";
}

bool IsSaved(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return track.V2Tag.HasTag && track.V2Tag.Comment == "Sorrelwright";
}

}  // namespace

class ListInputTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    H = std::make_unique<TWindowHarness>();
    FPaths.clear();
    for (int i = 0; i < kFiles; ++i) {
      const TTagFields tag{.Artist = Artist(i), .Title = Title(i), .Track = std::to_string(i + 1)};
      FPaths.push_back(H->Add("f" + std::to_string(i) + ".mp3", tag));
    }
    H->ShowFiles(FPaths);
    H->ShowWindow();
  }
  void cleanup() { H.reset(); }

  // Row `earlier` is chosen first, then row `chosen`, by the pointer or by the arrow keys; Save
  // (a click, or Alt+S) saves the chosen row's file and no other.
  void saveActsOnTheRowChosenLast_data() {
    QTest::addColumn<int>("earlier");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("byKeys");
    const std::pair<int, int> orders[] = {{0, 1}, {0, 4}, {1, 2}, {3, 1}, {4, 0}, {2, 3}, {2, 2}};
    for (const auto& [earlier, chosen] : orders) {
      for (const bool byKeys : {false, true}) {
        const QByteArray name = QByteArray::number(earlier) + " then " +
                                QByteArray::number(chosen) + (byKeys ? " by keys" : " by mouse");
        QTest::newRow(name.constData()) << earlier << chosen << byKeys;
      }
    }
  }
  void saveActsOnTheRowChosenLast() {
    QFETCH(int, earlier);
    QFETCH(int, chosen);
    QFETCH(bool, byKeys);
    TfrmMain& w = *H->Window;
    H->ClickRow(earlier);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(),
             QString::fromStdString(Artist(earlier)));
    if (byKeys) {
      w.lbFiles->setFocus();
      const Qt::Key key = chosen > earlier ? Qt::Key_Down : Qt::Key_Up;
      for (int step = 0; step < std::abs(chosen - earlier); ++step) QTest::keyClick(w.lbFiles, key);
    } else {
      H->ClickRow(chosen);
    }
    QCOMPARE(w.SelectedIndex(), chosen);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(),
             QString::fromStdString(Artist(chosen)));
    QCOMPARE(w.lbCurrentFile->text(), QStringLiteral("%1 of %2").arg(chosen + 1).arg(kFiles));
    QCOMPARE(w.CurrentFile(), FPaths[std::size_t(chosen)]);

    if (byKeys) {
      // The accelerator clicks the button the way a click looks: pressed, then released.
      QTest::keyClick(w.lbFiles, Qt::Key_S, Qt::AltModifier);
      QTRY_COMPARE(H->Lines().size(), std::size_t(kFiles - 1));
    } else {
      QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"), Qt::LeftButton);
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string renamed = H->Files / SavedName(i);
      if (i == chosen) {
        QVERIFY(!platform::FileExists(FPaths[std::size_t(i)]));
        QVERIFY(IsSaved(renamed));
      } else {
        QVERIFY(!platform::FileExists(renamed));
        QVERIFY(!IsSaved(FPaths[std::size_t(i)]));
      }
    }
    std::vector<std::string> left;
    for (int i = 0; i < kFiles; ++i) {
      if (i != chosen) left.push_back(LineOf(FPaths[std::size_t(i)]));
    }
    QCOMPARE(H->Lines(), left);
    // The entry that followed moves up and is shown.
    const int next = chosen == kFiles - 1 ? chosen - 1 : chosen + 1;
    QCOMPARE(w.CurrentFile(), FPaths[std::size_t(next)]);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(),
             QString::fromStdString(Artist(next)));
  }

  // Skip by its button and Delete in the list drop the entry shown, after any earlier choice.
  void skipAndDeleteDropTheShownEntry() {
    TfrmMain& w = *H->Window;
    H->ClickRow(3);
    H->ClickRow(1);
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSkip"), Qt::LeftButton);
    QCOMPARE(H->Lines(), (std::vector<std::string>{LineOf(FPaths[0]), LineOf(FPaths[2]),
                                                   LineOf(FPaths[3]), LineOf(FPaths[4])}));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString::fromStdString(Artist(2)));

    H->ClickRow(3);  // FPaths[4]
    QTest::keyClick(w.lbFiles->viewport(), Qt::Key_Delete);
    QCOMPARE(H->Lines(),
             (std::vector<std::string>{LineOf(FPaths[0]), LineOf(FPaths[2]), LineOf(FPaths[3])}));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString::fromStdString(Artist(3)));
    for (const std::string& path : FPaths) QVERIFY(!IsSaved(path));
  }

  // The right button opens the list's menu and leaves the selection and the panel as they were.
  void rightClickKeepsTheShownEntry() {
    TfrmMain& w = *H->Window;
    H->ClickRow(1);
    QMenu* menu = H->RightClickRow(3);
    QVERIFY(menu != nullptr);
    QVERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    QCOMPARE(w.SelectedIndex(), 1);
    QCOMPARE(w.CurrentFile(), FPaths[1]);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString::fromStdString(Artist(1)));
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSkip"), Qt::LeftButton);
    QCOMPARE(H->Lines().size(), std::size_t(kFiles - 1));
    QCOMPARE(H->Lines()[1], LineOf(FPaths[2]));
  }

  // Sort keeps the shown entry selected at its new place; focus coming into the list by Tab or
  // Shift+Tab changes nothing, so the panel and the file it names stay, and Save saves that file
  // and no other.
  void sortThenTabIntoTheListKeepsThePanel_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
  }
  void sortThenTabIntoTheListKeepsThePanel() {
    QFETCH(bool, backwards);
    TfrmMain& w = *H->Window;
    H->ClickRow(2);
    H->ChooseFromListMenu(2, w.menuitemSort);
    const int shownRow = w.SelectedIndex();
    QCOMPARE(DecodeListLine(H->Lines()[std::size_t(shownRow)]).FileName, FPaths[2]);
    // From a box of the panel, Tab (or Shift+Tab) goes round the window until the list.
    QTest::mouseClick(Child<QLineEdit>(w.panTags, "edYear_v2"), Qt::LeftButton);
    const Qt::KeyboardModifiers direction = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    for (int step = 0; step < 40 && QApplication::focusWidget() != w.lbFiles; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, direction);
    }
    QCOMPARE(QApplication::focusWidget(), w.lbFiles);
    QVERIFY(w.panInfo->isVisible());
    QCOMPARE(w.SelectedIndex(), shownRow);
    QCOMPARE(w.CurrentFile(), FPaths[2]);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString::fromStdString(Artist(2)));
    H->ClickSave();
    QVERIFY(!platform::FileExists(FPaths[2]));  // saved and renamed
    for (std::size_t i = 0; i < FPaths.size(); ++i) {
      if (i != 2) QVERIFY(!IsSaved(FPaths[i]));
    }
    QCOMPARE(H->Lines().size(), std::size_t(kFiles - 1));
  }

  // Closing the mover without a run changes nothing else: the list stays sorted and shown, the
  // panel shows the same file.
  void moverClosedKeepsThePanel() {
    TfrmMain& w = *H->Window;
    H->ClickRow(3);
    bool opened = false;
    WhenModal<TfrmFileMover>([&opened](TfrmFileMover* mover) {
      opened = true;
      QTest::keyClick(mover, Qt::Key_Escape);
    });
    H->ChooseFromListMenu(3, w.Save1);
    QVERIFY(opened);
    QCoreApplication::processEvents();
    QVERIFY(w.panInfo->isVisible());
    QVERIFY(w.lbFiles->isVisible());
    QCOMPARE(w.CurrentFile(), FPaths[3]);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString::fromStdString(Artist(3)));
    QCOMPARE(DecodeListLine(H->Lines()[std::size_t(w.SelectedIndex())]).FileName, FPaths[3]);
    QVERIFY(platform::FileExists(H->Work / "LIST.LIST"));
  }

  // The filters from the menu: they show the first entry that stays.
  void filtersFromTheMenu() {
    TfrmMain& w = *H->Window;
    H->ClickRow(0);
    Child<QCheckBox>(w.panSave, "cbRenameFile")->setChecked(false);
    QTest::mouseClick(Child<QPushButton>(w.panSave, "btnSave"),
                      Qt::LeftButton);  // FPaths[0] now carries the marker
    H->ClickRow(2);
    H->ChooseFromListMenu(2, w.RemoveFilesallreadyfixed1);
    QCOMPARE(H->Lines().size(), std::size_t(kFiles - 1));
    QCOMPARE(w.SelectedIndex(), 0);
    QCOMPARE(w.CurrentFile(), FPaths[1]);
    // None of the files has an ID3v1 tag: keeping only those empties the list.
    H->ChooseFromListMenu(1, w.Keeponlyfilesthathasversion1ID3information1);
    QVERIFY(H->Lines().empty());
    QVERIFY(w.btnStart->isVisible());
    QVERIFY(!w.panInfo->isVisible());
  }

  // The value menu of an ID3v2 box opens with a right-click; a value goes into the focused box.
  void valueMenuFromARightClick() {
    TfrmMain& w = *H->Window;
    H->ClickRow(1);
    QTest::mouseClick(Child<QLineEdit>(w.panTags, "edAlbum_v2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w.panTags, "edAlbum_v2"));
    PointerClick(Child<QLineEdit>(w.panTags, "edAlbum_v2"), QPoint(10, 10), Qt::RightButton);
    QVERIFY(QTest::qWaitForWindowExposed(Child<QMenu>(w.panTags, "popMenu")));
    // Down to "ID3 v2", and Right opens its values.
    QTest::keyClick(Child<QMenu>(w.panTags, "popMenu"), Qt::Key_Down);
    QTest::keyClick(Child<QMenu>(w.panTags, "popMenu"), Qt::Key_Down);
    QCOMPARE(Child<QMenu>(w.panTags, "popMenu")->activeAction(),
             Child<QAction>(w.panTags, "menuItemID3v2"));
    QTest::keyClick(Child<QMenu>(w.panTags, "popMenu"), Qt::Key_Right);
    QMenu* values = Child<QAction>(w.panTags, "menuItemID3v2")->menu();
    QVERIFY(QTest::qWaitForWindowExposed(values));
    QAction* title = values->actions().at(1);
    QTest::mouseClick(values, Qt::LeftButton, {}, ItemPoint(values, title));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->text(), QString::fromStdString(Title(1)));
  }

  // Check boxes and copy buttons by the pointer; the copy-all keys by the keyboard.
  void checkBoxesAndCopyButtons() {
    TfrmMain& w = *H->Window;
    H->ClickRow(0);
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    QTest::mouseClick(Child<QCheckBox>(w.panTags, "cbInfo_v1"), Qt::LeftButton);
    QVERIFY(Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(w.panTags, "edTitle_v1"), "Typed");
    QTest::mouseClick(Child<QToolButton>(w.panTags, "btn_v1_Title"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Typed"));
    QTest::mouseClick(Child<QCheckBox>(w.panTags, "cbInfo_v1"), Qt::LeftButton);
    QVERIFY(!Child<QGroupBox>(w.panTags, "gpID1")->isEnabled());
    QTest::mouseClick(Child<QLineEdit>(w.panTags, "edYear_v2"), Qt::LeftButton);
    QTest::keyClick(Child<QLineEdit>(w.panTags, "edYear_v2"), Qt::Key_Period,
                    Qt::AltModifier);  // every ID3v1 field
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->text(), QStringLiteral("Typed"));
    QCOMPARE(Child<QLineEdit>(w.panTags, "edArtist_v2")->text(), QString());
    QVERIFY(!Child<QPushButton>(w.panSave, "btnSave")->isEnabled());
  }

  // A value longer than its box shows its start.
  void longValuesShowTheirStart() {
    TfrmMain& w = *H->Window;
    const std::string longTitle(120, 'x');
    const std::string path = H->Add(
        "long.mp3", TTagFields{.Artist = "A", .Title = "Start " + longTitle, .Album = longTitle});
    H->ShowFiles({path});
    H->ClickRow(0);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->cursorPosition(), 0);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->cursorPosition(), 0);
    QTest::mouseClick(Child<QCheckBox>(w.panTags, "cbInfo_file"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(w.panTags, "btn_file_Title"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edTitle_v2")->cursorPosition(), 0);
  }

 private:
  std::unique_ptr<TWindowHarness> H;
  std::vector<std::string> FPaths;
};

QTEST_MAIN(ListInputTest)
#include "list_input_test.moc"
