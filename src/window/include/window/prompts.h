// The prompts seam: every question, error box and folder choice of the windows goes through one
// small interface, so that the program shows real dialogs and the tests answer from a script.
#pragma once

#include <QString>

class QWidget;

namespace sorrelwright {

// The answers to the question about unsaved edits.
enum class TUnsavedAnswer { Save, Discard, Cancel };

class TPrompts {
 public:
  virtual ~TPrompts() = default;

  // A modal question with the information icon and the buttons Yes and No.
  // Every answer but No counts as yes (closing the box included).
  virtual bool Ask(QWidget* parent, const QString& text) = 0;
  // Like Ask, with No as the default button: for a question whose yes does much.
  virtual bool AskDefaultNo(QWidget* parent, const QString& text) = 0;
  // Edits would be left: Save, Discard or Cancel (Save the default, Escape cancels).
  virtual TUnsavedAnswer AskUnsaved(QWidget* parent, const QString& text) = 0;
  // A modal box with the error icon and the button OK.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // The folder chooser: file-system folders only, limited to `root`, opening at `start`.
  // Returns the chosen folder, or an empty text when the user cancels.
  virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& root,
                               const QString& start) = 0;
};

// The program's prompts: QMessageBox and QFileDialog.
class TDialogPrompts : public TPrompts {
 public:
  bool Ask(QWidget* parent, const QString& text) override;
  bool AskDefaultNo(QWidget* parent, const QString& text) override;
  TUnsavedAnswer AskUnsaved(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  QString ChooseFolder(QWidget* parent, const QString& title, const QString& root,
                       const QString& start) override;
};

}  // namespace sorrelwright
