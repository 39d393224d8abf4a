#pragma once
// The device menus and commands behind the list and the tree: what the frame
// hands to its views (their interface is views/device_view_commands.h).

#include "app/shell/views/device_view_commands.h"

namespace corvexa {

class DeviceViewCommandSet final : public DeviceViewCommands {
public:
    int TrackListMenu(const devices::DeviceList& selected, const CLangIni* lang, QWidget* parent,
                      const QPoint& globalPos) override;
    bool RunListCommand(CChildView& view, int id, const CLangIni* lang) override;
    void OpenWebPage(const devices::DeviceCommonInfo& device, QWidget* parent) override;

    std::unique_ptr<QMenu> ModelNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                         QWidget* parent) override;
    std::unique_ptr<QMenu> OnvifNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                         QWidget* parent) override;
    bool RunNodeCommand(DeviceTreeView& view, int id, const CLangIni* lang) override;
    void ExportNode(DeviceTreeView& view) override;
};

}  // namespace corvexa
