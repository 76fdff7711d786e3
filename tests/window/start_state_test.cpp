// The window as it opens: its size, caption, font, controls and menus.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

// Builds a main window and compares it with fixed numbers and texts before any event reaches it.
// Each slot looks controls up by object name through Find(), so renaming a control breaks these
// tests even when the screen looks the same. The window is never shown here, which is why
// visibility is read with isHidden(). Two of the checks are table driven: a slot ending in _data
// fills the rows and the slot of the same name runs once per row. The harness is rebuilt around
// each run, so a resize in one cannot reach the next.
class StartStateTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init() before each test function and each data row, and cleanup() after it, even
  // when the test failed. A test can therefore change the window freely.
  void init() { FHarness = std::make_unique<TWindowHarness>(); }
  void cleanup() { FHarness.reset(); }

  void windowOpensSmallAtItsPlace() {
    TfrmMain& window = *FHarness->Window;
    QCOMPARE(window.width(), 795);
    QCOMPARE(window.height(), TfrmMain::kMenuBarHeight + 120);
    QCOMPARE(window.pos(), QPoint(100, 100));
    QCOMPARE(window.minimumWidth(), 795);
    // Only the width has a lower bound; the height is left free to shrink.
    QCOMPARE(window.minimumHeight(), 0);
    QCOMPARE(window.NamingFormat(), std::string("%1 - %3 - %0"));
  }

  void captionIsNameSpacesAndAddress() {
    const QString caption = FHarness->Window->windowTitle();
    QVERIFY(caption.startsWith(QStringLiteral("Sorrelwright") + QString(47, ' ') + "https://"));
    // The name has 12 letters and 47 spaces follow, so index 59 holds the first character after
    // the gap.
    QVERIFY(caption.at(12 + 47) != ' ');
  }

  void noMaximiseButton() {
    const Qt::WindowFlags flags = FHarness->Window->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  }

  void fontIsArialElevenPixels() {
    const QFont font = FHarness->Window->font();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(Find<QLabel>("lbMessage")->font().pixelSize(), 9);
    QCOMPARE(Find<QToolButton>("btn_v1_Artist")->font().pixelSize(), 9);
  }

  void startControls() {
    auto* start = Find<QPushButton>("btnStart");
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QCOMPARE(start->geometry(), QRect(10, TfrmMain::kMenuBarHeight + 10, 75, 25));
    QVERIFY(start->isEnabled());
    // isHidden() tells whether a widget was itself hidden. isVisible() would be false for all
    // controls here, because their window has not been shown.
    QVERIFY(!start->isHidden());
    // The progress labels start with 46 spaces, not with an empty string, so the comparison
    // depends on the exact count.
    const QString blank(46, ' ');
    QCOMPARE(Find<QLabel>("lbProgress_Files")->text(), blank);
    QCOMPARE(Find<QLabel>("lbProgress_Files")->pos(), QPoint(95, TfrmMain::kMenuBarHeight + 15));
    QCOMPARE(Find<QLabel>("lbProgress_LastPath")->text(), blank);
    QCOMPARE(Find<QLabel>("lbProgress_LastPath")->pos(), QPoint(10, TfrmMain::kMenuBarHeight + 50));
    QVERIFY(Find<QLabel>("lbCurrentFile")->isHidden());
    QCOMPARE(Find<QLabel>("lbCurrentFile")->text(), QStringLiteral("..."));
    QVERIFY(Find<QListView>("lbFiles")->isHidden());
    QVERIFY(Find<QWidget>("panInfo")->isHidden());
  }

  void timerTicksEveryTenthOfASecond() {
    auto* timer = Find<QTimer>("mainTimer");
    // The interval is in milliseconds: 100 gives ten ticks a second.
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isActive());
  }

  void listIsUniformWithItsMenu() {
    auto* list = Find<QListView>("lbFiles");
    QVERIFY(list->uniformItemSizes());
    QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
    const QList<QAction*> items = Find<QMenu>("popMenuFileList")->actions();
    // Separators count as actions too: eight commands and two separators make ten. Adding an entry
    // shifts the indexes of those after it.
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0]->objectName(), QStringLiteral("RemoveFilesallreadyfixed1"));
    QCOMPARE(items[0]->text(), QStringLiteral("Remove Files all ready fixed by \"Sorrelwright\""));
    QCOMPARE(items[1]->objectName(), QStringLiteral("Keeponlyfilesthathasversion1ID3information1"));
    QCOMPARE(items[1]->text(),
             QStringLiteral("Keep only files that has version 1 ID3 information"));
    QCOMPARE(items[2]->objectName(), QStringLiteral("menuitemSort"));
    QCOMPARE(items[2]->text(), QStringLiteral("Sort"));
    QCOMPARE(items[3]->objectName(), QStringLiteral("Save1"));
    QCOMPARE(items[3]->text(), QStringLiteral("Move Files"));
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5]->objectName(), QStringLiteral("NamingPattern1"));
    // text() returns the mnemonic marker as well, so the ampersand belongs to the expected string.
    QCOMPARE(items[5]->text(), QStringLiteral("&Naming pattern..."));
    QCOMPARE(items[5]->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(items[6]->objectName(), QStringLiteral("FixSelected1"));
    QCOMPARE(items[6]->text(), QStringLiteral("&Fix selected..."));
    QCOMPARE(items[6]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QVERIFY(items[7]->isSeparator());
    QCOMPARE(items[8]->text(), QStringLiteral("Undo last save"));
    QVERIFY(items[8]->shortcut().isEmpty());  // Ctrl+Z is Edit > Undo's
    QCOMPARE(items[9]->text(), QStringLiteral("Undo last move"));
  }

  // Qt Test calls this once, before init() runs for the first row, so it must not use FHarness. It
  // may only describe data.
  void groupsOfThePanel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabled");
    // The rows place the groups side by side: 5 + 250 ends at 255 and the next starts at 262, then
    // 262 + 239 ends at 501 and the last starts at 509. Only the version 2 group, the target of
    // the copy buttons, starts enabled.
    QTest::newRow("v1") << "gpID1"
                        << " ID3 version 1 " << QRect(5, 10, 250, 171) << false;
    QTest::newRow("v2") << "gpID2"
                        << " ID3 version 2 " << QRect(262, 10, 239, 171) << true;
    QTest::newRow("file") << "gpIDFile"
                          << " Info from file name " << QRect(509, 10, 261, 171) << false;
  }
  void groupsOfThePanel() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);
    auto* group = Find<QGroupBox>(name.toLatin1().constData());
    auto* panel = Find<QWidget>("panInfo");
    QCOMPARE(group->title(), title);
    QVERIFY(panel->isAncestorOf(group));
    // mapTo() gives the position relative to panInfo however deep the group is nested, so an extra
    // container between them does not matter as long as the place on the panel stays the same.
    QCOMPARE(QRect(group->mapTo(panel, QPoint(0, 0)), group->size()), geometry);
    QCOMPARE(group->isEnabled(), enabled);
  }

  // One row for each control checked, with its position relative to the named ancestor. Like the
  // other data slot it runs without a window, so names are stored as text and looked up later.
  void placesOfThePanelControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");  // the control it is placed in, its parent or above
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");  // an empty size is not checked
    // The boxes of the two tag groups sit 3 pixels right of the form's 41 (and end where they
    // did), so that the widest caption keeps clear of the group's frame.
    QTest::newRow("edArtist_v1") << "edArtist_v1"
                                 << "gpID1" << QPoint(44, 17) << QSize(190, 21);
    QTest::newRow("edTrack_v1") << "edTrack_v1"
                                << "gpID1" << QPoint(44, 86) << QSize(75, 21);
    // The genre combo boxes start one pixel left of the edit boxes in their group: 43 against 44
    // here, and 55 against 56 in the file group.
    QTest::newRow("cbGenre_v1") << "cbGenre_v1"
                                << "gpID1" << QPoint(43, 131) << QSize(145, 21);
    QTest::newRow("btnCopyAllFromV1") << "btnCopyAllFromV1"
                                      << "gpID1" << QPoint(195, 95) << QSize(41, 25);
    // The single field buttons follow the right end of their box: the artist box ends at 44 + 190
    // = 234 and its button starts at 235. The track box ends at 119 with its button at 121, and
    // the genre box at 188 with its button at 190.
    QTest::newRow("btn_v1_Artist") << "btn_v1_Artist"
                                   << "gpID1" << QPoint(235, 19) << QSize(12, 16);
    QTest::newRow("btn_v1_Track") << "btn_v1_Track"
                                  << "gpID1" << QPoint(121, 88) << QSize(12, 16);
    QTest::newRow("btn_v1_Genre") << "btn_v1_Genre"
                                  << "gpID1" << QPoint(190, 133) << QSize(12, 16);
    QTest::newRow("edArtist_v2") << "edArtist_v2"
                                 << "gpID2" << QPoint(44, 17) << QSize(191, 21);
    QTest::newRow("edYear_v2") << "edYear_v2"
                               << "gpID2" << QPoint(44, 109) << QSize(75, 21);
    QTest::newRow("cbGenre_v2") << "cbGenre_v2"
                                << "gpID2" << QPoint(43, 131) << QSize(145, 21);
    QTest::newRow("lbMessage") << "lbMessage"
                               << "gpID2" << QPoint(5, 157) << QSize(157, 12);
    QTest::newRow("edArtist_file") << "edArtist_file"
                                   << "gpIDFile" << QPoint(56, 17) << QSize(200, 21);
    QTest::newRow("edYear_File") << "edYear_File"
                                 << "gpIDFile" << QPoint(56, 109) << QSize(75, 21);
    QTest::newRow("cbGenre_file") << "cbGenre_file"
                                  << "gpIDFile" << QPoint(55, 131) << QSize(145, 21);
    // This button ends at 215 + 41 = 256, the same edge as the artist box of the group, 56 + 200.
    QTest::newRow("btnCopyAllFromFile") << "btnCopyAllFromFile"
                                        << "gpIDFile" << QPoint(215, 95) << QSize(41, 25);
    // The presence boxes are measured from the panel and lie over the lower right corner of their
    // group. The version 1 group covers x from 5 to 255 and y from 10 to 181, and its box starts
    // at 247, 171.
    QTest::newRow("cbInfo_v1") << "cbInfo_v1"
                               << "panInfo" << QPoint(247, 171) << QSize();
    QTest::newRow("cbInfo_v2") << "cbInfo_v2"
                               << "panInfo" << QPoint(492, 171) << QSize();
    QTest::newRow("cbInfo_file") << "cbInfo_file"
                                 << "panInfo" << QPoint(761, 171) << QSize();
    QTest::newRow("Bevel1") << "Bevel1"
                            << "panInfo" << QPoint(5, 190) << QSize();
    QTest::newRow("cbRenameFile") << "cbRenameFile"
                                  << "panInfo" << QPoint(7, 195) << QSize();
    QTest::newRow("lbNewFileName") << "lbNewFileName"
                                   << "panInfo" << QPoint(104, 196) << QSize();
    QTest::newRow("btnSave") << "btnSave"
                             << "panInfo" << QPoint(5, 215) << QSize(75, 25);
    // Skip ends at 697 + 75 = 772, which leaves 23 pixels of a panel 795 wide. The place holds for
    // that width, which the test sets before it measures.
    QTest::newRow("btnSkip") << "btnSkip"
                             << "panInfo" << QPoint(697, 215) << QSize(75, 25);
  }
  void placesOfThePanelControls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    // Places are those of a panel as wide as the window at its least.
    FHarness->Window->findChild<QWidget*>("panInfo")->resize(795, 249);
    auto* widget = Find<QWidget>(name.toLatin1().constData());
    auto* place = Find<QWidget>(parent.toLatin1().constData());
    // mapTo() needs a real ancestor, so this is checked before the position is asked for.
    QVERIFY(place->isAncestorOf(widget));
    QCOMPARE(widget->mapTo(place, QPoint(0, 0)), at);
    // A default QSize is -1 by -1 and counts as empty, so rows that end in QSize() check the
    // position alone.
    if (!size.isEmpty()) QCOMPARE(widget->size(), size);
  }

  // Every field caption lies inside its group's frame, ends before its box, and shares a line
  // with the box's text (both centred on the same row).
  void fieldCaptionsClearTheFrameAndLineUp() {
    for (const char* groupName : {"gpID1", "gpID2", "gpIDFile"}) {
      auto* group = Find<QGroupBox>(groupName);
      QList<QLabel*> captions;
      // Direct children only, because the probe below uses the caption's geometry as group
      // coordinates.
      for (QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The colon suffix tells field captions from other labels, such as lbMessage in the
        // version 2 group.
        if (label->text().endsWith(QStringLiteral(" :"))) captions << label;
      }
      // Fixes the number of captions first; without it a changed suffix would leave the list empty
      // and the loop would pass with nothing checked.
      QCOMPARE(captions.size(), 6);
      for (QLabel* caption : captions) {
        const int textWidth = caption->fontMetrics().boundingRect(caption->text()).width();
        // Measures the text back from the right edge, as for a right aligned caption. With the
        // edge at 40 and a text 35 wide the text starts at 5, even if the label itself begins
        // further left.
        const int textLeft = caption->geometry().right() - textWidth;
        QVERIFY2(textLeft >= group->contentsRect().left(), qPrintable(caption->text()));
        // Probes a point 4 pixels right of the caption and 10 below its top. childAt() returns the
        // innermost widget there, or null when the gap to the box is wider than that.
        QWidget* box = group->childAt(caption->geometry().right() + 4, caption->y() + 10);
        QVERIFY2(box != nullptr, qPrintable(caption->text()));
        // A combo box's text is a line edit of its own, inside it.
        const QWidget* field =
            qobject_cast<QComboBox*>(box->parentWidget()) != nullptr ? box->parentWidget() : box;
        // The probe could also land on a button or another label, so the type is checked before
        // the places are compared.
        QVERIFY(qobject_cast<const QLineEdit*>(field) || qobject_cast<const QComboBox*>(field));
        QVERIFY(caption->geometry().right() < field->x());
        QCOMPARE(caption->geometry().center().y(), field->geometry().center().y());
        QVERIFY(caption->alignment().testFlag(Qt::AlignVCenter));
      }
    }
  }

  void captionsAndSettings() {
    QCOMPARE(Find<QPushButton>("btnSave")->text(), QStringLiteral("&Save"));
    QCOMPARE(Find<QPushButton>("btnSkip")->text(), QStringLiteral("Ski&p"));
    QCOMPARE(Find<QPushButton>("btnCopyAllFromV1")->text(), QStringLiteral("&>>"));
    QCOMPARE(Find<QPushButton>("btnCopyAllFromV1")->toolTip(),
             QStringLiteral("Copy to ID3 version 2"));
    QCOMPARE(Find<QPushButton>("btnCopyAllFromFile")->text(), QStringLiteral("&<<"));
    QCOMPARE(Find<QPushButton>("btnCopyAllFromFile")->toolTip(),
             QStringLiteral("Copy to ID3 version 2"));
    const char* const v1Buttons[] = {"btn_v1_Artist", "btn_v1_Title", "btn_v1_Album",
                                     "btn_v1_Track",  "btn_v1_Year",  "btn_v1_Genre"};
    const char* const fileButtons[] = {"btn_file_Artist", "btn_file_Title", "btn_file_Album",
                                       "btn_file_Track"};
    // One counter runs through both button lists: the version 1 buttons take 1 to 6, the file
    // buttons 7, 8, 9 and then 10 % 10 = 0. An eleventh button would repeat the mnemonic 1.
    int digit = 1;
    for (const char* name : v1Buttons) {
      QCOMPARE(Find<QToolButton>(name)->text(), QStringLiteral("&%1").arg(digit++));
      QCOMPARE(Find<QToolButton>(name)->toolTip(), QStringLiteral("Copy field to ID3 version 2"));
      QVERIFY(Find<QToolButton>(name)->autoRaise());
    }
    for (const char* name : fileButtons) {
      QCOMPARE(Find<QToolButton>(name)->text(), QStringLiteral("&%1").arg(digit++ % 10));
      QCOMPARE(Find<QToolButton>(name)->pos().x(), 3);
      QCOMPARE(Find<QToolButton>(name)->toolTip(), QStringLiteral("Copy field to ID3 version 2"));
    }
    QVERIFY(Find<QCheckBox>("cbRenameFile")->isChecked());
    QCOMPARE(Find<QCheckBox>("cbRenameFile")->text(), QStringLiteral("Rename File to"));
    QCOMPARE(Find<QLabel>("lbNewFileName")->text(), QStringLiteral("New File Name"));
    QCOMPARE(Find<QLabel>("lbNewFileName")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Find<QLabel>("lbMessage")->text(),
             QStringLiteral("Build this up to be as correct possible"));
    // This is the height the panel has by itself; the test of the control places passes the same
    // 249 to its resize.
    QCOMPARE(Find<QWidget>("panInfo")->height(), 249);
  }

  void genreSuggestions() {
    auto* v1 = Find<QComboBox>("cbGenre_v1");
    auto* v2 = Find<QComboBox>("cbGenre_v2");
    auto* file = Find<QComboBox>("cbGenre_file");
    QCOMPARE(v1->count(), 22);
    QCOMPARE(file->count(), 22);
    // The version 2 list has one suggestion more than the other two, so an index in one list need
    // not name the same genre in another.
    QCOMPARE(v2->count(), 23);
    QCOMPARE(v2->itemText(6), QStringLiteral("Disco"));
    QCOMPARE(v2->itemText(7), QStringLiteral("Folk"));
    QCOMPARE(v2->itemText(8), QStringLiteral("Funk"));
    QCOMPARE(v1->itemText(16), QStringLiteral("R&B"));
    for (QComboBox* box : {v1, v2, file}) {
      QVERIFY(box->isEditable());
      // A QComboBox normally selects its first item when it is filled. The empty text shows that
      // no genre is offered as if it were the file's own.
      QCOMPARE(box->currentText(), QString());
    }
  }

  void valueMenuHasThreeParents() {
    const QList<QAction*> items = Find<QMenu>("popMenu")->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->text(), QStringLiteral("ID3 v1"));
    QCOMPARE(items[1]->text(), QStringLiteral("ID3 v2"));
    QCOMPARE(items[2]->text(), QStringLiteral("From File"));
    for (QAction* item : items) QVERIFY(item->menu() != nullptr);
    // With the custom policy Qt emits a signal in place of opening the line edit's built-in menu.
    // The version 1 box keeps the built-in one.
    QCOMPARE(Find<QLineEdit>("edArtist_v2")->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(Find<QLineEdit>("edArtist_v1")->contextMenuPolicy(), Qt::DefaultContextMenu);
  }

  // Tab order: within the window Start, the list, then the panel; within the panel the groups,
  // the three presence boxes, then the save controls row by row: Rename, the new file name,
  // Keep cover art, Save, the two code pages and Skip.
  void tabOrder() {
    // The chain also holds labels and the unnamed edit box inside each combo box.
    const auto next = [](QWidget* widget) {
      // Steps at least once, then passes over widgets that take no focus or have no name. The
      // focus chain is a ring and holds hidden and disabled widgets too, so the walk works while
      // the panel is hidden.
      do {
        widget = widget->nextInFocusChain();
      } while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty());
      return widget;
    };
    QWidget* widget = next(Find<QWidget>("btnStart"));
    QCOMPARE(widget->objectName(), QStringLiteral("lbFiles"));
    // The walk goes on from the list, so the first name must be the very next stop, and a named
    // focusable control missing from PanelTabOrder() fails the test at its place.
    for (const QString& name : PanelTabOrder()) {
      widget = next(widget);
      QCOMPARE(widget->objectName(), name);
    }
  }

 private:
  // Searches the whole window tree for a child with this name and type. A miss ends the program
  // through qFatal(), since QVERIFY returns without a value and cannot be used in a function that
  // returns a pointer. The result belongs to the window and dies with the harness in cleanup().
  template <typename T>
  T* Find(const char* name) {
    T* found = FHarness->Window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }

  std::unique_ptr<TWindowHarness> FHarness;
};

// The class is declared in a source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(StartStateTest)
#include "start_state_test.moc"
