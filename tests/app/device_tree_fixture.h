/*
 * Gives tree tests a live window, a device table and helpers to drive them. A test changes the
 * table, the change is posted to the view, and pumping the messages lets the tree catch up before
 * anything is checked. Selections travel the other way: the view sends a request to its owner
 * window, which stores it for the test to read. The view is attached to the table last and
 * detached first, so the table does not post to a view that is being torn down.
 */
#pragma once
// A device tree inside an owner window that records the selection requests,
// fed by a real device table. Menus are answered by the test.

#include "app/devices/device_db.h"
#include "app/devices/device_filter.h"
#include "app/language/lang_ini.h"
#include "app/shell/views/device_tree_view.h"
#include "platform/ui/window.h"
#include "tests/ui/gui_test.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace treetest {

using corvexa::DeviceTreeView;
using devices::DeviceCommonInfo;
using devices::DeviceList;

// The text is filled for model and group requests and the records for group requests; otherwise
// they stay empty.
struct Request {
    unsigned msg = 0;
    std::wstring text;
    DeviceList records;
};

class RequestOwner : public ui::Wnd {
public:
    std::vector<Request> requests;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        // The test relies on the request codes being contiguous, with the model request lowest and
        // the group request highest.
        if (msg < corvexa::kFilterByModel || msg > corvexa::kFilterByGroup)
            return ui::Wnd::OnMessage(msg, wParam, lParam);
        Request r{msg, {}, {}};
        if (msg == corvexa::kFilterByModel || msg == corvexa::kFilterByGroup)
            r.text = *reinterpret_cast<const std::wstring*>(wParam);
        // Here lParam points to a list of pointers. The records are copied by value, so later
        // changes to the tree do not alter a stored request.
        if (msg == corvexa::kFilterByGroup)
            for (const DeviceCommonInfo* d : *reinterpret_cast<const corvexa::GroupRecordRefs*>(lParam))
                r.records.push_back(*d);
        requests.push_back(r);
        return 0;
    }
};

struct MenuEntry {
    int id;  // 0: separator
    QString text;
    bool operator==(const MenuEntry& o) const { return id == o.id && text == o.text; }
};

class TestTree : public DeviceTreeView {
public:
    using DeviceTreeView::DeviceTreeView;
    std::vector<std::vector<MenuEntry>> menus;
    int answer = 0;  // the command a shown menu returns
    int modelMenus = 0, onvifMenus = 0;

protected:
    // Stores the entries and returns the preset answer at once, so no menu opens and waits for
    // input. Set the answer before triggering the menu.
    int TrackPopupMenu(QMenu& menu, const QPoint&) override {
        std::vector<MenuEntry> entries;
        for (QAction* a : menu.actions())
            entries.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->text()});
        menus.push_back(entries);
        return answer;
    }
    void ShowModelNodeMenu(QTreeWidgetItem*, const QPoint&) override { ++modelMenus; }
    void ShowOnvifNodeMenu(QTreeWidgetItem*, const QPoint&) override { ++onvifMenus; }
};

// A maker's device with a shown model name.
inline DeviceCommonInfo Device(int n, const std::wstring& shownModel,
                               const std::wstring& classKey = L"Pardeen") {
    DeviceCommonInfo r;
    wchar_t mac[32];
    // Two hex digits keep the address well formed for n up to 255: n = 10 gives a MAC ending in
    // 0A, the name dev10 and the address 10.0.0.10.
    swprintf(mac, 32, L"00:13:23:00:00:%02X", n);
    r.SetMacAddress(mac);
    r.name = L"dev" + std::to_wstring(n);
    r.modelName = shownModel;
    r.displayModelName = shownModel;
    r.modelType = L"Pardeen";
    r.classKey = classKey;
    r.addresses[0] = L"10.0.0." + std::to_wstring(n);
    r.activeAddressIndex = 0;
    return r;
}

// Another maker's ONVIF device the check has not described yet.
inline DeviceCommonInfo OnvifOnly(int n, const std::wstring& modelName = L"Unknown ONVIF Device") {
    // The empty shown model is what keeps the device out of the model nodes; the model name set
    // next does not create one.
    DeviceCommonInfo r = Device(n, L"");
    r.modelName = modelName;
    r.modelType.clear();
    r.classKey.clear();
    r.onvif = 1;
    return r;
}

inline QStringList ChildTexts(const QTreeWidgetItem* node) {
    QStringList out;
    // A null node gives an empty list, so a missing node fails the comparison instead of crashing
    // the test.
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        // These texts differ from the ones the tree starts with, such as "All Devices", so a test
        // can tell which source a label came from.
        lang_.SetValue(u"TreeView", u"AllDevices", u"Every Device", true);
        lang_.SetValue(u"TreeView", u"Onvif", u"ONVIF devices", true);
        lang_.SetValue(u"TreeView", u"Group", u"Groups", true);
        lang_.SetValue(u"GroupMenu", u"AddGroup", u"Add G", true);
        lang_.SetValue(u"GroupMenu", u"RenameGroup", u"Rename G", true);
        lang_.SetValue(u"GroupMenu", u"DeleteGroup", u"Delete G", true);
        lang_.SetValue(u"GroupMenu", u"Export", u"Export G", true);
        owner_ = std::make_unique<RequestOwner>();
        owner_->resize(320, 900);
        view_ = new TestTree(&lang_);
        ASSERT_TRUE(view_->Create(nullptr, &ctrler_, owner_.get()));
        view_->setGeometry(owner_->rect());
        owner_->show();
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner_.get()));
        table_.Attach(view_);
    }
    void TearDown() override {
        table_.Detach(view_);
        owner_.reset();  // the view with it
    }

    // Table changes reach the view as posted messages.
    void Add(const DeviceCommonInfo& r) {
        // A failed assertion leaves this helper only; the test body carries on.
        ASSERT_TRUE(table_.Add(r));
        ui::PumpWindowMessages();
    }
    void Change(const DeviceCommonInfo& r) {
        ASSERT_TRUE(table_.Update(r));
        ui::PumpWindowMessages();
    }
    void RemoveAllBut(const DeviceList& keep) {
        table_.RemoveAll(keep);
        ui::PumpWindowMessages();
    }

    QTreeWidget* Tree() const { return view_->TreeCtrl(); }
    QTreeWidgetItem* All() const { return view_->AllDevicesItem(); }
    QTreeWidgetItem* Onvif() const { return view_->OnvifItem(); }
    QTreeWidgetItem* Model(const std::wstring& name) const { return view_->ModelNode(name); }

    // Where an item is on the screen (viewport and global).
    QPoint ViewportPos(QTreeWidgetItem* item) {
        // Scrolling comes first because the rectangle is relative to the viewport, and an item out
        // of sight would give a point outside it.
        Tree()->scrollToItem(item);
        return Tree()->visualItemRect(item).center();
    }
    QPoint GlobalPos(QTreeWidgetItem* item) { return Tree()->viewport()->mapToGlobal(ViewportPos(item)); }
    // Emits the signal directly instead of sending a mouse event, so any selection change comes
    // from the view's own handler.
    void RightClick(QTreeWidgetItem* item) { emit Tree()->customContextMenuRequested(ViewportPos(item)); }

    std::vector<Request>& Requests() { return owner_->requests; }

    corvexa::CLangIni lang_;
    devices::DeviceInfoDB table_;
    // Holds the table's address, so it must stay declared after the table.
    devices::DeviceCtrler ctrler_{&table_};
    std::unique_ptr<RequestOwner> owner_;
    // Not owned here: it dies with the owner window.
    TestTree* view_ = nullptr;
};

}  // namespace treetest
