/*
 * Feeds a table view with the planned tag and name changes, and lets a person choose by tick which
 * rows are to be saved. The view asks through data, which hands the request to a helper by column:
 * file, field or new name. Entries, settings and ticks come in through SetEntries, SetSettings and
 * setData. All three call Settle, which works the entries out again in row order before the view
 * is told to read them. FTicked runs parallel to FEntries, one flag for each row.
 */
#include "fix_preview_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <unordered_set>

#include "platform/paths.h"
#include "qt_text.h"

namespace sorrelwright {

namespace {

QString SourceName(TValueSource source) {
  switch (source) {
    case TValueSource::V2:
      return QStringLiteral("ID3v2");
    case TValueSource::V1:
      return QStringLiteral("ID3v1");
    case TValueSource::Name:
      return QStringLiteral("the file name");
    case TValueSource::None:
      break;
  }
  return QStringLiteral("no source");
}

}  // namespace

QString FixFieldCaption(TFixField field) {
  switch (field) {
    case TFixField::Artist:
      return QStringLiteral("Artist");
    case TFixField::Title:
      return QStringLiteral("Title");
    case TFixField::Album:
      return QStringLiteral("Album");
    case TFixField::Track:
      return QStringLiteral("Track");
    case TFixField::Year:
      return QStringLiteral("Year");
    case TFixField::Genre:
      return QStringLiteral("Genre");
  }
  return {};
}

namespace {

QString FileNameOf(const std::string& path) {
  return PathToQString(std::string(platform::FileNameView(path)));
}

// The background of a cell whose sources disagree.
const QColor kDisagreeColour(255, 236, 179);

}  // namespace

QString FieldCellText(const TFixEntry& entry, TFixField field) {
  const QString now = ToQString(entry.NewValue(field));
  if (!entry.Changes(field)) return now;
  // Old 1999 and new 2001 read "1999 → 2001"; a value that is taken away reads "1999 → (none)", so
  // that the removal is not mistaken for an unfinished text.
  const QString old = ToQString(entry.OldValue(field));
  return (old.isEmpty() ? QString() : old + QLatin1Char(' ')) + QStringLiteral("→ ") +
         (now.isEmpty() ? QStringLiteral("(none)") : now);
}

void TFixPreviewModel::SetEntries(std::vector<TFixEntry> entries, const TFixSettings& settings) {
  beginResetModel();
  FEntries = std::move(entries);
  // Skipped rows get a tick too, which IsToSave masks. There must be a flag for each entry before
  // Settle runs, since it looks them up by row.
  FTicked.assign(FEntries.size(), true);
  FSettings = settings;
  Settle();
  endResetModel();
}

void TFixPreviewModel::SetSettings(const TFixSettings& settings) {
  FSettings = settings;
  Settle();
  // An empty table has no last row: rowCount() - 1 would be -1 and give an invalid index.
  if (!FEntries.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kNameColumn));
}

// Values and names again, in the list's order: a name a file to be saved before takes is
// numbered, as the save numbers it.
void TFixPreviewModel::Settle() {
  std::unordered_set<std::string> planned;
  // Holds planned by reference, so an answer takes in the names added by the rows above.
  const TPlannedName taken = [&planned](const std::string& path) { return planned.contains(path); };
  for (std::size_t row = 0; row < FEntries.size(); ++row) {
    TFixEntry& entry = FEntries[row];
    SettleFix(entry, FSettings, taken);
    // Only a row that will be saved under a new path claims a name. If rows 0 and 1 both aim at
    // a.mp3, row 1 finds it taken while row 0 is ticked; with row 0 unticked nothing is inserted
    // for it, and row 1 no longer meets it here.
    if (IsToSave(static_cast<int>(row)) && entry.Target != entry.Path) planned.insert(entry.Target);
  }
}

bool TFixPreviewModel::IsToSave(int row) const {
  const auto i = static_cast<std::size_t>(row);
  return FTicked[i] && FEntries[i].Skip.empty();
}

