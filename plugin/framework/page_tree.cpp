// The page tree of the setup window and the page factory behind it.

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/popup_message.h"

#include <QTreeWidget>

namespace setup {

namespace {

// A tab page of a group, or the one page of a single-page id. A tab with an
// option word (or a model id) is made only when the device has it.
struct TabSpec {
    // Handed to the page's creator; the tree and CreatePageFor look rows up by PageSpec::id
    // instead.
    int pageId;
    // The key by which FindPageClass finds the creator among the registered page classes.
    int templateId;
    const char* title;
    const char* option = nullptr;
    // Compared with config_.modelId; 0 sets no condition.
    int modelId = 0;
};

// One row per effective page id. A group becomes a CBaseTabDialog even if a single tab is left;
// otherwise the first tab is made as the page itself, without a look at its option or model id.
// The tab list must therefore not be empty for a single page.
struct PageSpec {
    int id;
    bool group;
    std::vector<TabSpec> tabs;
};

// Built at the first call and constant from then on. The order of the entries is the order of the
// tabs, which need not follow the page ids: Manual Trigger (24) stands before Motion (23).
const std::vector<PageSpec>& FactoryTable() {
    static const std::vector<PageSpec> table = {
        {8, true, {{8, 2004, "Channel1"}}},
        {11, true, {{11, 2047, "Channel 1"}}},
        {18, false, {{18, 2005, ""}}},
        {20,
         true,
         {{21, 2007, "On Boot"},
          {22, 2008, "Alarm In", "ALARM_IN"},
          {24, 2010, "Manual Trigger"},
          {23, 2009, "Motion"},
          {25, 2011, "Video Loss", nullptr, 1},
          {26, 2055, "Network Loss", "NETWORK_LOSS"},
          {27, 2070, "Analytic", nullptr, 2},
          {28, 3515, "PIR", "PIR"},
          {29, 3516, "Audio Detection", "AUD_DETECTION"},
          {42, 3528, "Tampering", "TAMPERING"}}},
        {30,
         true,
         {{31, 2012, "SMTP"},
          {32, 2013, "FTP && JPEG"},
          {33, 2014, "HTTP Server"},
          {34, 2015, "Alarm Out", "ALARM_OUT"},
          {35, 2016, "Audio Alert", "AUD_ALERT"},
          {36, 2017, "PTZ Preset", "PTZ"},
          {37, 2054, "Record", "RECORD"},
          {38, 3523, "Event Push", "EVENT_PUSH"},
          {39, 3517, "Light", "LIGHT"},
          {40, 3526, "Event Notification", "EVENT_NOTI"},
          {41, 3527, "Boost", "BOOST"}}},
        {43, false, {{43, 2018, ""}}},
        {44, true, {{45, 2019, "PTZ"}, {46, 2020, "RS485"}}},
        {48, false, {{48, 2052, ""}}},
        {49, true, {{50, 2021, "Users"}, {51, 2022, "HTTPS"}, {52, 2023, "IP Filtering"}}},
        {53, false, {{53, 2024, ""}}},
        {54,
         true,
         {{55, 2027, "Network"},
          {56, 2025, "DDNS"},
          {57, 2029, "RTP"},
          {58, 2028, "uPnP"},
          {59, 2030, "QoS"},
          {60, 2050, "NAT"},
          {62, 2060, "Zeroconf"},
          {63, 2059, "Bonjour"},
          {64, 3518, "Live Push", "LIVE_PUSH"},
          {65, 3519, "Hole Punching", "HOLE_PUNCHING"},
          {66, 3521, "Wireless", "WIRELESS"}}},
        {67, false, {{67, 2031, ""}}},
        {68, false, {{68, 2034, ""}}},
        {72,
         true,
         {{74, 3502, "Preset"},
          {73, 3501, "Auto Scan"},
          {75, 3504, "Tour"},
          {76, 3505, "Pattern"},
          {77, 3506, "OSD"},
          {78, 3507, "Home"},
          {79, 3508, "Motor"},
          {80, 3510, "RS485"},
          {81, 3512, "View Angle"},
          {81, 3511, "System Menu"},
          {83, 3513, "Privacy Zone"}}},
    };
    return table;
}

}  // namespace

QTreeWidget* CMainDialog::Tree() const {
    return Item<QTreeWidget>(kIdTree);
}

// Reads back the pointer AddTreeItem stored in the row. It points into items_, so it is valid only
// until ClearPageTree.
PageItem* CMainDialog::ItemData(const QTreeWidgetItem* item) {
    return item ? static_cast<PageItem*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Compares the exact label over two levels, each top row before its children, and returns the
// first match. Deeper rows would not be found.
QTreeWidgetItem* CMainDialog::FindTreeItem(const QString& label) const {
    QTreeWidget* tree = Tree();
    if (!tree) return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        if (root->text(0) == label) return root;
        for (int j = 0; j < root->childCount(); ++j)
            if (root->child(j)->text(0) == label) return root->child(j);
    }
    return nullptr;
}

// The row holds a bare pointer to its PageItem, while items_ owns it; through the unique_ptr the
// address stays the same when the vector grows. A null parent makes a top row, and then the tree
// must exist, which BuildPageTree checks beforehand.
QTreeWidgetItem* CMainDialog::AddTreeItem(QTreeWidgetItem* parent, const QString& label, int pageId) {
    QTreeWidget* tree = Tree();
    // The page starts as null and is made when ShowPageById first gets this item.
    items_.push_back(std::make_unique<PageItem>(PageItem{pageId, nullptr}));
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(items_.back().get()));
    item->setIcon(0, TreeIcon());
    item->setSizeHint(0, QSize(0, 21));
    if (parent)
        parent->addChild(item);
    else
        tree->addTopLevelItem(item);
    return item;
}

