// The preview of a fix of many files: a row for each file, its tick, and for each field the old
// and the new value with the source of the new one; a cell whose sources disagree is marked.
// The names the files will get follow the ticks: two ticked files that would get one name are
// told apart with " (n)" as the save tells them apart.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "library/fix_plan.h"

namespace sorrelwright {

class TFixPreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The columns: the file (with the row's tick), the six fields, the name the file will get.
  static constexpr int kFileColumn = 0;
  static constexpr int kNameColumn = 1 + static_cast<int>(kFixFieldCount);

  using QAbstractTableModel::QAbstractTableModel;

  // The files as read, each ticked unless it is skipped; the names follow the settings.
  void SetEntries(std::vector<TFixEntry> entries, const TFixSettings& settings);
  // The fields, the pattern or the renaming changed: values and names follow, no file is read.
  void SetSettings(const TFixSettings& settings);

  const std::vector<TFixEntry>& Entries() const { return FEntries; }
  // The row is to be saved: ticked, and not skipped.
  bool IsToSave(int row) const;
  int ToSaveCount() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void Settle();
  QVariant FieldData(const TFixEntry& entry, TFixField field, int role) const;
  QVariant FileData(int row, int role) const;
  QVariant NameData(const TFixEntry& entry, int role) const;

  std::vector<TFixEntry> FEntries;
  std::vector<bool> FTicked;
  TFixSettings FSettings;
};

// A field's caption, as a column and its tick name it.
QString FixFieldCaption(TFixField field);
// What a cell of a field says: the value when it stays, "old → new" when it changes ("→ new"
// from nothing).
QString FieldCellText(const TFixEntry& entry, TFixField field);

}  // namespace sorrelwright
