#pragma once
// The event-output group of the setup window, opened on one of its tabs.

#include "tests/plugin_pages/pages_fixture.h"

#include <QComboBox>

namespace setuptest {

class EventOutTest : public PardeenPageTest {
protected:
    // Opens the event-output group of a device holding spec on tab; the shown page or nullptr.
    setup::CSetupInterface* OpenTabOf(const QString& tab, const DeviceSpec& spec) {
        if (!Open(spec)) return nullptr;
        Click("Event Out");
        SelectTab(tab);
        return Shown();
    }
    int SelectedRow(int id) { return Control<QComboBox>(id)->currentIndex(); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
};

}  // namespace setuptest
