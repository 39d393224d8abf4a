/*
 * Connects the list and tree views to the functions that build their menus and run their commands.
 * List and node commands share one process-wide running flag, so a command started while another
 * is still in progress is swallowed, and the list menu does not open at all. Web pages, export and
 * the building of node menus go straight through without looking at that flag.
 */
#include "app/shell/commands/device_view_command_set.h"

#include <QMenu>

#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/tree_node_menu.h"
#include "app/shell/views/child_view.h"

namespace corvexa {

namespace {

// A device command whose window is still opening, or whose devices are still
// being asked, while the main window takes input: a second one waits its end.
bool& DeviceCommandRunning() {
    // The flag has no lock: it covers re-entry on the one thread that runs the widgets, when a
    // nested event loop delivers a second command.
    static bool running = false;
    return running;
}

// Clears the flag on every way out, an exception included. Scopes must not nest, since the inner
// one would clear the flag while the outer command still runs; hence callers test the flag first.
class DeviceCommandScope {
public:
    DeviceCommandScope() { DeviceCommandRunning() = true; }
    ~DeviceCommandScope() { DeviceCommandRunning() = false; }
    DeviceCommandScope(const DeviceCommandScope&) = delete;
    DeviceCommandScope& operator=(const DeviceCommandScope&) = delete;
};

}  // namespace

int DeviceViewCommandSet::TrackListMenu(const devices::DeviceList& selected, const CLangIni* lang,
                                        QWidget* parent, const QPoint& globalPos) {
    if (selected.empty() || DeviceCommandRunning()) return 0;
    const std::vector<int> commands =
        selected.size() == 1 ? DeviceMenuCommands(selected.front()) : MultiDeviceMenuCommands(selected);
    return TrackDeviceMenu(commands, selected, lang, parent, globalPos);
}

bool DeviceViewCommandSet::RunListCommand(CChildView& view, int id, const CLangIni* lang) {
    if (!IsDeviceMenuCommand(id)) return false;
    // True although nothing ran, because false tells the caller that the id is not a list command.
    if (DeviceCommandRunning()) return true;
    DeviceCommandScope running;
    devices::DeviceList selected;
    view.GetSelectedDevices(selected);
    DeviceMenuContext context;
    context.command = {view.Discovery(), view.Ctrler(), &view, lang};
    context.onvifView = view.HasOnvifFilter();
    RunDeviceMenuCommand(id, selected, context);
    return true;
}

void DeviceViewCommandSet::OpenWebPage(const devices::DeviceCommonInfo& device, QWidget* parent) {
    OpenDeviceWebPage(device, parent);
}

std::unique_ptr<QMenu> DeviceViewCommandSet::ModelNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                                           QWidget* parent) {
    return BuildModelNodeMenu(NodeDevices(node), lang, parent);
}

std::unique_ptr<QMenu> DeviceViewCommandSet::OnvifNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                                           QWidget* parent) {
    return BuildOnvifNodeMenu(NodeDevices(node), lang, parent);
}

bool DeviceViewCommandSet::RunNodeCommand(DeviceTreeView& view, int id, const CLangIni* lang) {
    if (!IsTreeNodeCommand(id)) return false;
    if (DeviceCommandRunning()) return true;
    DeviceCommandScope running;
    RunTreeNodeCommand(view, id, lang);
    return true;
}

void DeviceViewCommandSet::ExportNode(DeviceTreeView& view) {
    ExportTreeNode(view);
}

}  // namespace corvexa
