/*
 * Serves an ordered list of record pointers to Qt's item views, either flat or as two levels with
 * group rows on top. The rows live in groups_, and where_ maps a record back to its group and row,
 * so each change of the rows is followed by a reindex. SetLayout replaces everything with a model
 * reset, while RemoveRecords, InsertRecords and Resort edit groups_[0] in place and are meant for
 * a flat list. The model deletes no record, so a record has to outlive its row.
 */
#include "app/shell/views/device_list_model.h"

#include "app/shell/views/device_record.h"

#include <QBrush>
#include <QFont>
#include <QLinearGradient>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace corvexa {

namespace {

// internalId of a record row: its group + 1; group rows and flat rows: 0.
constexpr quintptr kTopLevel = 0;

}  // namespace

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractItemModel(parent) {
    // One group has to exist even while the list is empty, because the flat paths read groups_[0]
    // without a check.
    groups_.emplace_back();
}

// Brings the groups into the shape the mode needs, compares them with what is shown, and resets
// the model only on a difference.
bool DeviceListModel::SetLayout(std::vector<Group> groups, bool grouped) {
    // A flat list is exactly one group. Several groups are joined in their order, so 3 and 2 rows
    // become one group of 5, and no groups at all become one empty group.
    if (!grouped && groups.size() != 1) {
        std::vector<ReportDeviceRecord*> all;
        for (Group& g : groups)
            all.insert(all.end(), g.rows.begin(), g.rows.end());
        groups.clear();
        groups.push_back(Group{QString(), std::move(all)});
    }
    // The comparison is by record pointer, not by content: the same records in the same order
    // count as the same layout even when their texts have changed.
    bool same = grouped == grouped_ && groups.size() == groups_.size();
    for (size_t g = 0; same && g < groups.size(); ++g)
        same = groups[g].value == groups_[g].value && groups[g].rows == groups_[g].rows;
    if (same) return false;
    beginResetModel();
    groups_ = std::move(groups);
    grouped_ = grouped;
    // The index must be right before endResetModel, since the views ask for rows again from within
    // that signal.
    Reindex();
    endResetModel();
    return true;
}

void DeviceListModel::RowsChanged(const std::vector<ReportDeviceRecord*>& records) {
    for (const ReportDeviceRecord* record : records) {
        // A record that is not shown gives an invalid index and is passed over.
        const QModelIndex first = IndexOf(record, 0);
        if (first.isValid()) emit dataChanged(first, first.siblingAtColumn(kColumnCount - 1));
    }
}

// Turns the records into row numbers, gathers neighbouring rows into runs and removes run by run.
bool DeviceListModel::RemoveRecords(const std::vector<ReportDeviceRecord*>& records, size_t maxRuns) {
    std::vector<int> rows;
    for (const ReportDeviceRecord* record : records) {
        auto it = where_.find(record);
        if (it != where_.end()) rows.push_back(it->second.second);
    }
    if (rows.empty()) return true;
    // Bottom up, one notice per run of neighbours, so the rows above keep their places.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // With the rows sorted downwards, 7, 6, 5, 2 become the runs (7, 5) and (2, 2).
    std::vector<std::pair<int, int>> runs;  // last, first
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1)
            ++j;
        runs.emplace_back(rows[i], rows[j]);
        i = j + 1;
    }
    // This test stands before the first change, so a false result leaves rows and index as they
    // were.
    if (runs.size() > maxRuns) return false;
    for (const ReportDeviceRecord* record : records)
        where_.erase(record);
    auto& shown = groups_[0].rows;
    for (const auto& [last, first] : runs) {
        beginRemoveRows({}, first, last);
        // The views are told an inclusive last row, but erase takes an end one past it.
        shown.erase(shown.begin() + first, shown.begin() + last + 1);
        endRemoveRows();
    }
    // The last entry of rows is the smallest row removed. Everything above it kept its place, so
    // renumbering starts there.
    ReindexFrom(static_cast<size_t>(rows.back()));
    return true;
}

