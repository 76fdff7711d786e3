// The program's prompts: real message boxes and folder chooser, answered by a timer once they
// are up.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "fixtures.h"
#include "modal.h"
#include "window/prompts.h"

using namespace sorrelwright;
using sorrelwright::test::WhenModal;

// Runs TDialogPrompts against real Qt dialogs and checks both what a dialog showed and what the
// call returned. The call blocks until its dialog closes, so a test first hands WhenModal a
// callback and only then makes the call. The callback copies the dialog's properties into locals
// held by reference and closes the dialog; the comparisons follow once the call is back.
class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  void questionHasInformationIconAndYesNo_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
  }
  void questionHasInformationIconAndYesNo() {
    QFETCH(int, button);
    QFETCH(bool, answer);
    TDialogPrompts prompts;
    QString text;
    // NoIcon is a start value that fails the comparison below if the callback never ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      box->button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(prompts.Ask(nullptr, QStringLiteral("Scan all hard drives?")), answer);
    QCOMPARE(text, QStringLiteral("Scan all hard drives?"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
  }

  void errorHasErrorIconAndOk() {
    TDialogPrompts prompts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString text;
    WhenModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      icon = box->icon();
      buttons = box->standardButtons();
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    prompts.ShowError(nullptr, QStringLiteral("Could not rename the file\r\nNo such file"));
    QCOMPARE(icon, QMessageBox::Critical);
    // A single button is an enum value while the recorded set is a flags type, so it is wrapped to
    // compare like with like.
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(text, QStringLiteral("Could not rename the file\r\nNo such file"));
  }

  void folderChooserOffersFoldersAndReturnsTheChoice() {
    test::TTempFolder folder;
    QDir(QString::fromStdString(folder.Path())).mkdir(QStringLiteral("music"));
    // Path() ends in "/", which QDir::absolutePath() leaves off: "/tmp/x/" becomes "/tmp/x" here,
    // and the choice becomes "/tmp/x/music".
    const QString start = QString::fromStdString(folder.Path()).chopped(1);
    const QString music = start + QStringLiteral("/music");
    TDialogPrompts prompts;
    QString title;
    QString opened;
    bool foldersOnly = false;
    WhenModal([&](QWidget* dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(dialog);
      title = chooser->windowTitle();
      opened = chooser->directory().absolutePath();
      // Directory mode limits the choice to a folder, and ShowDirsOnly keeps files out of the
      // view; the test wants both.
      foldersOnly = chooser->fileMode() == QFileDialog::Directory &&
                    chooser->testOption(QFileDialog::ShowDirsOnly);
      chooser->selectFile(music);
      // QFileDialog::accept() is protected, so the slot is reached by name through the
      // meta-object.
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QCOMPARE(prompts.ChooseFolder(nullptr, QStringLiteral("Select a start point"),
                                  QStringLiteral("/"), start),
             music);
    QCOMPARE(title, QStringLiteral("Select a start point"));
    QCOMPARE(opened, start);
    QVERIFY(foldersOnly);
  }

  void folderChooserCancelledGivesNothing() {
    TDialogPrompts prompts;
    WhenModal([](QWidget* dialog) { qobject_cast<QFileDialog*>(dialog)->reject(); });
    // A null QString equals an empty one, so either form of "no choice" passes.
    QCOMPARE(prompts.ChooseFolder(nullptr, QStringLiteral("Select a start point"),
                                  QStringLiteral("/"), QDir::homePath()),
             QString());
  }
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
