// The naming pattern dialog: the preview, the refused patterns and characters, OK and Cancel,
// all through keys and clicks on the dialog's own controls.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "window/file_namer.h"
#include "window_harness.h"

namespace sorrelwright {

using test::Child;
using test::ClickButton;
using test::TTempFolder;
using test::TypeOver;

namespace {

QLineEdit* PatternBox(TfrmFileNamer& dialog) {
  return Child<QLineEdit>(&dialog, "edNaming");
}
QString Preview(TfrmFileNamer& dialog) {
  return Child<QLabel>(&dialog, "lbFileName")->text();
}
QString Problem(TfrmFileNamer& dialog) {
  return Child<QLabel>(&dialog, "lbProblem")->text();
}
QPushButton* OkButton(TfrmFileNamer& dialog) {
  return Child<QPushButton>(&dialog, "BitBtn2");
}

}  // namespace

class FileNamerTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsAsDesigned() {
    TfrmFileNamer dialog;
    QCOMPARE(dialog.windowTitle(), QString("File naming format"));
    QCOMPARE(dialog.size(), QSize(542, 228));
    QCOMPARE(PatternBox(dialog)->text(), QString());
    QCOMPARE(Child<QPlainTextEdit>(&dialog, "Memo1")->toPlainText(),
             QString("%0 = Title\n%1 = Artist\n%2 = Album\n%3 = Track (01 Format)"));
    QVERIFY(Child<QPlainTextEdit>(&dialog, "Memo1")->isReadOnly());
    auto* cancel = Child<QPushButton>(&dialog, "BitBtn1");
    QCOMPARE(OkButton(dialog)->text(), QString("&OK"));
    QCOMPARE(cancel->text(), QString("&Cancel"));
    QVERIFY(OkButton(dialog)->isDefault());
    QCOMPARE(OkButton(dialog)->geometry(), QRect(381, 9, 75, 25));
    QCOMPARE(cancel->geometry(), QRect(461, 9, 75, 25));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    // The empty box makes no name: OK waits for a pattern, and the dialog says why.
    QVERIFY(!OkButton(dialog)->isEnabled());
    QVERIFY(Problem(dialog).contains("empty"));
  }

