// The program as the desktop sees it: desktop entry, window icon, the standard icons of the
// naming dialog's buttons, and scaling on a screen of high density.
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QStyle>

#include "window/desktop_identity.h"
#include "window/file_namer.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// The icon drawn at `size` pixels, or a null image.
QImage Drawn(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size)).toImage();
}

}  // namespace

class DesktopIdentityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDesktopIdentity(); }

  void namesItsDesktopEntry() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.sorrelwright.Sorrelwright"));
    // No display name, which the desktop would append to the window's title a second time.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  }

  // The test's desktop has no icon theme with the program's icon: the built-in drawing stands in.
  void windowIconIsTheDrawing() {
    const QImage drawn = Drawn(QGuiApplication::windowIcon(), 64);
    QVERIFY(!drawn.isNull());
    QVERIFY(drawn == Drawn(QIcon(":/icons/org.sorrelwright.Sorrelwright.svg"), 64));
    // A drawing, not an empty square: its middle is painted.
    QVERIFY(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)) > 0);
    // Drawn from the vector at any size, not scaled from a small picture.
    QCOMPARE(Drawn(QGuiApplication::windowIcon(), 256).size(), QSize(256, 256));

    TWindowHarness harness;
    QVERIFY(Drawn(harness.Window->windowIcon(), 64) == drawn);
  }

  void namingDialogButtonsShowTheStylesIcons() {
    TfrmFileNamer dialog;
    const struct {
      QPushButton* Button;
      QStyle::StandardPixmap Icon;
    } buttons[] = {{Child<QPushButton>(&dialog, "BitBtn2"), QStyle::SP_DialogOkButton},
                   {Child<QPushButton>(&dialog, "BitBtn1"), QStyle::SP_DialogCancelButton}};
    for (const auto& [button, icon] : buttons) {
      const QImage expected = Drawn(dialog.style()->standardIcon(icon), 16);
      QVERIFY(!expected.isNull());
      QVERIFY(Drawn(button->icon(), 16) == expected);
    }
  }
};

QTEST_MAIN(DesktopIdentityTest)
#include "desktop_identity_test.moc"
