// Acting on a modal dialog from a test: the act runs once the dialog is up, inside its modal
// loop. A check that fails inside the act returns from it with the dialog still open; the
// dialog is then closed here, so that the failure is reported at once instead of the test
// waiting on a dialog nobody answers.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace sorrelwright::test {

// Closes a modal widget the act left open: a dialog by its reject, anything else by close.
inline void CloseLeftOpen(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

// Runs `act` (taking a T*) on the modal widget of type T once it is shown. Events processed
// before the dialog opens re-arm the wait; a wait left from a test that has ended stops.
template <class T = QWidget, class Act>
void WhenModal(Act act, QByteArray testFunction = QTest::currentTestFunction()) {
  QTimer::singleShot(0, [act, testFunction] {
    if (testFunction != QTest::currentTestFunction()) return;
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      WhenModal<T>(act, testFunction);
      return;
    }
    QPointer<QWidget> modal(dialog);
    act(dialog);
    if (modal == nullptr || !modal->isVisible()) return;
    CloseLeftOpen(modal);
    if (!QTest::currentTestFailed()) QFAIL("the dialog was left open");
  });
}

}  // namespace sorrelwright::test
