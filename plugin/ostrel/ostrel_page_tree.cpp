// The Ostrel page tree: its nodes by the device's options and model type.

#include "plugin/ostrel/ostrel_main_dialog.h"

#include <QTreeWidget>

namespace ostrel {

// Tests the five M1 types in turn and returns at the first match: D_B gives 28, for example. A
// device that matches none gets 10 when it is second generation and 8 otherwise, so callers always
// receive a usable id.
int COstrelMainDialog::ImageGroupId() const {
    const QString m1 = QStringLiteral("M1");
    if (CheckModelType(m1, QStringLiteral("C_D"))) return pageid::kImage18x;
    if (CheckModelType(m1, QStringLiteral("C_B"))) return pageid::kImage18xBox;
    if (CheckModelType(m1, QStringLiteral("D_D"))) return pageid::kImage20x;
    if (CheckModelType(m1, QStringLiteral("D_B"))) return pageid::kImage20xBox;
    if (CheckModelType(m1, QStringLiteral("E_D"))) return pageid::kImage3x;
    return Config().secondGeneration ? pageid::kSecondGenImage : pageid::kFirstGenImage;
}

// Clears before adding, so a rebuild does not double the nodes. Without a tree widget it stops
// there and shows no page.
void COstrelMainDialog::BuildPageTree() {
    ClearPageTree();
    QTreeWidget* tree = Tree();
    if (!tree) return;
    // The same two types for which ImageGroupId returns 16 and 24; C_B and D_B get no dome node.
    const bool dome = CheckModelType(QStringLiteral("M1"), QStringLiteral("C_D")) ||
                      CheckModelType(QStringLiteral("M1"), QStringLiteral("D_D"));

    QTreeWidgetItem* live = AddTreeItem(nullptr, QStringLiteral("Live View"), pageid::kLiveSource);
    QTreeWidgetItem* video = AddTreeItem(nullptr, QStringLiteral("Video / Image"), pageid::kVideoImage);
    if (HasOption(QStringLiteral("AEAWB"))) AddTreeItem(video, QStringLiteral("Image"), ImageGroupId());
    AddTreeItem(video, QStringLiteral("Stream"), pageid::kStream);
    QTreeWidgetItem* audio = AddTreeItem(nullptr, QStringLiteral("Audio"), pageid::kAudio);
    QTreeWidgetItem* event = AddTreeItem(nullptr, QStringLiteral("Event"), pageid::kEvent);
    AddTreeItem(event, QStringLiteral("Event In"), pageid::kEventIn);
    AddTreeItem(event, QStringLiteral("Event Out"), pageid::kEventOut);
    AddTreeItem(event, QStringLiteral("Event Map"), pageid::kEventMap);
    // Stays null without the PTZ option or with BUILTIN_PTZ; the expanding loop below skips null
    // nodes.
    QTreeWidgetItem* device = nullptr;
    if (HasOption(QStringLiteral("PTZ")) && !HasOption(QStringLiteral("BUILTIN_PTZ")))
        device = AddTreeItem(nullptr, QStringLiteral("Device"), pageid::kDevice);
    QTreeWidgetItem* domeItem =
        dome ? AddTreeItem(nullptr, QStringLiteral("Dome Configuration"), pageid::kDome) : nullptr;
    QTreeWidgetItem* system = AddTreeItem(nullptr, QStringLiteral("System"), pageid::kSystem);
    AddTreeItem(system, QStringLiteral("Information"), pageid::kInformation);
    AddTreeItem(system, QStringLiteral("Security"), pageid::kSecurity);
    AddTreeItem(system, QStringLiteral("Date / Time"), pageid::kDateTime);
    AddTreeItem(system, QStringLiteral("Network"), pageid::kNetworkGroup);
    AddTreeItem(system, QStringLiteral("Maintenance"), pageid::kMaintenance);

    for (QTreeWidgetItem* expanded : {video, audio, event, device, system, domeItem})
        if (expanded) expanded->setExpanded(true);

    tree->setCurrentItem(live);
    ShowPageById(ItemData(live));
}

// Maps a group node's id to the page opened for it: 35 gives 36 and 54 gives 56. Id 2 goes through
// ImageGroupId, so "Video / Image" and its "Image" child lead to the same group. Other ids pass
// unchanged.
int COstrelMainDialog::EffectivePageId(int pageId) const {
    switch (pageId) {
        case pageid::kVideoImage:
            return ImageGroupId();
        case pageid::kEvent:
            return pageid::kEventIn;
        case pageid::kSystem:
            return pageid::kSecurity;
        default:
            return pageId;
    }
}

// Expects an id already mapped by EffectivePageId, not the raw id of a group node.
bool COstrelMainDialog::HidesSaveButtons(int effectiveId) const {
    return effectiveId == pageid::kEventMap || effectiveId == pageid::kMaintenance;
}

}  // namespace ostrel
