#pragma once
// The rows of the device list for Qt's item views: the records in shown order,
// flat or under one group row per model name.

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <array>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvexa {

class ReportDeviceRecord;

class DeviceListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 10;

    struct Group {
        QString value;
        std::vector<ReportDeviceRecord*> rows;
    };

    // True when a comes before b; a strict total order.
    using RowOrder = std::function<bool(const ReportDeviceRecord*, const ReportDeviceRecord*)>;

    explicit DeviceListModel(QObject* parent = nullptr);

    // Shows the records in this order, under group rows when grouped. A new
    // layout resets the model (the caller restores focus and selection) and
    // gives true; the same layout changes nothing (see RowsChanged).
    bool SetLayout(std::vector<Group> groups, bool grouped);
    // Tells the views that these rows have new contents.
    void RowsChanged(const std::vector<ReportDeviceRecord*>& records);

    // Edits of a flat list kept in `order`, told to the views one run of
    // neighbouring rows at a time, so that they keep selection, focus and
    // scroll position without a reset. Each changes nothing and gives false
    // when the rows would take more than maxRuns notices (SetLayout is then
    // cheaper). Records not shown are ignored.
    bool RemoveRecords(const std::vector<ReportDeviceRecord*>& records, size_t maxRuns);
    // Records not shown yet, each put where `order` places it.
    bool InsertRecords(std::vector<ReportDeviceRecord*> records, const RowOrder& order, size_t maxRuns);
    // Puts shown records whose sort texts changed back in order; false when
    // none had to move.
    bool Resort(const std::vector<ReportDeviceRecord*>& records, const RowOrder& order);

    void SetCaption(int column, const QString& caption);
    QString Caption(int column) const { return captions_[column]; }
    // What the last column shows for a device whose check is under way, in the chosen language.
    void SetCheckingText(const QString& text);
    const QString& CheckingText() const { return checkingText_; }
    // A cell's text as the list shows it.
    QString CellText(const ReportDeviceRecord& record, int column) const;
    void SetStatusIcons(std::vector<QIcon> icons) { icons_ = std::move(icons); }
    void SetTooltipProvider(std::function<QString(ReportDeviceRecord&)> provider) {
        tooltip_ = std::move(provider);
    }

    bool Grouped() const { return grouped_; }
    const std::vector<Group>& Groups() const { return groups_; }
    // Null for a group row or an invalid index.
    ReportDeviceRecord* RecordAt(const QModelIndex& index) const;
    bool IsGroupRow(const QModelIndex& index) const;
    QModelIndex IndexOf(const ReportDeviceRecord* record, int column = 0) const;
    // Every shown record in shown order.
    std::vector<ReportDeviceRecord*> ShownRecords() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Reindex();
    // Flat list: the places of rows from `first` on.
    void ReindexFrom(size_t first);

    std::vector<Group> groups_;  // one group with an empty value when flat
    bool grouped_ = false;
    std::unordered_map<const ReportDeviceRecord*, std::pair<int, int>> where_;  // group, row
    std::array<QString, kColumnCount> captions_;
    QString checkingText_;
    std::vector<QIcon> icons_;
    std::function<QString(ReportDeviceRecord&)> tooltip_;
};

}  // namespace corvexa
