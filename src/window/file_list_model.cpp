#include "window/file_list_model.h"

#include <QPainter>

#include "library/list_order.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "qt_text.h"
#include "text/text.h"

namespace sorrelwright {

int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  if (role == Qt::DisplayRole) return ToQString(Line(index.row()));
  if (role == Qt::AccessibleTextRole) return SpokenText(DecodeListLine(Line(index.row())));
  return {};
}

// "Artist – Title (file name)"; a blank artist or title is left out with its dash.
QString SpokenText(const TListItem& item) {
  const QString artist = ToQString(Trim(item.Artist));
  const QString title = ToQString(Trim(item.Title));
  QString text = artist;
  if (!artist.isEmpty() && !title.isEmpty()) text += QStringLiteral(" – ");
  text += title;
  const QString name = PathToQString(platform::FileNamePart(item.FileName));
  return text.isEmpty() ? name : text + QStringLiteral(" (") + name + QLatin1Char(')');
}

void TFileListModel::SetLines(std::vector<std::string> lines) {
  beginResetModel();
  FLines = std::move(lines);
  endResetModel();
}

void TFileListModel::SortLines() {
  beginResetModel();
  SortListLines(FLines);
  endResetModel();
}

void TFileListModel::RemoveLine(int row) {
  if (row < 0 || row >= Count()) return;
  beginRemoveRows(QModelIndex(), row, row);
  FLines.erase(FLines.begin() + row);
  endRemoveRows();
}

TRowTexts RowTextsOf(const TListItem& item) {
  TRowTexts texts;
  texts.Left = ToQString(item.Artist);
  if (!IsBlank(item.Title)) texts.Left += QStringLiteral(" - ") + ToQString(item.Title);
  if (!IsBlank(item.Genre)) texts.Genre = ToQString(item.Genre);
  if (!IsBlank(item.Album)) {
    texts.Album = ToQString(item.Album);
    if (StrToIntDef(item.Track, 0) > 0) {
      texts.Album =
          QStringLiteral("(") + ToQString(item.Track) + QStringLiteral(") ") + texts.Album;
    }
  }
  return texts;
}

namespace {

// Draws a text with its top left corner at (x, y) over an opaque background of the row colour,
// so that a later text covers an earlier one where they meet.
void DrawOpaqueText(QPainter& painter, int x, int y, const QString& text,
                    const QBrush& background) {
  const QFontMetrics metrics = painter.fontMetrics();
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(box, background);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

void TFileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto* model = qobject_cast<const TFileListModel*>(index.model());
  if (model == nullptr || index.row() < 0 || index.row() >= model->Count()) return;
  TListItem item;
  DecodeListLine(model->Line(index.row()), item);
  // A file moved or deleted behind our back leaves its row blank, selection included.
  if (!platform::FileExists(item.FileName)) return;

  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QBrush background =
      option.palette.brush(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
  const QColor foreground =
      option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);

  painter->save();
  painter->setFont(option.font);
  painter->setPen(foreground);
  const QRect& rect = option.rect;
  painter->fillRect(rect, background);

  const TRowTexts texts = RowTextsOf(item);
  const int y = rect.top() + 2;
  DrawOpaqueText(*painter, rect.left() + 2, y, texts.Left, background);
  if (!texts.Genre.isEmpty()) {
    const int right = rect.left() + rect.width();
    const int x = right - (painter->fontMetrics().horizontalAdvance(texts.Genre) + 2);
    DrawOpaqueText(*painter, x, y, texts.Genre, background);
  }
  if (!texts.Album.isEmpty())
    DrawOpaqueText(*painter, rect.width() / 2, y, texts.Album, background);
  painter->restore();
}

// Rows ask for no width of their own: the list makes each as wide as its viewport.
QSize TFileListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {1, kRowHeight};
}

}  // namespace sorrelwright
