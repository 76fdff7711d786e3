// The file list: a model over the list lines, and the delegate that draws each entry as a row of
// its left text (artist - title), its album in the middle and its genre at the right.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "library/list_line.h"

namespace sorrelwright {

class TFileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The display text is the whole line; the delegate reads Line() instead, without a copy. A
  // screen reader is given SpokenText (Qt::AccessibleTextRole), never the line's separators.
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<std::string>& Lines() const { return FLines; }
  const std::string& Line(int row) const { return FLines[static_cast<std::size_t>(row)]; }
  int Count() const { return static_cast<int>(FLines.size()); }
  void SetLines(std::vector<std::string> lines);
  // Puts the lines in the list order, in place: a long list is not copied to be sorted.
  void SortLines();
  void RemoveLine(int row);

 private:
  std::vector<std::string> FLines;
};

// The three texts of a row, as drawn.
struct TRowTexts {
  QString Left;   // artist, and " - " and the title when the title is not blank
  QString Genre;  // empty when blank
  QString Album;  // "(track) album" when the track is above 0; empty when the album is blank
};
TRowTexts RowTextsOf(const TListItem& item);
// What a screen reader says for a row: "Artist – Title (file name)".
QString SpokenText(const TListItem& item);

class TFileListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 16;

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace sorrelwright