int TFixPreviewModel::ToSaveCount() const {
  int count = 0;
  for (int row = 0; row < rowCount(); ++row) count += IsToSave(row) ? 1 : 0;
  return count;
}

int TFixPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FEntries.size());
}

int TFixPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kNameColumn + 1;
}

QVariant TFixPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TFixEntry& entry = FEntries[static_cast<std::size_t>(index.row())];
  if (index.column() == kFileColumn) return FileData(index.row(), role);
  if (index.column() == kNameColumn) return NameData(entry, role);
  // Field columns begin at 1, after the file column, so column 1 is kFixFields[0]; the file and
  // name columns have returned by now.
  return FieldData(entry, kFixFields[static_cast<std::size_t>(index.column() - 1)], role);
}

QVariant TFixPreviewModel::FileData(int row, int role) const {
  const TFixEntry& entry = FEntries[static_cast<std::size_t>(row)];
  switch (role) {
    case Qt::DisplayRole:
      return FileNameOf(entry.Path);
    case Qt::ToolTipRole:
      return PathToQString(entry.Path);
    case Qt::CheckStateRole:
      // An empty value, unlike Unchecked, makes the view draw no check box for a skipped row.
      if (!entry.Skip.empty()) return {};
      return FTicked[static_cast<std::size_t>(row)] ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

QVariant TFixPreviewModel::FieldData(const TFixEntry& entry, TFixField field, int role) const {
  const TProposal& proposal = entry.ProposalOf(field);
  const bool set = FSettings.Fields[static_cast<std::size_t>(field)];
  switch (role) {
    case Qt::DisplayRole:
      return FieldCellText(entry, field);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
      if (!set) return QStringLiteral("Not set: the ID3v2 value stays");
      QString text = QStringLiteral("From ") + SourceName(proposal.Source);
      if (proposal.Disagree) text += QStringLiteral("; the sources disagree");
      if (!proposal.Reason.empty()) text += QStringLiteral(": ") + ToQString(proposal.Reason);
      return text;
    }
    case Qt::BackgroundRole:
      // A field that is not set keeps its value, so a disagreement about it is not coloured.
      return set && proposal.Disagree ? QBrush(kDisagreeColour) : QVariant();
    case Qt::FontRole: {
      if (!entry.Changes(field)) return {};
      QFont font;
      font.setBold(true);
      return font;
    }
    default:
      return {};
  }
}

QVariant TFixPreviewModel::NameData(const TFixEntry& entry, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // Tested first, so that the reason stands in both the cell and its tooltip and a skipped row
  // shows no target.
  if (!entry.Skip.empty()) return QStringLiteral("left alone: ") + ToQString(entry.Skip);
  if (role == Qt::ToolTipRole) return PathToQString(entry.Target);
  if (entry.Target == entry.Path) return QStringLiteral("(keeps its name)");
  return FileNameOf(entry.Target);
}

bool TFixPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kFileColumn || role != Qt::CheckStateRole) return false;
  const auto row = static_cast<std::size_t>(index.row());
  if (!FEntries[row].Skip.empty()) return false;
  // A state other than Checked, a partial one included, unticks the row.
  FTicked[row] = value.value<Qt::CheckState>() == Qt::Checked;
  // A name this file gave up, or takes now, can change the numbers of the files after it.
  Settle();
  emit dataChanged(index, index);
  // Announces the name cells of the whole table; this-> is needed because the parameter hides the
  // index() method.
  emit dataChanged(this->index(0, kNameColumn), this->index(rowCount() - 1, kNameColumn));
  return true;
}

Qt::ItemFlags TFixPreviewModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // An invalid index has row -1, so validity is tested before the row is used on FEntries.
  const bool skipped =
      index.isValid() && !FEntries[static_cast<std::size_t>(index.row())].Skip.empty();
  if (index.column() == kFileColumn && !skipped) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TFixPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section == kFileColumn) return QStringLiteral("File");
  if (section == kNameColumn) return QStringLiteral("New name");
  return FixFieldCaption(kFixFields[static_cast<std::size_t>(section - 1)]);
}

}  // namespace sorrelwright
