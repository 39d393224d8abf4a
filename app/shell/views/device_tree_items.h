#pragma once
// The item kinds of the device tree (private to the view's sources).

#include "app/devices/device_info.h"

#include <QTreeWidgetItem>

namespace corvexa::tree_items {

enum ItemType { kNodeType = QTreeWidgetItem::UserType + 1, kDeviceType = QTreeWidgetItem::UserType + 2 };
enum Role { kImageRole = Qt::UserRole + 1, kSelectedImageRole = Qt::UserRole + 2 };

// A node (top nodes, model nodes, user groups). Model nodes sort by text,
// letter case aside; equal texts fall back to an exact comparison.
class NodeItem : public QTreeWidgetItem {
public:
    explicit NodeItem(const QString& text) : QTreeWidgetItem(kNodeType) { setText(0, text); }
    bool operator<(const QTreeWidgetItem& other) const override {
        const int c = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text(0) < other.text(0);
    }
};

// A device: owns the copy of the record it shows, freed with the item.
class DeviceItem : public QTreeWidgetItem {
public:
    explicit DeviceItem(const devices::DeviceCommonInfo& r) : QTreeWidgetItem(kDeviceType), record(r) {
        setText(0, QString::fromStdWString(r.GetName()));
    }
    devices::DeviceCommonInfo record;
};

inline DeviceItem* AsDevice(QTreeWidgetItem* item) {
    return item && item->type() == kDeviceType ? static_cast<DeviceItem*>(item) : nullptr;
}
inline const DeviceItem* AsDevice(const QTreeWidgetItem* item) {
    return item && item->type() == kDeviceType ? static_cast<const DeviceItem*>(item) : nullptr;
}

// Sets both images of an item (and remembers their indices).
void SetImages(QTreeWidgetItem* item, int normal, int selected);

}  // namespace corvexa::tree_items