// Starts from an empty tree, so it can run again for another device. The model and options decide
// which rows appear and must be known before the call.
void CMainDialog::BuildPageTree() {
    ClearPageTree();
    QTreeWidget* tree = Tree();
    if (!tree) return;
    const bool liveView = config_.modelId == 1;

    QTreeWidgetItem* live = liveView ? AddTreeItem(nullptr, QStringLiteral("Live View"), 68) : nullptr;
    QTreeWidgetItem* video = AddTreeItem(nullptr, QStringLiteral("Video & Image"), 2);
    QTreeWidgetItem* stream = AddTreeItem(video, QStringLiteral("Stream"), 8);
    if (HasOption(QStringLiteral("MASK"))) AddTreeItem(video, QStringLiteral("Privacy Masking"), 11);
    if (HasOption(QStringLiteral("AUD_ALERT"))) AddTreeItem(nullptr, QStringLiteral("Audio"), 18);
    QTreeWidgetItem* event = AddTreeItem(nullptr, QStringLiteral("Event"), 19);
    AddTreeItem(event, QStringLiteral("Event In"), 20);
    AddTreeItem(event, QStringLiteral("Event Out"), 30);
    AddTreeItem(event, QStringLiteral("Event Map"), 43);
    // The Device row needs the PTZ option without BUILTIN_PTZ; a device with both gets no such
    // row.
    if (HasOption(QStringLiteral("PTZ")) && !HasOption(QStringLiteral("BUILTIN_PTZ")))
        AddTreeItem(nullptr, QStringLiteral("Device"), 44);
    if (CheckModelType(QStringLiteral("T2"), QStringLiteral("C")))
        AddTreeItem(nullptr, QStringLiteral("Dome Configuration"), 72);
    QTreeWidgetItem* system = AddTreeItem(nullptr, QStringLiteral("System"), 47);
    AddTreeItem(system, QStringLiteral("Information"), 48);
    AddTreeItem(system, QStringLiteral("Security"), 49);
    AddTreeItem(system, QStringLiteral("Date / Time"), 53);
    AddTreeItem(system, QStringLiteral("Network"), 54);
    AddTreeItem(system, QStringLiteral("Maintenance"), 67);

    // Runs once all rows are in, since only top rows that have children are opened.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->childCount() > 0) tree->topLevelItem(i)->setExpanded(true);

    // Live View exists only for model id 1; the Stream row is added unconditionally and so can
    // stand in for it.
    QTreeWidgetItem* first = live ? live : stream;
    tree->setCurrentItem(first);
    ShowPageById(ItemData(first));
}

QIcon CMainDialog::TreeIcon() const {
    return ui::LoadIcon(QStringLiteral("pardeen"), 2002);
}

// Deletes the pages by hand, as PageItem holds them by bare pointer, and must do so before items_
// lets go of those pointers. current_ pointed to one of these pages, so it is reset as well.
void CMainDialog::ClearPageTree() {
    for (const std::unique_ptr<PageItem>& item : items_)
        delete item->page;
    items_.clear();
    if (QTreeWidget* tree = Tree()) tree->clear();
    current_ = nullptr;
}

