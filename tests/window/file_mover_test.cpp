// The file mover dialog: its settings, the enabling sequence and a run over a temporary folder.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "fixtures.h"
#include "library/mover.h"
#include "platform/files.h"
#include "scripted_prompts.h"
#include "window/file_mover.h"
#include "window_harness.h"

namespace sorrelwright {

using test::Child;
using test::ClickButton;
using test::ClickCheckBox;
using test::ReadFileBytes;
using test::TScriptedPrompts;
using test::TTempFolder;
using test::TypeOver;
using test::WriteFileBytes;

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A list line for a file, with the separators 0x01 to 0x05 between the fields.
std::string Line(const std::string& path, const std::string& artist, const std::string& album = "",
                 const std::string& genre = "") {
  return path + "\x01" + artist + "\x02title\x03" + album + "\x04" + genre + "\x05" + "01";
}

template <class T = QWidget>
T* Control(TfrmFileMover& dialog, const char* name) {
  return Child<T>(&dialog, name);
}

// Picks the root through the folder chooser, as a person does.
void ChooseRoot(TfrmFileMover& dialog, TScriptedPrompts& prompts, const std::string& root) {
  prompts.Folders.push_back(Q(root));
  ClickButton(&dialog, "btnSelectFolder");
}

// Types the minimum into its box.
void TypeMinimum(TfrmFileMover& dialog, int minimum) {
  TypeOver(Control(dialog, "edMinFilesInFolder"), QString::number(minimum));
}

// Ticks the confirmation and clicks "Move Files", as a person does.
void ConfirmAndMove(TfrmFileMover& dialog) {
  ClickCheckBox(Control<QCheckBox>(dialog, "cbConfirm"));
  QVERIFY(Control(dialog, "btnMoveFiles")->isEnabled());
  ClickButton(&dialog, "btnMoveFiles");
}

}  // namespace

class FileMoverTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsAsDesigned() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    QCOMPARE(dialog.windowTitle(), QString("File Mover"));
    QCOMPARE(dialog.minimumSize(), QSize(509, 270));
    QCOMPARE(dialog.MoveTypeIndex(), 1);
    QCOMPARE(Control<QRadioButton>(dialog, "rgMoveTypeItem0")->text(),
             QString("Genre \\ Artist \\ Album"));
    QCOMPARE(Control<QRadioButton>(dialog, "rgMoveTypeItem1")->text(), QString("Artist \\ Album"));
    QCOMPARE(Control<QSpinBox>(dialog, "edMinFilesInFolder")->value(), 3);
    QCOMPARE(Control<QLabel>(dialog, "Label2")->text(),
             QString("Minimum of 3 songs by artist gets own folder"));
    QVERIFY(Control<QLineEdit>(dialog, "edRootPath")->isReadOnly());
    QVERIFY(dialog.RootPath().isEmpty());
    QVERIFY(!Control<QCheckBox>(dialog, "cbConfirm")->isEnabled());
    QVERIFY(!Control<QCheckBox>(dialog, "cbConfirm")->isChecked());
    QCOMPARE(Control<QCheckBox>(dialog, "cbConfirm")->text(),
             QString("I understand this no problem man"));
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    QVERIFY(Control<QProgressBar>(dialog, "pbMain")->isHidden());
    QVERIFY(Control<QLabel>(dialog, "lbCurrentArtist")->text().isEmpty());
    for (const char* name :
         {"rgMoveType", "gbSettings", "edMinFilesInFolder", "Label2", "edRootPath",
          "btnSelectFolder", "Label1", "cbConfirm", "btnMoveFiles", "lbCurrentArtist", "pbMain"}) {
      QVERIFY2(dialog.findChild<QWidget*>(name) != nullptr, name);
    }
  }

  void MinimumHasNoPracticalLimits() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    for (int value : {5, 0, -7, 1'000'000}) {
      TypeMinimum(dialog, value);
      QCOMPARE(Control<QSpinBox>(dialog, "edMinFilesInFolder")->value(), value);
      QCOMPARE(Control<QLabel>(dialog, "Label2")->text(),
               QString("Minimum of %1 songs by artist gets own folder").arg(value));
    }
  }

  void GrowingKeepsControlsAtTheEdges() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    dialog.resize(700, 400);
    QCOMPARE(dialog.size(), QSize(700, 400));
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->geometry().bottom(), 399);
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->width(), 700);
    QCOMPARE(Control(dialog, "btnSelectFolder")->geometry().right(), 700 - 8 - 1);
  }

  void EnablingSequence() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    auto* confirm = Control<QCheckBox>(dialog, "cbConfirm");
    dialog.SetRootPath(Q(root / "missing"));
    QVERIFY(!confirm->isEnabled());
    ChooseRoot(dialog, prompts, root.Path());
    QVERIFY(confirm->isEnabled());
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    ClickCheckBox(confirm);
    QVERIFY(Control(dialog, "btnMoveFiles")->isEnabled());
    ClickCheckBox(confirm);
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    ClickCheckBox(confirm);
    dialog.SetRootPath("");
    QVERIFY(!confirm->isEnabled());
    QVERIFY(confirm->isChecked());  // the mark itself is not touched
  }

  void FolderChooserFillsTheRoot() {
    TTempFolder first;
    TTempFolder second;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    prompts.Folders = {Q(first.Path()), QString(), Q(second / "missing"), Q(second.Path())};
    dialog.show();
    ClickButton(&dialog, "btnSelectFolder");
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");  // cancelled
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");  // a folder that is not there
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");
    QCOMPARE(dialog.RootPath(), Q(second.Path()));

    QCOMPARE(prompts.Asked.size(), std::size_t{4});
    QCOMPARE(prompts.Asked[0].Text, QString("Root Location to move files to"));
    QCOMPARE(prompts.Asked[0].Root, QString("/"));
    QCOMPARE(prompts.Asked[0].Start, QDir::homePath());
    QCOMPARE(prompts.Asked[1].Start, Q(first.Path()));
    QVERIFY(Control<QCheckBox>(dialog, "cbConfirm")->isEnabled());
  }

  void RunMovesEveryFileAndReportsFailures() {
    TTempFolder source;
    TTempFolder root;
    for (const char* name : {"a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "c1.mp3"})
      WriteFileBytes(source / name, name);
    std::filesystem::create_directories(root / "Other/c1.mp3");  // stands where c1.mp3 would go
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines({Line(source / "a1.mp3", "Ash", "Cinders", "Rock"),
                     Line(source / "a2.mp3", "ash "), Line(source / "a3.mp3", " ASH"),
                     Line(source / "b1.mp3", "Birch"), Line(source / "gone.mp3", "Birch"),
                     Line(source / "c1.mp3", "Cedar")});
    dialog.show();
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndMove(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Lines().empty());
    QCOMPARE(dialog.NotMoved(), std::vector<std::string>{Line(source / "c1.mp3", "Cedar")});
    QCOMPARE(ReadFileBytes(root / "Ash/Cinders/a1.mp3"), std::string("a1.mp3"));
    QCOMPARE(ReadFileBytes(root / "Ash/a2.mp3"), std::string("a2.mp3"));
    QCOMPARE(ReadFileBytes(root / "Ash/a3.mp3"), std::string("a3.mp3"));
    QCOMPARE(ReadFileBytes(root / "Other/b1.mp3"), std::string("b1.mp3"));
    QVERIFY(platform::FileExists(source / "c1.mp3"));
    QVERIFY(!std::filesystem::exists(root / "Birch"));

    const QStringList errors = prompts.Texts(TScriptedPrompts::TKind::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0],
             Q("Could not move file \r\n" + (source / "c1.mp3") + "\r\n to \r\n" + root.Path() +
               "/Other/c1.mp3\r\n\r\nThe file might be read-only or currently being used"));

    QVERIFY(!Control<QProgressBar>(dialog, "pbMain")->isHidden());
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->maximum(), 6);
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->value(), 6);
    for (const char* control :
         {"gbSettings", "rgMoveType", "btnMoveFiles", "btnSelectFolder", "cbConfirm"}) {
      QVERIFY2(!Control(dialog, control)->isEnabled(), control);
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void GenreLayoutRun() {
    TTempFolder source;
    TTempFolder root;
    WriteFileBytes(source / "a.mp3", "a");
    WriteFileBytes(source / "b.mp3", "b");
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines(
        {Line(source / "a.mp3", "Ash", "", "Pop"), Line(source / "b.mp3", "Ash", "", "pop ")});
    dialog.show();
    QTest::mouseClick(Control(dialog, "rgMoveTypeItem0"), Qt::LeftButton, {}, QPoint(6, 10));
    QCOMPARE(dialog.MoveTypeIndex(), 0);
    TypeMinimum(dialog, 1);
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndMove(dialog);
    QCOMPARE(ReadFileBytes(root / "pop/Ash/a.mp3"), std::string("a"));
    QCOMPARE(ReadFileBytes(root / "pop/Ash/b.mp3"), std::string("b"));
    QCOMPARE(prompts.Texts(TScriptedPrompts::TKind::Error), QStringList());
  }

  void EmptyListEndsWithAFullBar() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndMove(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->value(),
             Control<QProgressBar>(dialog, "pbMain")->maximum());
    QVERIFY(std::filesystem::is_empty(root.Path()));
  }
};

}  // namespace sorrelwright

QTEST_MAIN(sorrelwright::FileMoverTest)
#include "file_mover_test.moc"
