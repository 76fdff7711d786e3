// A scripted stand-in for the prompts seam: it records every prompt and answers from queues.
// An empty queue answers yes to a question and cancels a folder choice.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "window/prompts.h"

namespace sorrelwright::test {

class TScriptedPrompts : public TPrompts {
 public:
  enum class TKind { Question, QuestionDefaultNo, Unsaved, Error, Folder };
  struct TRecord {
    TKind Kind;
    QString Text;   // question or error text; the folder chooser's title
    QString Root;   // folder chooser only
    QString Start;  // folder chooser only
  };

  std::deque<bool> Answers;
  // An empty queue cancels.
  std::deque<TUnsavedAnswer> UnsavedAnswers;
  std::deque<QString> Folders;
  std::vector<TRecord> Asked;

  bool Ask(QWidget*, const QString& text) override {
    Asked.push_back({TKind::Question, text, {}, {}});
    if (Answers.empty()) return true;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  bool AskDefaultNo(QWidget*, const QString& text) override {
    Asked.push_back({TKind::QuestionDefaultNo, text, {}, {}});
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  TUnsavedAnswer AskUnsaved(QWidget*, const QString& text) override {
    Asked.push_back({TKind::Unsaved, text, {}, {}});
    if (UnsavedAnswers.empty()) return TUnsavedAnswer::Cancel;
    const TUnsavedAnswer answer = UnsavedAnswers.front();
    UnsavedAnswers.pop_front();
    return answer;
  }
  void ShowError(QWidget*, const QString& text) override {
    Asked.push_back({TKind::Error, text, {}, {}});
  }
  QString ChooseFolder(QWidget*, const QString& title, const QString& root,
                       const QString& start) override {
    Asked.push_back({TKind::Folder, title, root, start});
    if (Folders.empty()) return {};
    QString folder = Folders.front();
    Folders.pop_front();
    return folder;
  }

  // The texts of the prompts of one kind, in the order they came.
  QStringList Texts(TKind kind) const {
    QStringList texts;
    for (const TRecord& record : Asked) {
      if (record.Kind == kind) texts << record.Text;
    }
    return texts;
  }
};

}  // namespace sorrelwright::test