// Lets a heading row show the page of one of its children. For System that is Security, not
// Information, the first child in the tree. Heading and child keep separate PageItems, so each
// gets a page object of its own.
int CMainDialog::EffectivePageId(int pageId) const {
    switch (pageId) {
        case pageid::kVideoImage:
            return pageid::kStream;
        case pageid::kEvent:
            return pageid::kEventIn;
        case pageid::kSystem:
            return pageid::kSecurity;
        default:
            return pageId;
    }
}

// Expects an id that has been through EffectivePageId, as ShowPageById passes it.
bool CMainDialog::HidesSaveButtons(int effectiveId) const {
    return effectiveId == pageid::kEventMap || effectiveId == pageid::kMaintenance;
}

// Lists the template of every tab in table order, whatever the options or model of the device.
std::vector<int> CMainDialog::FactoryTemplates() {
    std::vector<int> templates;
    for (const PageSpec& spec : FactoryTable())
        for (const TabSpec& tab : spec.tabs)
            templates.push_back(tab.templateId);
    return templates;
}

// The first class registered for a template wins. Null means none is registered, which
// CreatePageFor takes as no page or no tab.
PageCreator CMainDialog::FindPageClass(int templateId) const {
    for (const PageClass& page : pages_)
        if (page.templateId == templateId) return page.create;
    return nullptr;
}

// Makes a new page at each call; ShowPageById keeps the result. Null comes back when the id has no
// row, a single page cannot be made, or a group ends up without tabs.
CSetupInterface* CMainDialog::CreatePageFor(int effectiveId) {
    for (const PageSpec& spec : FactoryTable()) {
        if (spec.id != effectiveId) continue;
        if (!spec.group) {
            const PageCreator create = FindPageClass(spec.tabs.front().templateId);
            return create ? create(spec.tabs.front().pageId, this) : nullptr;
        }
        // The pages are collected before the group dialog is made, so an empty group leaves no
        // dialog behind.
        std::vector<std::pair<QString, CSetupInterface*>> tabs;
        for (const TabSpec& tab : spec.tabs) {
            if (tab.option && !HasOption(QString::fromLatin1(tab.option))) continue;
            // With model id 1, Event In can have Video Loss but not Analytic, which asks for 2.
            if (tab.modelId && config_.modelId != tab.modelId) continue;
            const PageCreator create = FindPageClass(tab.templateId);
            if (CSetupInterface* page = create ? create(tab.pageId, this) : nullptr)
                tabs.emplace_back(QString::fromLatin1(tab.title), page);
        }
        // Only page classes this build offers make tabs; a group of none is no page.
        if (tabs.empty()) return nullptr;
        auto* group = new CBaseTabDialog(0, this);
        group->Create();
        for (const auto& [title, page] : tabs)
            group->AddTabPage(title, page);
        return group;
    }
    return nullptr;
}

// Makes the item's page at the first visit and reuses it later. If no page could be made,
// item->page stays null and the next visit tries again.
void CMainDialog::ShowPageById(PageItem* item) {
    if (!item) return;
    const int id = EffectivePageId(item->pageId);
    ShowPopupMessage(QStringLiteral("Loading..."), 0);
    const QRect rect = PageRect();
    const bool buttons = !HidesSaveButtons(id);
    if (!item->page) {
        item->page = CreatePageFor(id);
        // A tab shown loads itself, perhaps not through SendRequest.
        if (auto* group = dynamic_cast<CBaseTabDialog*>(item->page); group && group->Tabs())
            connect(group->Tabs(), &ui::TabCtrl::Notified, this, [this](int code) {
                // Notes the values again for the newly chosen tab, as the end of ShowPageById does
                // for the page. The connection is made just once, together with the page.
                if (code == ui::kSelChange) NoteShownValues();
            });
    }
    // An item without a page leaves the page shown before in place.
    if (item->page && item->page != current_) {
        // The old page is hidden while current_ still points to it. Choosing the same item again
        // skips this but still reaches ShowSetup.
        if (current_) current_->HideSetup();
        current_ = item->page;
    }
    ShowDlgItem(kIdSave, buttons);
    ShowDlgItem(kIdCancel, buttons);
    if (item->page) item->page->ShowSetup(rect);
    // Has to follow ShowSetup, so that the values noted are those of the page now shown.
    NoteShownValues();
}

}  // namespace setup
