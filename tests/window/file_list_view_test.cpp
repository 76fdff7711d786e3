// The drawing of a list row, and the list model over the lines.
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "window/file_list_model.h"
#include "window_harness.h"

using namespace sorrelwright;
using namespace sorrelwright::test;

namespace {

// Builds a list line by hand: the path, then artist, title, album, genre and track, introduced by
// the bytes 1 to 5 in that order. Each byte is a literal of its own, so letters that follow cannot
// be read as more hex digits.
std::string LineWith(const std::string& path, const char* artist, const char* title,
                     const char* album, const char* genre, const char* track) {
  return path + "\x01" + artist + "\x02" + title + "\x03" + album + "\x04" + genre + "\x05" + track;
}

// The colour laid under every painted row. A pixel that still has it afterwards was not drawn on.
const QColor kUntouched(1, 2, 3);
constexpr int kWidth = 600;

}  // namespace

// Texts are checked without painting, through RowTextsOf. Placement and colours are checked by
// painting one row into an image and examining its pixels, and the model is checked on its own.
class FileListViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with rowTexts by name and runs that function once for each row added here.
  void rowTexts_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("genre");
    // Adds the line and returns the row, so the three expected texts can be streamed on in column
    // order. The reference return type is spelled out because QTestData cannot be copied.
    const auto row = [](const char* name, const char* artist, const char* title, const char* album,
                        const char* genre, const char* track) -> QTestData& {
      return QTest::newRow(name) << QString::fromStdString(LineWith("/m/a.mp3", artist, title, album, genre, track));
    };
    row("all", "Kestrel", "Low Tide", "Shoreline", "Pop", "7")
        << "Kestrel - Low Tide" << "(07) Shoreline" << "Pop";
    // A title of blanks counts as none and takes the " - " with it, while a missing artist, in the
    // next row, leaves the " - " standing.
    row("blank title", "Kestrel", "  ", "", "", "") << "Kestrel" << "" << "";
    row("no artist", "", "Low Tide", "", "", "") << " - Low Tide" << "" << "";
    // Blanks matter only in deciding whether a field is empty; the text itself is not trimmed. " K
    // " and "T " join to " K  - T ".
    row("untrimmed", " K ", "T ", " S", " G", "12") << " K  - T " << "(12)  S" << " G";
    // A track of 0 or one that is not a number gives no bracketed prefix, where 7 gives "(07) ".
    row("track 0", "K", "", "Shoreline", "", "0") << "K" << "Shoreline" << "";
    row("track letters", "K", "", "Shoreline", "", "x") << "K" << "Shoreline" << "";
    // A blank album drops the track number too: track 3 does not appear as "(03)".
    row("blank genre and album", "K", "", " ", "   ", "3") << "K" << "" << "";
  }
  void rowTexts() {
    QFETCH(QString, line);
    QFETCH(QString, left);
    QFETCH(QString, album);
    QFETCH(QString, genre);
    const TRowTexts texts = RowTextsOf(DecodeListLine(line.toStdString()));
    QCOMPARE(texts.Left, left);
    QCOMPARE(texts.Album, album);
    QCOMPARE(texts.Genre, genre);
  }

  void rowOfAMissingFileStaysBlank() {
    TTempFolder folder;
    // The row is painted as selected, so the test also shows that not even the highlight is drawn
    // for a file that is gone.
    const QImage image = PaintRow(LineWith(folder / "gone.mp3", "K", "T", "S", "Pop", "1"), true);
    QCOMPARE(CountPixels(image, kUntouched), image.width() * image.height());
  }

  void rowIsFilledAndItsTextsPlaced() {
    TTempFolder folder;
    const std::string path = folder / "a.mp3";
    // One byte is enough, as the row needs the file to exist but takes its texts from the line.
    WriteFileBytes(path, "x");
    const QImage image = PaintRow(LineWith(path, "Kestrel", "", "Shoreline", "Pop", "7"), false);
    QCOMPARE(CountPixels(image, kUntouched), 0);
    const QColor base = QPalette().color(QPalette::Active, QPalette::Base);
    // Text begins 2 pixels in from the left and ends at least 2 pixels before the right edge.
    const QRect ink = InkBounds(image, base);
    QVERIFY(ink.left() >= 2);
    // QRect::right() is the last column inside the rectangle. With 600 columns the last is 599, so
    // ink up to 597 leaves 598 and 599 clear.
    QVERIFY(ink.right() <= kWidth - 3);
    QVERIFY(ink.top() >= 2);
    // The album starts in the middle: ink right of the middle, nothing just before it.
    QVERIFY(InkBounds(image.copy(kWidth / 2, 0, 40, 16), base).isValid());
    // Columns 260 to 299 must be bare. The short artist text ends well before them, so ink here
    // would mean the album starts too early.
    QVERIFY(!InkBounds(image.copy(kWidth / 2 - 40, 0, 40, 16), base).isValid());
  }

  void selectedRowTakesTheHighlight() {
    TTempFolder folder;
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, "x");
    const QImage image = PaintRow(LineWith(path, "K", "", "", "", ""), true);
    // The last column lies in the margin kept free of text, so its colour is the row's fill alone.
    QCOMPARE(image.pixelColor(kWidth - 1, 8), QPalette().color(QPalette::Active, QPalette::Highlight));
  }

  void rowsAreSixteenHigh() {
    TFileListDelegate delegate;
    QStyleOptionViewItem option;
    QCOMPARE(delegate.sizeHint(option, QModelIndex()).height(), 16);
  }

  void modelKeepsTheLines() {
    TFileListModel model;
    model.SetLines({"a", "b", "c"});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("b"));
    // The address is kept to show that removing a later line leaves this one where it is in
    // memory, so a reference to it stays good.
    const std::string* first = &model.Line(0);
    model.RemoveLine(1);
    QCOMPARE(model.Lines(), (std::vector<std::string>{"a", "c"}));
    QCOMPARE(&model.Line(0), first);
    // An index past the end is ignored: two lines are left, and two remain.
    model.RemoveLine(5);
    QCOMPARE(model.Count(), 2);
  }

 private:
  static QImage PaintRow(const std::string& line, bool selected) {
    TFileListModel model;
    model.SetLines({line});
    TFileListDelegate delegate;
    QImage image(kWidth, 16, QImage::Format_RGB32);
    image.fill(kUntouched);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kWidth, 16);
    option.palette = QPalette();
    QFont font(QStringLiteral("Arial"));
    // The size is set in pixels, so the text does not grow with the screen's resolution.
    font.setPixelSize(11);
    option.font = font;
    if (selected) option.state |= QStyle::State_Selected;
    delegate.paint(&painter, option, model.index(0));
    // Painting is ended before the image is handed out, so no painter is still active on it.
    painter.end();
    return image;
  }

  static int CountPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
  }

  // The smallest rectangle holding every pixel that is not the background.
  static QRect InkBounds(const QImage& image, const QColor& background) {
    // Starts as a null rectangle, which uniting replaces with the first pixel found. If no pixel
    // differs it stays invalid, and callers use isValid() to ask whether there is ink.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != background) bounds |= QRect(x, y, 1, 1);
      }
    }
    return bounds;
  }
};

QTEST_MAIN(FileListViewTest)
#include "file_list_view_test.moc"