// Works out all the runs against the unchanged list first and inserts only when there are few
// enough of them. The records come in by value, so sorting them leaves the caller's list alone.
bool DeviceListModel::InsertRecords(std::vector<ReportDeviceRecord*> records, const RowOrder& order,
                                    size_t maxRuns) {
    if (records.empty()) return true;
    std::sort(records.begin(), records.end(), order);
    auto& shown = groups_[0].rows;
    // Each run of new records that falls between the same two rows goes in
    // with one notice, bottom up so that the places found stay right.
    struct Run {
        size_t at, begin, end;
    };
    std::vector<Run> runs;
    // The walk goes from the last new record to the first. An earlier record cannot belong below
    // the place found for a later one, so each search ends at the previous place.
    size_t limit = shown.size();
    for (size_t end = records.size(); end > 0;) {
        const auto top = shown.begin() + static_cast<std::ptrdiff_t>(limit);
        // This is the first shown row that the new record comes before, or the limit when there is
        // none.
        const size_t at = static_cast<size_t>(std::upper_bound(shown.begin(), top, records[end - 1], order) -
                                              shown.begin());
        size_t begin = end - 1;
        // Earlier records join the run while they too come after the row just above the gap; at
        // row 0 there is no such row and all the rest join. With 10, 20, 30 shown and 12, 15, 25
        // new, 25 forms a run at row 2, then 12 and 15 form one at row 1.
        while (begin > 0 && (at == 0 || order(shown[at - 1], records[begin - 1])))
            --begin;
        runs.push_back(Run{at, begin, end});
        if (runs.size() > maxRuns) return false;
        limit = at;
        end = begin;
    }
    for (const Run& run : runs) {
        // The last row of the notice is inclusive: two records placed at row 1 are announced as
        // rows 1 to 2.
        beginInsertRows({}, static_cast<int>(run.at), static_cast<int>(run.at + (run.end - run.begin) - 1));
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(run.at),
                     records.begin() + static_cast<std::ptrdiff_t>(run.begin),
                     records.begin() + static_cast<std::ptrdiff_t>(run.end));
        endInsertRows();
    }
    // After the loop over the records, limit is the place of the topmost run, and the rows above
    // it have not moved.
    ReindexFrom(limit);
    return true;
}

// Looks at the changed rows and their neighbours first, and rebuilds the order only when a pair is
// wrong. The records must name every shown one whose sort text changed, as the merge below relies
// on the others still being in order.
bool DeviceListModel::Resort(const std::vector<ReportDeviceRecord*>& records, const RowOrder& order) {
    auto& shown = groups_[0].rows;
    // The rest of the list is still in order, so only pairs with a changed row can be out of it.
    std::vector<ReportDeviceRecord*> moved;
    bool inOrder = true;
    for (ReportDeviceRecord* record : records) {
        auto it = where_.find(record);
        if (it == where_.end()) continue;
        moved.push_back(record);
        const size_t row = static_cast<size_t>(it->second.second);
        // The order is strict and total, so "not before" between two different records means they
        // stand the wrong way round.
        if ((row > 0 && !order(shown[row - 1], record)) ||
            (row + 1 < shown.size() && !order(record, shown[row + 1])))
            inOrder = false;
    }
    if (inOrder) return false;
    // The changed rows leave and go back in merged: the persistent indexes
    // (selection, focus) follow their records.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because a view may create persistent indexes in response to it.
    const QModelIndexList before = persistentIndexList();
    // Row numbers lose their meaning in the merge, so each index is remembered by the record it
    // points at.
    std::vector<ReportDeviceRecord*> holders;
    holders.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before)
        holders.push_back(RecordAt(index));
    std::unordered_set<const ReportDeviceRecord*> movedSet(moved.begin(), moved.end());
    std::vector<ReportDeviceRecord*> rest;
    rest.reserve(shown.size());
    for (ReportDeviceRecord* record : shown)
        if (!movedSet.count(record)) rest.push_back(record);
    std::sort(moved.begin(), moved.end(), order);
    shown.clear();
    // Both inputs are sorted by the same order, which merge requires; one pass then gives the
    // whole list.
    std::merge(rest.begin(), rest.end(), moved.begin(), moved.end(), std::back_inserter(shown), order);
    ReindexFrom(0);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(holders[static_cast<size_t>(i)]
                            ? IndexOf(holders[static_cast<size_t>(i)], before[i].column())
                            : before[i]);
    // The persistent indexes have to be moved before layoutChanged, when the views start using
    // them again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

// Writes places but drops none, so a record that leaves the list has to be erased from where_ by
// the caller.
void DeviceListModel::ReindexFrom(size_t first) {
    const auto& shown = groups_[0].rows;
    for (size_t r = first; r < shown.size(); ++r)
        where_[shown[r]] = {0, static_cast<int>(r)};
}

// Builds the index from nothing, which also drops the records that are no longer shown.
void DeviceListModel::Reindex() {
    where_.clear();
    size_t total = 0;
    for (const Group& g : groups_)
        total += g.rows.size();
    where_.reserve(total);
    for (size_t g = 0; g < groups_.size(); ++g)
        for (size_t r = 0; r < groups_[g].rows.size(); ++r)
            where_[groups_[g].rows[r]] = {static_cast<int>(g), static_cast<int>(r)};
}

void DeviceListModel::SetCaption(int column, const QString& caption) {
    if (column < 0 || column >= kColumnCount) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Group rows carry the caption of column 2 in their text (see data), so they are redrawn along
    // with the header.
    if (grouped_ && column == 2 && !groups_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(groups_.size()) - 1, 0));
}

void DeviceListModel::SetCheckingText(const QString& text) {
    if (text == checkingText_) return;
    checkingText_ = text;
    // No row moves here; the pair of signals makes the views lay out and draw again without a
    // search for the rows that show this text.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QString DeviceListModel::CellText(const ReportDeviceRecord& record, int column) const {
    // The last column is read from the device's flag at the moment of asking, so a new checking
    // text needs no change in the records.
    if (column == kColumnCount - 1) return record.Device().checkPending ? checkingText_ : QString();
    return record.Text(column);
}

