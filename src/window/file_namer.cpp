/*
 * Every change to the pattern, typed or set, runs through edNamingChange, which rebuilds the
 * preview, shows the reason a pattern cannot be used and switches OK to match. Characters barred
 * from file names are stopped earlier, in the event filter, before the edit box sees the key. The
 * constructor makes the first pass itself, with sample values until PreviewFor supplies a file.
 */
#include "file_namer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

#include "named.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "screen_centre.h"

namespace sorrelwright {

namespace {

QFont DialogFont() {
  QFont font("Arial");
  font.setPixelSize(11);
  return font;
}

QString TypedRefusal(QChar character) {
  const QString shown = QStringLiteral("\"%1\"").arg(character);
  if (character == QLatin1Char('/'))
    return shown + QStringLiteral(
                       " cannot stand in a file name (it would not make a folder); "
                       "it was not typed.");
  return shown + QStringLiteral(" cannot stand in a file name; it was not typed.");
}

}  // namespace

// The test is for nine characters, one at a time. It covers typing only; text that arrives by
// paste or SetPattern is judged by NamingPatternProblem in edNamingChange.
bool IsRefusedNamingCharacter(QChar character) {
  return QStringView(u"\\/:*?\"<>|").contains(character);
}

// The window flags leave a title bar without a close button. The fixed size must be set before the
// panel is placed, because height() is read for it: 228 - 41 puts the panel at y = 187.
TfrmFileNamer::TfrmFileNamer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmFileNamer");
  setWindowTitle("File naming format");
  setFont(DialogFont());
  setFixedSize(542, 228);

  Panel1 = Named(new QWidget(this), "Panel1");
  Panel1->setGeometry(0, height() - 41, 542, 41);
  BitBtn1 = Named(
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "&Cancel", Panel1),
      "BitBtn1");
  BitBtn1->setGeometry(461, 9, 75, 25);
  // Without this, Cancel could become the button that Enter presses while it has the focus.
  BitBtn1->setAutoDefault(false);
  BitBtn2 = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", Panel1),
                  "BitBtn2");
  BitBtn2->setGeometry(381, 9, 75, 25);
  BitBtn2->setDefault(true);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmFileNamer::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  edNaming = Named(new QLineEdit(this), "edNaming");
  edNaming->setGeometry(20, 20, 506, 22);
  edNaming->setAccessibleName("Naming pattern");
  edNaming->installEventFilter(this);
  connect(edNaming, &QLineEdit::textChanged, this, &TfrmFileNamer::edNamingChange);

  lbFileName = Named(new QLabel("File Name", this), "lbFileName");
  lbFileName->setAccessibleName("New file name");
  lbFileName->move(20, 55);
  lbFileName->adjustSize();

  Memo1 = Named(new QPlainTextEdit(this), "Memo1");
  Memo1->setGeometry(20, 85, 436, 64);
  Memo1->setReadOnly(true);
  // No frame, no scroll bars and the button colour make the read-only box look like plain text on
  // the dialog. The viewport needs its own background role because it paints the area behind the
  // text.
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->document()->setDocumentMargin(1);
  Memo1->setBackgroundRole(QPalette::Button);
  Memo1->viewport()->setBackgroundRole(QPalette::Button);
  Memo1->viewport()->setAutoFillBackground(true);
  Memo1->setPlainText("%0 = Title\n%1 = Artist\n%2 = Album\n%3 = Track (01 Format)");
  Memo1->setAccessibleName("Placeholders");

  lbProblem = Named(new QLabel(this), "lbProblem");
  lbProblem->setGeometry(20, 156, 506, 26);
  lbProblem->setWordWrap(true);
  QPalette red = lbProblem->palette();
  red.setColor(QPalette::WindowText, QColor(200, 0, 0));
  lbProblem->setPalette(red);

  // The buttons' panel first (Cancel, then OK), then the pattern, then the legend.
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, edNaming);
  setTabOrder(edNaming, Memo1);
  edNaming->setFocus();
  // The box is still empty, so textChanged has not fired; this call sets the first preview,
  // message and OK state.
  edNamingChange();
  CentreOnScreen(this);
}

// The fields and path are stored as copies, so the caller's objects need not outlive the call.
void TfrmFileNamer::PreviewFor(const TNamingFields& fields, const std::string& currentPath) {
  FPreviewSource = TPreviewSource{fields, currentPath};
  edNamingChange();
}

void TfrmFileNamer::SetPattern(const QString& pattern) {
  edNaming->setText(pattern);
  edNamingChange();  // also when the text was already this one
}

QString TfrmFileNamer::Pattern() const {
  return edNaming->text();
}

void TfrmFileNamer::accept() {
  // The pattern is checked again here because accept() is public and can be reached without the OK
  // button.
  if (!NamingPatternProblem(ToStdString(Pattern())).empty()) return;
  QDialog::accept();
}

bool TfrmFileNamer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edNaming && event->type() == QEvent::KeyPress) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // Arrows and other keys without text give an empty string and pass on. For a typed "?" the
    // filter returns true, so the text stays as it was, textChanged does not fire and the refusal
    // remains until the next edNamingChange.
    if (typed.size() == 1 && IsRefusedNamingCharacter(typed.front())) {
      lbProblem->setText(TypedRefusal(typed.front()));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The name the pattern gives: the shown file's, numbered as a save would number it.
QString TfrmFileNamer::PreviewName(const std::string& pattern) const {
  if (!FPreviewSource) return ToQString(PreviewFileName(pattern));
  // BuildTargetName works from the file's whole path; only the last part of its result is shown.
  return PathToQString(platform::FileNamePart(
      BuildTargetName(pattern, FPreviewSource->Fields, FPreviewSource->Path)));
}

void TfrmFileNamer::edNamingChange() {
  const std::string pattern = ToStdString(Pattern());
  lbFileName->setText(PreviewName(pattern));
  // No layout manages this label, so it must be resized to fit each new name.
  lbFileName->adjustSize();
  const std::string problem = NamingPatternProblem(pattern);
  lbProblem->setText(ToQString(problem));
  BitBtn2->setEnabled(problem.empty());
}

}  // namespace sorrelwright
