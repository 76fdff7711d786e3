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

namespace sorrelwright {

using test::ReadFileBytes;
using test::TScriptedPrompts;
using test::TTempFolder;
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

// Ticks the confirmation and clicks "Move Files", as a person does.
void ConfirmAndMove(TfrmFileMover& dialog) {
  QTest::mouseClick(dialog.cbConfirm, Qt::LeftButton, {},
                    QPoint(6, dialog.cbConfirm->height() / 2));
  QVERIFY(dialog.btnMoveFiles->isEnabled());
  QTest::mouseClick(dialog.btnMoveFiles, Qt::LeftButton);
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
    QCOMPARE(dialog.rbGenreArtistAlbum->text(), QString("Genre \\ Artist \\ Album"));
    QCOMPARE(dialog.rbArtistAlbum->text(), QString("Artist \\ Album"));
    QCOMPARE(dialog.edMinFilesInFolder->value(), 3);
    QCOMPARE(dialog.Label2->text(), QString("Minimum of 3 songs by artist gets own folder"));
    QVERIFY(dialog.edRootPath->isReadOnly());
    QVERIFY(dialog.edRootPath->text().isEmpty());
    QVERIFY(!dialog.cbConfirm->isEnabled());
    QVERIFY(!dialog.cbConfirm->isChecked());
    QCOMPARE(dialog.cbConfirm->text(), QString("I understand this no problem man"));
    QVERIFY(!dialog.btnMoveFiles->isEnabled());
    QVERIFY(dialog.pbMain->isHidden());
    QVERIFY(dialog.lbCurrentArtist->text().isEmpty());
    for (const char* name :
         {"rgMoveType", "gbSettings", "edMinFilesInFolder", "Label2", "edRootPath",
          "btnSelectFolder", "Label1", "cbConfirm", "btnMoveFiles", "lbCurrentArtist", "pbMain"}) {
      QVERIFY2(dialog.findChild<QWidget*>(name) != nullptr, name);
    }
  }

  void MinimumHasNoPracticalLimits() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    for (int value : {5, 0, -7, 1'000'000}) {
      dialog.edMinFilesInFolder->setValue(value);
      QCOMPARE(dialog.edMinFilesInFolder->value(), value);
      QCOMPARE(dialog.Label2->text(),
               QString("Minimum of %1 songs by artist gets own folder").arg(value));
    }
  }

  void GrowingKeepsControlsAtTheEdges() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    dialog.resize(700, 400);
    QCOMPARE(dialog.size(), QSize(700, 400));
    QCOMPARE(dialog.pbMain->geometry().bottom(), 399);
    QCOMPARE(dialog.pbMain->width(), 700);
    QCOMPARE(dialog.btnSelectFolder->geometry().right(), 700 - 8 - 1);
  }

  void EnablingSequence() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.edRootPath->setText(Q(root / "missing"));
    QVERIFY(!dialog.cbConfirm->isEnabled());
    dialog.edRootPath->setText(Q(root.Path()));
    QVERIFY(dialog.cbConfirm->isEnabled());
    QVERIFY(!dialog.btnMoveFiles->isEnabled());
    dialog.cbConfirm->click();
    QVERIFY(dialog.btnMoveFiles->isEnabled());
    dialog.cbConfirm->click();
    QVERIFY(!dialog.btnMoveFiles->isEnabled());
    dialog.cbConfirm->click();
    dialog.edRootPath->setText("");
    QVERIFY(!dialog.cbConfirm->isEnabled());
    QVERIFY(dialog.cbConfirm->isChecked());  // the mark itself is not touched
  }

  void FolderChooserFillsTheRoot() {
    TTempFolder first;
    TTempFolder second;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    prompts.Folders = {Q(first.Path()), QString(), Q(second / "missing"), Q(second.Path())};
    dialog.btnSelectFolder->click();
    QCOMPARE(dialog.edRootPath->text(), Q(first.Path()));
    dialog.btnSelectFolder->click();  // cancelled
    QCOMPARE(dialog.edRootPath->text(), Q(first.Path()));
    dialog.btnSelectFolder->click();  // a folder that is not there
    QCOMPARE(dialog.edRootPath->text(), Q(first.Path()));
    dialog.btnSelectFolder->click();
    QCOMPARE(dialog.edRootPath->text(), Q(second.Path()));

    QCOMPARE(prompts.Asked.size(), std::size_t{4});
    QCOMPARE(prompts.Asked[0].Text, QString("Root Location to move files to"));
    QCOMPARE(prompts.Asked[0].Root, QString("/"));
    QCOMPARE(prompts.Asked[0].Start, QDir::homePath());
    QCOMPARE(prompts.Asked[1].Start, Q(first.Path()));
    QVERIFY(dialog.cbConfirm->isEnabled());
  }

  void RunMovesEveryFileAndReportsFailures() {
    TTempFolder source;
    TTempFolder root;
    for (const char* name : {"a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "c1.mp3"})
      WriteFileBytes(source / name, name);
    std::filesystem::create_directories(root / "Other/c1.mp3");  // stands where c1.mp3 would go
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.FLines = {Line(source / "a1.mp3", "Ash", "Cinders", "Rock"),
                     Line(source / "a2.mp3", "ash "),
                     Line(source / "a3.mp3", " ASH"),
                     Line(source / "b1.mp3", "Birch"),
                     Line(source / "gone.mp3", "Birch"),
                     Line(source / "c1.mp3", "Cedar")};
    dialog.edRootPath->setText(Q(root.Path()));
    dialog.cbConfirm->click();
    dialog.show();
    dialog.btnMoveFiles->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.FLines.empty());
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

    QVERIFY(!dialog.pbMain->isHidden());
    QCOMPARE(dialog.pbMain->maximum(), 6);
    QCOMPARE(dialog.pbMain->value(), 6);
    for (QWidget* control :
         std::initializer_list<QWidget*>{dialog.gbSettings, dialog.rgMoveType, dialog.btnMoveFiles,
                                         dialog.btnSelectFolder, dialog.cbConfirm}) {
      QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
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
    dialog.FLines = {Line(source / "a.mp3", "Ash", "", "Pop"),
                     Line(source / "b.mp3", "Ash", "", "pop ")};
    dialog.SetMoveTypeIndex(0);
    dialog.edMinFilesInFolder->setValue(1);
    dialog.edRootPath->setText(Q(root.Path()));
    ConfirmAndMove(dialog);
    QCOMPARE(ReadFileBytes(root / "pop/Ash/a.mp3"), std::string("a"));
    QCOMPARE(ReadFileBytes(root / "pop/Ash/b.mp3"), std::string("b"));
    QVERIFY(prompts.Asked.empty());
  }

  void EmptyListEndsWithAFullBar() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.edRootPath->setText(Q(root.Path()));
    ConfirmAndMove(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.pbMain->value(), dialog.pbMain->maximum());
    QVERIFY(std::filesystem::is_empty(root.Path()));
  }
};

}  // namespace sorrelwright

QTEST_MAIN(sorrelwright::FileMoverTest)
#include "file_mover_test.moc"
