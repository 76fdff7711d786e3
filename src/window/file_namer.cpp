#include "file_namer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

#include "library/naming.h"
#include "qt_text.h"
#include "screen_centre.h"

namespace sorrelwright {

namespace {

QFont DialogFont() {
  QFont font("Arial");
  font.setPixelSize(11);
  return font;
}

}  // namespace

bool IsRefusedNamingCharacter(QChar character) {
  return QStringView(u"\\/:*?\"<>|").contains(character);
}

TfrmFileNamer::TfrmFileNamer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmFileNamer");
  setWindowTitle("File naming format");
  setFont(DialogFont());
  setFixedSize(542, 228);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, height() - 41, 542, 41);
  BitBtn1 =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "&Cancel", Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(461, 9, 75, 25);
  BitBtn1->setAutoDefault(false);
  BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", Panel1);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(381, 9, 75, 25);
  BitBtn2->setDefault(true);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  edNaming = new QLineEdit(this);
  edNaming->setObjectName("edNaming");
  edNaming->setGeometry(20, 20, 506, 22);
  edNaming->installEventFilter(this);
  connect(edNaming, &QLineEdit::textChanged, this, &TfrmFileNamer::edNamingChange);

  lbFileName = new QLabel("File Name", this);
  lbFileName->setObjectName("lbFileName");
  lbFileName->move(20, 55);
  lbFileName->adjustSize();

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(20, 85, 436, 64);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->document()->setDocumentMargin(1);
  Memo1->setBackgroundRole(QPalette::Button);
  Memo1->viewport()->setBackgroundRole(QPalette::Button);
  Memo1->viewport()->setAutoFillBackground(true);
  Memo1->setPlainText("%0 = Title\n%1 = Artist\n%2 = Album\n%3 = Track (01 Format)");

  // The buttons' panel first (Cancel, then OK), then the pattern, then the legend.
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, edNaming);
  setTabOrder(edNaming, Memo1);
  edNaming->setFocus();
  CentreOnScreen(this);
}

bool TfrmFileNamer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edNaming && event->type() == QEvent::KeyPress) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed.size() == 1 && IsRefusedNamingCharacter(typed.front())) return true;  // swallowed
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmFileNamer::edNamingChange(const QString& text) {
  lbFileName->setText(ToQString(PreviewFileName(ToStdString(text))));
  lbFileName->adjustSize();
}

}  // namespace sorrelwright
