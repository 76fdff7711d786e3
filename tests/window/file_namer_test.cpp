// The naming pattern dialog: preview, key filter, OK and Cancel.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "window/file_namer.h"

namespace sorrelwright {

class FileNamerTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsAsDesigned() {
    TfrmFileNamer dialog;
    QCOMPARE(dialog.windowTitle(), QString("File naming format"));
    QCOMPARE(dialog.size(), QSize(542, 228));
    QCOMPARE(dialog.edNaming->text(), QString());
    QCOMPARE(dialog.lbFileName->text(), QString("File Name"));
    QCOMPARE(dialog.Memo1->toPlainText(),
             QString("%0 = Title\n%1 = Artist\n%2 = Album\n%3 = Track (01 Format)"));
    QVERIFY(dialog.Memo1->isReadOnly());
    QCOMPARE(dialog.BitBtn2->text(), QString("&OK"));
    QCOMPARE(dialog.BitBtn1->text(), QString("&Cancel"));
    QVERIFY(dialog.BitBtn2->isDefault());
    QCOMPARE(dialog.BitBtn2->geometry(), QRect(381, 9, 75, 25));
    QCOMPARE(dialog.BitBtn1->geometry(), QRect(461, 9, 75, 25));
    QVERIFY(dialog.findChild<QLineEdit*>("edNaming") == dialog.edNaming);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
  }

  void Preview_data() {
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
    QTest::newRow("not cleaned") << "a/b?"
                                 << "a/b?.mp3";
  }
  void Preview() {
    QFETCH(QString, pattern);
    QFETCH(QString, preview);
    TfrmFileNamer dialog;
    dialog.edNaming->setText(pattern);
    QCOMPARE(dialog.lbFileName->text(), preview);
  }

  void ClearingPreviewsTheExtensionOnly() {
    TfrmFileNamer dialog;
    dialog.edNaming->setText("%0");
    dialog.edNaming->clear();
    QCOMPARE(dialog.lbFileName->text(), QString(".mp3"));
  }

  void EmptyPatternKeepsTheDesignCaption() {
    TfrmFileNamer dialog;
    dialog.edNaming->setText("");
    QCOMPARE(dialog.lbFileName->text(), QString("File Name"));
  }

  void KeyFilterSwallowsNameBreakingCharacters() {
    TfrmFileNamer dialog;
    dialog.show();
    QTest::keyClicks(dialog.edNaming, "a/b\\c:d*e?f\"g<h>i|j");
    QCOMPARE(dialog.edNaming->text(), QString("abcdefghij"));
    QTest::keyClicks(dialog.edNaming, " %3");
    QCOMPARE(dialog.lbFileName->text(), QString("abcdefghij 01.mp3"));
    QTest::keyClick(dialog.edNaming, Qt::Key_Backspace);
    QCOMPARE(dialog.edNaming->text(), QString("abcdefghij %"));
  }

  void PastedTextIsNotFiltered() {
    TfrmFileNamer dialog;
    QGuiApplication::clipboard()->setText("%1/%0");
    dialog.edNaming->paste();
    QCOMPARE(dialog.edNaming->text(), QString("%1/%0"));
    QCOMPARE(dialog.lbFileName->text(), QString("Artist/Title.mp3"));
  }

  void OkAccepts() {
    TfrmFileNamer dialog;
    dialog.edNaming->setText("%0");
    dialog.show();
    QTest::keyClick(dialog.edNaming, Qt::Key_Return);  // the default button
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.edNaming->text(), QString("%0"));

    TfrmFileNamer clicked;
    clicked.show();
    clicked.BitBtn2->click();
    QCOMPARE(clicked.result(), int(QDialog::Accepted));
  }

  void CancelAndEscapeReject() {
    TfrmFileNamer dialog;
    dialog.show();
    dialog.BitBtn1->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    TfrmFileNamer escaped;
    escaped.show();
    escaped.setResult(QDialog::Accepted);
    QTest::keyClick(escaped.edNaming, Qt::Key_Escape);
    QCOMPARE(escaped.result(), int(QDialog::Rejected));
    QVERIFY(!escaped.isVisible());
  }
};

}  // namespace sorrelwright

QTEST_MAIN(sorrelwright::FileNamerTest)
#include "file_namer_test.moc"
