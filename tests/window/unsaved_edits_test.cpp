// Edits of the ID3v2 boxes are never dropped without a question: leaving the shown entry by a
// click on another, Skip, a list command or closing the window asks Save / Discard / Cancel.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/files.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;
using TKind = TScriptedPrompts::TKind;

class UnsavedEditsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    H = std::make_unique<TWindowHarness>();
    FFirst = H->Add("a.mp3", TTagFields{.Artist = "Kestrel", .Title = "Low Tide"});
    FSecond = H->Add("b.mp3", TTagFields{.Artist = "Heron", .Title = "Grey"});
    H->ShowFiles({FFirst, FSecond});
    H->ShowWindow();
    Child<QCheckBox>(H->Window->panSave, "cbRenameFile")->setChecked(false);
    FFirstBytes = ReadFileBytes(FFirst);
  }
  void cleanup() { H.reset(); }

  void noEditsNoQuestion() {
    H->ClickRow(1);
    QCOMPARE(H->Window->CurrentFile(), FSecond);
    QVERIFY(H->Prompts.Texts(TKind::Unsaved).isEmpty());
  }

  // Typing and typing back is no edit.
  void textTypedBackIsNoEdit() {
    TypeIntoArtist("x");
    QTest::keyClick(Artist(), Qt::Key_Backspace);
    H->ClickRow(1);
    QVERIFY(H->Prompts.Texts(TKind::Unsaved).isEmpty());
  }

  void cancelKeepsTheEntryAndTheEdit() {
    TypeIntoArtist(" Jr");
    H->ClickRow(1);  // the queue is empty: Cancel
    QCOMPARE(H->Prompts.Texts(TKind::Unsaved).size(), 1);
    QVERIFY(H->Prompts.Texts(TKind::Unsaved).front().contains(QString::fromStdString(FFirst)));
    QCOMPARE(H->Window->CurrentFile(), FFirst);
    QCOMPARE(H->Window->SelectedIndex(), 0);
    QCOMPARE(Artist()->text(), QStringLiteral("Kestrel Jr"));
    QCOMPARE(ReadFileBytes(FFirst), FFirstBytes);
  }

  void discardShowsTheOtherEntry() {
    TypeIntoArtist(" Jr");
    H->Prompts.UnsavedAnswers = {TUnsavedAnswer::Discard};
    H->ClickRow(1);
    QCOMPARE(H->Window->CurrentFile(), FSecond);
    QCOMPARE(H->Window->SelectedIndex(), 1);
    QCOMPARE(ReadFileBytes(FFirst), FFirstBytes);
    QCOMPARE(H->Lines().size(), std::size_t{2});
  }

  // Save writes the edit, takes the entry off the list as a Save does, and shows the entry
  // that was clicked.
  void saveWritesAndGoesOn() {
    TypeIntoArtist(" Jr");
    H->Prompts.UnsavedAnswers = {TUnsavedAnswer::Save};
    H->ClickRow(1);
    TMP3File saved;
    saved.Load(FFirst);
    QCOMPARE(saved.V2Tag.Artist, std::string("Kestrel Jr"));
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(FSecond)});
    QCOMPARE(H->Window->CurrentFile(), FSecond);
    QCOMPARE(H->Window->SelectedIndex(), 0);
  }

  // Skip, Sort and a copy button's edit: each asks; Cancel leaves the list as it was.
  void skipAndListCommandsAsk() {
    QTest::mouseClick(Child<QLineEdit>(H->Window->panTags, "edTitle_v2"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>(H->Window->panTags, "edTitle_v2"), "!");
    H->ClickSkip();
    H->Choose(H->Window->menuitemSort);
    QCOMPARE(H->Prompts.Texts(TKind::Unsaved).size(), 2);
    QCOMPARE(H->Lines().size(), std::size_t{2});
    QCOMPARE(H->Window->CurrentFile(), FFirst);

    H->Prompts.UnsavedAnswers = {TUnsavedAnswer::Discard};
    H->ClickSkip();
    QCOMPARE(H->Lines(), std::vector<std::string>{LineOf(FSecond)});
    QCOMPARE(ReadFileBytes(FFirst), FFirstBytes);
  }

  void closingTheWindowAsks() {
    TypeIntoArtist(" Jr");
    QVERIFY(!H->Window->close());  // Cancel
    QVERIFY(H->Window->isVisible());
    H->Prompts.UnsavedAnswers = {TUnsavedAnswer::Discard};
    QVERIFY(H->Window->close());
    QCOMPARE(ReadFileBytes(FFirst), FFirstBytes);
  }

 private:
  QLineEdit* Artist() const { return Child<QLineEdit>(H->Window->panTags, "edArtist_v2"); }
  void TypeIntoArtist(const QString& text) {
    QTest::mouseClick(Artist(), Qt::LeftButton);
    QTest::keyClick(Artist(), Qt::Key_End);
    QTest::keyClicks(Artist(), text);
  }

  std::unique_ptr<TWindowHarness> H;
  std::string FFirst;
  std::string FSecond;
  std::string FFirstBytes;
};

QTEST_MAIN(UnsavedEditsTest)
#include "unsaved_edits_test.moc"
