/*
 * Puts questions to the user in modal boxes: each method builds its box or folder dialog on the
 * stack, waits in exec() and turns the outcome into a bool, an enum value or a path. The message
 * boxes take their title from BoxTitle(). Leaving without a choice gives the answer that changes
 * least: No, Cancel or an empty path.
 */
#include "window/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace sorrelwright {

namespace {

// The boxes carry their window's title up to the gap before the address ("Sorrelwright", or
// "Sorrelwright Busy"), or the program's name.
QString BoxTitle(const QWidget* parent) {
  if (parent == nullptr) return QCoreApplication::applicationName();
  // A title without two spaces in a row comes back whole.
  return parent->window()->windowTitle().section(QStringLiteral("  "), 0, 0);
}

}  // namespace

bool TDialogPrompts::Ask(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, BoxTitle(parent), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  // Escape or closing the box gives No, as it is the only button with the No role.
  return box.exec() != QMessageBox::No;
}

bool TDialogPrompts::AskDefaultNo(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, BoxTitle(parent), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  // Enter on the untouched box then answers No.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

TUnsavedAnswer TDialogPrompts::AskUnsaved(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, BoxTitle(parent), text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  // Closing the box counts as Cancel, which the default branch below returns.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return TUnsavedAnswer::Save;
    case QMessageBox::Discard:
      return TUnsavedAnswer::Discard;
    default:
      return TUnsavedAnswer::Cancel;
  }
}

void TDialogPrompts::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, BoxTitle(parent), text, QMessageBox::Ok, parent);
  box.exec();
}

QString TDialogPrompts::ChooseFolder(QWidget* parent, const QString& title, const QString& root,
                                     const QString& start) {
  QFileDialog dialog(parent, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // Qt's own dialog: the native one cannot be kept inside a root folder.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Keeps the dialog inside the root: leaving it returns to the root.
  const QString rootPath = QDir::cleanPath(root);
  // The closing slash keeps a sibling out: /music2 does not start with /music/. A root of /
  // already ends in one and must not become //.
  const QString rootPrefix = rootPath.endsWith('/') ? rootPath : rootPath + '/';
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                   [&dialog, rootPath, rootPrefix](const QString& folder) {
                     const QString clean = QDir::cleanPath(folder);
                     if (clean != rootPath && !clean.startsWith(rootPrefix)) {
                       dialog.setDirectory(rootPath);
                     }
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace sorrelwright