  void SamplePreview_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("preview");
    QTest::newRow("default") << "%1 - %3 - %0"
                             << "Artist - 01 - Title.mp3";
    QTest::newRow("track and dot") << "%3. %0"
                                   << "01. Title.mp3";
    QTest::newRow("title twice") << "%0%0"
                                 << "TitleTitle.mp3";
    QTest::newRow("album") << "%2 (%1)"
                           << "Album (Artist).mp3";
    QTest::newRow("no placeholder") << "plain"
                                    << "plain.mp3";
    QTest::newRow("other percents stay") << "%4 %% 100%"
                                         << "%4 %% 100%.mp3";
  }
  // Without a shown file the preview uses sample values.
  void SamplePreview() {
    QFETCH(QString, pattern);
    QFETCH(QString, preview);
    TfrmFileNamer dialog;
    dialog.show();
    QTest::keyClicks(PatternBox(dialog), pattern);
    QCOMPARE(Preview(dialog), preview);
    QVERIFY(OkButton(dialog)->isEnabled());
    QCOMPARE(Problem(dialog), QString());
  }

  // With a shown file the preview is the name a save would give it: its values, cleaned, and
  // numbered while another file holds the name.
  void PreviewNamesTheShownFile() {
    TTempFolder folder;
    test::WriteFileBytes(folder / "Kestrel - 07 - Low Tide.mp3", "other");
    TfrmFileNamer dialog;
    dialog.PreviewFor({.Title = "Low Tide", .Artist = "Kestrel", .Album = "Shore?", .Track = "7"},
                      folder / "track07.mp3");
    dialog.SetPattern("%1 - %3 - %0");
    dialog.show();
    QCOMPARE(Preview(dialog), QString("Kestrel - 07 - Low Tide (1).mp3"));
    TypeOver(PatternBox(dialog), "%2 %0");
    QCOMPARE(Preview(dialog), QString("Shore Low Tide.mp3"));
  }

  void RefusedPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("reason");
    QTest::newRow("blanks") << "   "
                            << "empty";
    QTest::newRow("separators") << " - "
                                << "makes no name";
    QTest::newRow("extension only") << ".mp3"
                                    << "begins with a dot";
    QTest::newRow("hidden") << ".%0"
                            << "begins with a dot";
  }
  // OK stays off, and neither a click nor Enter closes the dialog with such a pattern.
  void RefusedPatterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, reason);
    TfrmFileNamer dialog;
    dialog.SetPattern("%0");
    dialog.show();
    TypeOver(PatternBox(dialog), pattern);
    QCOMPARE(PatternBox(dialog)->text(), pattern);
    QVERIFY2(Problem(dialog).contains(reason), qPrintable(Problem(dialog)));
    QVERIFY(!OkButton(dialog)->isEnabled());
    ClickButton(&dialog, "BitBtn2");
    QTest::keyClick(PatternBox(dialog), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A pattern that makes a name again takes the reason away.
    TypeOver(PatternBox(dialog), "x%1");
    QCOMPARE(Problem(dialog), QString());
    QVERIFY(OkButton(dialog)->isEnabled());
  }

  // A refused character never reaches the box, and the dialog says so; the next key that
  // changes the pattern takes the words away.
  void TypedSlashIsRefusedWithTheReason() {
    TfrmFileNamer dialog;
    dialog.show();
    QTest::keyClicks(PatternBox(dialog), "%1/");
    QCOMPARE(PatternBox(dialog)->text(), QString("%1"));
    QVERIFY2(Problem(dialog).startsWith("\"/\" cannot stand in a file name"),
             qPrintable(Problem(dialog)));
    QVERIFY(Problem(dialog).contains("not typed"));
    QTest::keyClicks(PatternBox(dialog), "%0");
    QCOMPARE(Problem(dialog), QString());
    for (const char* typed : {"\\", ":", "*", "?", "\"", "<", ">", "|"}) {
      QTest::keyClicks(PatternBox(dialog), typed);
      QCOMPARE(PatternBox(dialog)->text(), QString("%1%0"));
      QVERIFY2(Problem(dialog).startsWith(QString("\"%1\"").arg(typed)),
               qPrintable(Problem(dialog)));
    }
    QTest::keyClick(PatternBox(dialog), Qt::Key_Backspace);
    QCOMPARE(PatternBox(dialog)->text(), QString("%1%"));
  }

  // Pasted text is not filtered, but a "/" in it is refused as a whole pattern.
  void PastedSlashIsRefused() {
    TfrmFileNamer dialog;
    dialog.show();
    QGuiApplication::clipboard()->setText("%1/%0");
    QTest::mouseClick(PatternBox(dialog), Qt::LeftButton);
    QTest::keyClick(PatternBox(dialog), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(PatternBox(dialog)->text(), QString("%1/%0"));
    QVERIFY(Problem(dialog).contains("\"/\""));
    QVERIFY(!OkButton(dialog)->isEnabled());
  }

  void OkAccepts() {
    TfrmFileNamer dialog;
    dialog.SetPattern("%0");
    dialog.show();
    QTest::keyClick(PatternBox(dialog), Qt::Key_Return);  // the default button
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Pattern(), QString("%0"));

    TfrmFileNamer clicked;
    clicked.show();
    QTest::keyClicks(PatternBox(clicked), "%3 %0");
    ClickButton(&clicked, "BitBtn2");
    QCOMPARE(clicked.result(), int(QDialog::Accepted));
    QCOMPARE(clicked.Pattern(), QString("%3 %0"));
  }

  void CancelAndEscapeReject() {
    TfrmFileNamer dialog;
    dialog.show();
    ClickButton(&dialog, "BitBtn1");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    TfrmFileNamer escaped;
    escaped.SetPattern("%0");
    escaped.show();
    escaped.setResult(QDialog::Accepted);
    QTest::keyClick(PatternBox(escaped), Qt::Key_Escape);
    QCOMPARE(escaped.result(), int(QDialog::Rejected));
    QVERIFY(!escaped.isVisible());
  }
};

}  // namespace sorrelwright

QTEST_MAIN(sorrelwright::FileNamerTest)
#include "file_namer_test.moc"