ReportDeviceRecord* DeviceListModel::RecordAt(const QModelIndex& idx) const {
    if (!idx.isValid() || idx.model() != this) return nullptr;
    if (grouped_) {
        if (idx.internalId() == kTopLevel) return nullptr;
        // The internal id is the group number plus one: id 3 means groups_[2].
        const Group& g = groups_[idx.internalId() - 1];
        return idx.row() < static_cast<int>(g.rows.size()) ? g.rows[idx.row()] : nullptr;
    }
    const auto& rows = groups_[0].rows;
    return idx.row() < static_cast<int>(rows.size()) ? rows[idx.row()] : nullptr;
}

bool DeviceListModel::IsGroupRow(const QModelIndex& idx) const {
    return idx.isValid() && grouped_ && idx.internalId() == kTopLevel;
}

// The reverse of RecordAt. In a grouped list, row 4 of group 0 gets the internal id 1; in a flat
// list the id stays 0.
QModelIndex DeviceListModel::IndexOf(const ReportDeviceRecord* record, int column) const {
    auto it = where_.find(record);
    if (it == where_.end()) return {};
    if (!grouped_) return createIndex(it->second.second, column, kTopLevel);
    return createIndex(it->second.second, column, static_cast<quintptr>(it->second.first) + 1);
}

std::vector<ReportDeviceRecord*> DeviceListModel::ShownRecords() const {
    std::vector<ReportDeviceRecord*> out;
    for (const Group& g : groups_)
        out.insert(out.end(), g.rows.begin(), g.rows.end());
    return out;
}

QModelIndex DeviceListModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kColumnCount) return {};
    if (!parent.isValid()) {
        const size_t count = grouped_ ? groups_.size() : groups_[0].rows.size();
        return static_cast<size_t>(row) < count ? createIndex(row, column, kTopLevel) : QModelIndex();
    }
    if (!IsGroupRow(parent)) return {};
    const Group& g = groups_[parent.row()];
    if (static_cast<size_t>(row) >= g.rows.size()) return {};
    // The child carries its group in the internal id, which is all that parent() has to find the
    // way back up.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex DeviceListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || !grouped_ || child.internalId() == kTopLevel) return {};
    // Id 3 leads to group row 2, in column 0, where Qt expects parents to be.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(grouped_ ? groups_.size() : groups_[0].rows.size());
    // By Qt's convention only column 0 has children; without this test the rows would be offered
    // again under each column.
    if (parent.column() != 0 || !IsGroupRow(parent)) return 0;
    return static_cast<int>(groups_[parent.row()].rows.size());
}

int DeviceListModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid()) return {};
    if (IsGroupRow(idx)) {
        const Group& g = groups_[idx.row()];
        switch (role) {
            case Qt::DisplayRole:
                if (idx.column() != 0) return {};
                return captions_[2] + QStringLiteral(": ") + g.value;
            case Qt::BackgroundRole: {
                QLinearGradient fill(0, 0, 0, 1);
                // In object mode the coordinates run from 0 to 1 over the painted area, so the
                // shading fits any row height.
                fill.setCoordinateMode(QGradient::ObjectMode);
                fill.setColorAt(0, QColor(231, 240, 253));
                fill.setColorAt(1, QColor(205, 223, 251));
                return QBrush(fill);
            }
            case Qt::FontRole: {
                QFont font;
                font.setBold(true);
                return font;
            }
            default:
                return {};
        }
    }
    ReportDeviceRecord* record = RecordAt(idx);
    if (!record) return {};
    const int column = idx.column();
    switch (role) {
        case Qt::DisplayRole:
            // The status column is only wide enough for its icon.
            if (column == 0 || column == 1) return {};
            return CellText(*record, column);
        case Qt::DecorationRole:
            // Until SetStatusIcons has been called the list of icons is empty, and the cell stays
            // without one.
            if (column == 1 && record->Status() < icons_.size()) return icons_[record->Status()];
            return {};
        case Qt::ToolTipRole:
            if (column == 0) return {};
            // The cell shows only an icon, so its meaning in words is given here.
            if (column == 1) return record->Text(1);
            return tooltip_ ? tooltip_(*record) : QVariant();
        case Qt::AccessibleTextRole:
            // Unlike the display role this does not blank the status column, so a screen reader
            // can read out what the icon stands for.
            return CellText(*record, column);
        default:
            return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return section == 1 ? QVariant() : QVariant(captions_[section]);
    // The status column is headed by the icon of the connected state instead of its caption, which
    // remains available as tooltip and accessible text.
    if (role == Qt::DecorationRole && section == 1 && icons_.size() > 1) return icons_[1];
    if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) return captions_[section];
    return {};
}

Qt::ItemFlags DeviceListModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid()) return Qt::NoItemFlags;
    // Record rows never hold rows: the view then skips looking for children when it lays rows out.
    if (!IsGroupRow(idx)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace corvexa
