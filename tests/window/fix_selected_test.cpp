// Several entries at once, driven as a person drives them: Shift and Ctrl clicks and Ctrl+A
// select, Skip and Delete drop every selected entry, and "Fix selected..." previews the best
// values of the selected files, saves the ticked ones and is taken back by one undo.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "library/journal.h"
#include "modal.h"
#include "platform/files.h"
#include "window/fix_dialog.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

TTrailerFields V1(std::string artist, std::string title, std::string year, int track) {
  TTrailerFields fields = TrailerOf(std::move(artist), std::move(title));
  fields.Year = std::move(year);
  fields.Track = track;
  return fields;
}

TMP3File Read(const std::string& path) {
  TMP3File track;
  track.Load(path);
  return track;
}

QString CellText(const QAbstractItemModel* model, int row, int column) {
  return model->data(model->index(row, column)).toString();
}

}  // namespace

class FixSelectedTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    H = std::make_unique<TWindowHarness>();
    // An ID3v2 artist without a title, the rest in the ID3v1 trailer.
    const TTagFields kestrel{.Artist = "Kestrel"};
    const TTrailerFields lowTide = V1("", "Low Tide", "2001", 1);
    FPaths = {H->Add("a.mp3", &kestrel, &lowTide)};
    // Only an ID3v1 trailer.
    const TTrailerFields grey = V1("Heron", "Grey Water", "1999", 2);
    FPaths.push_back(H->Add("b.mp3", nullptr, &grey));
    // Only a trailer too, and left unticked in the preview.
    const TTrailerFields dune = V1("Ouzel", "Dune", "2005", 3);
    FPaths.push_back(H->Add("c.mp3", nullptr, &dune));
    // No source names a title: left alone.
    FPaths.push_back(H->Add("d.mp3", nullptr, nullptr));
    // Not selected.
    const TTagFields kept{.Artist = "Wren", .Title = "Kept"};
    FPaths.push_back(H->Add("e.mp3", kept));
    for (const std::string& path : FPaths) FBytes.push_back(ReadFileBytes(path));
    H->ShowFiles(FPaths);
    H->ShowWindow();
  }
  void cleanup() { H.reset(); }

  // Shift and Ctrl clicks extend the selection without the question about the shown entry's
  // edits, which stay shown; a plain click asks.
  void shiftAndCtrlClicksExtendWithoutAsking() {
    TfrmMain& w = *H->Window;
    H->ClickRow(4);
    TypeOver(Child(w.panTags, "edAlbum_v2"), QStringLiteral("Typed"));
    H->ClickRow(1, Qt::ControlModifier);
    H->ClickRow(2, Qt::ShiftModifier);
    QCOMPARE(w.lbFiles->SelectedRows(), (std::vector<int>{1, 2, 4}));
    QVERIFY(H->Prompts.Texts(TScriptedPrompts::TKind::Unsaved).isEmpty());
    QCOMPARE(w.CurrentFile(), FPaths[4]);
    QCOMPARE(Child<QLineEdit>(w.panTags, "edAlbum_v2")->text(), QStringLiteral("Typed"));
    H->ClickRow(0);  // the question is answered Cancel: the entry stays shown
    QCOMPARE(H->Prompts.Texts(TScriptedPrompts::TKind::Unsaved).size(), 1);
    QCOMPARE(w.CurrentFile(), FPaths[4]);
  }

  // With several entries selected the ID3v2 boxes stand for them all: a field they share shows
  // its value, one where they differ reads "<different>"; a value typed in is set on every one
  // by Save, the other fields keep each file's own, and a file left without a title is named.
  void saveSetsATypedFieldOnEverySelectedFile() {
    TfrmMain& w = *H->Window;
    ClickCheckBox(Child<QCheckBox>(w.panSave, "cbRenameFile"));  // the files keep their names
    H->ClickRow(4);
    H->ClickRow(0, Qt::ControlModifier);
    auto* artist = Child<QLineEdit>(w.panTags, "edArtist_v2");
    auto* title = Child<QLineEdit>(w.panTags, "edTitle_v2");
    auto* album = Child<QLineEdit>(w.panTags, "edAlbum_v2");
    QCOMPARE(artist->text(), QString());
    QCOMPARE(artist->placeholderText(), QStringLiteral("<different>"));
    QCOMPARE(title->placeholderText(), QStringLiteral("<different>"));
    QCOMPARE(album->text(), QString());
    QCOMPARE(album->placeholderText(), QString());  // neither has an album
    TypeOver(album, QStringLiteral("Shared Album"));
    // A plain click asks about the typed value; Cancel keeps it.
    H->ClickRow(2);
    QVERIFY(H->Prompts.Texts(TScriptedPrompts::TKind::Unsaved)
                .value(0)
                .contains(QStringLiteral("of the 2 selected files")));
    QCOMPARE(album->text(), QStringLiteral("Shared Album"));
    QCOMPARE(w.lbFiles->SelectedRows(), (std::vector<int>{0, 4}));  // as the panel stands
    H->ClickSave();
    QVERIFY(H->Prompts.Texts(TScriptedPrompts::TKind::Question)
                .contains(QStringLiteral("Set Album on the 2 selected files and save them?")));
    const TMP3File wren = Read(FPaths[4]);
    QCOMPARE(wren.V2Tag.Album, std::string("Shared Album"));
    QCOMPARE(wren.V2Tag.Title, std::string("Kept"));
    QCOMPARE(wren.V2Tag.Artist, std::string("Wren"));
    QCOMPARE(ReadFileBytes(FPaths[0]), FBytes[0]);  // no title in its ID3v2 tag: not saved
    const QStringList errors = H->Prompts.Texts(TScriptedPrompts::TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("Saved 1 of 2 files") && errors[0].contains("a.mp3"),
             qPrintable(errors[0]));
    QCOMPARE(H->Lines().size(), std::size_t{4});  // the saved entry left the list
  }

  // Ctrl+A selects every entry; Delete drops them all, and no file is touched.
  void deleteDropsEverySelectedEntry() {
    TfrmMain& w = *H->Window;
    H->ClickRow(1);
    H->ClickRow(3, Qt::ControlModifier);
    QTest::keyClick(w.lbFiles, Qt::Key_Delete);
    QCOMPARE(H->Lines().size(), std::size_t{3});
    QCOMPARE(w.CurrentFile(), FPaths[2]);  // the entry after the first one dropped
    QTest::keyClick(w.lbFiles, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.lbFiles->SelectedRows().size(), std::size_t{3});
    H->ClickSkip();
    QVERIFY(H->Lines().empty());
    QVERIFY(!w.btnStart->isHidden());
    for (std::size_t i = 0; i < FPaths.size(); ++i) QCOMPARE(ReadFileBytes(FPaths[i]), FBytes[i]);
  }

  // The preview shows old → new with the sources; a row and a column are unticked; Apply saves
  // the rest, the summary says what was left and why, the saved files leave the list, and one
  // Ctrl+Z puts every byte back.
  void previewApplyAndOneUndo() {
    TfrmMain& w = *H->Window;
    H->ClickRow(0);
    H->ClickRow(3, Qt::ShiftModifier);
    bool previewed = false;
    WhenModal<TfrmFixSelected>([&](TfrmFixSelected* dialog) {
      auto* apply = Child<QPushButton>(dialog, "btnApply");
      QTRY_VERIFY(apply->isEnabled());  // the files are read
      auto* table = Child<QTableView>(dialog, "tvPreview");
      const QAbstractItemModel* model = table->model();
      QCOMPARE(model->rowCount(), 4);
      QCOMPARE(CellText(model, 0, 1), QStringLiteral("Kestrel"));
      QCOMPARE(CellText(model, 0, 2), QStringLiteral("→ Low Tide"));
      QVERIFY(model->data(model->index(0, 2), Qt::ToolTipRole).toString().contains("ID3v1"));
      QCOMPARE(CellText(model, 0, 7), QStringLiteral("Kestrel - 01 - Low Tide.mp3"));
      QVERIFY2(CellText(model, 3, 7).contains(QStringLiteral("no title in any source")),
               qPrintable(CellText(model, 3, 7)));
      // The third row unticked from the keyboard, the year column by its tick.
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                        table->visualRect(model->index(2, 0)).center());
      QTest::keyClick(table, Qt::Key_Space);
      QCOMPARE(model->data(model->index(2, 0), Qt::CheckStateRole).toInt(), int{Qt::Unchecked});
      ClickCheckBox(Child<QCheckBox>(dialog, "cbSetYear"));
      QCOMPARE(CellText(model, 1, 5), QString());  // the ID3v2 year stays: there is none
      QTest::mouseClick(apply, Qt::LeftButton);
      auto* close = Child<QPushButton>(dialog, "btnClose");
      QTRY_COMPARE(close->text(), QStringLiteral("Close"));
      const QString summary = Child<QLabel>(dialog, "lbCounts")->text();
      QVERIFY2(summary.startsWith("Saved 2 files."), qPrintable(summary));
      QVERIFY2(summary.contains("Left alone, no title in any source: 1 file."),
               qPrintable(summary));
      QVERIFY2(summary.contains("Not ticked: 1 file."), qPrintable(summary));
      QVERIFY(Child<QPlainTextEdit>(dialog, "memoSummary")->toPlainText().contains("ID3v1"));
      previewed = true;
      QTest::mouseClick(close, Qt::LeftButton);
    });
    QTest::keyClick(w.lbFiles, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(previewed);

    const std::string kestrel = H->Files / "Kestrel - 01 - Low Tide.mp3";
    const std::string heron = H->Files / "Heron - 02 - Grey Water.mp3";
    QVERIFY(!platform::FileExists(FPaths[0]));
    QCOMPARE(Read(kestrel).V2Tag.Title, std::string("Low Tide"));
    QVERIFY(!Read(kestrel).V1Tag.HasTag);
    QCOMPARE(Read(heron).V2Tag.Year, std::string());
    QCOMPARE(ReadFileBytes(FPaths[2]), FBytes[2]);  // unticked
    QCOMPARE(H->Lines().size(), std::size_t{3});    // c, d and e stay listed
    std::vector<std::string> saved;
    QVERIFY(!LoadListFile(H->Work / "LIST.LIST", saved));
    QCOMPARE(saved, H->Lines());

    H->ShowWindow();  // the offscreen platform gives the window no activation back by itself
    H->Prompts.Answers.push_back(true);
    QTest::keyClick(w.lbFiles, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(!platform::FileExists(kestrel), qPrintable(H->Prompts.Asked.back().Text));
    QVERIFY(!platform::FileExists(heron));
    for (std::size_t i = 0; i < FPaths.size(); ++i) QCOMPARE(ReadFileBytes(FPaths[i]), FBytes[i]);
  }

 private:
  std::unique_ptr<TWindowHarness> H;
  std::vector<std::string> FPaths;
  std::vector<std::string> FBytes;
};

QTEST_MAIN(FixSelectedTest)
#include "fix_selected_test.moc"
