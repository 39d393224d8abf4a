#pragma once
// The dialogs the shared pages open (the event map's rule, the security page's
// account), checked as the page walk checks pages, on any window built from
// those pages. The device has one event input, so that the event map offers a
// rule to add.

#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_system_sec_user.h"
#include "tests/plugin_framework/page_sweep.h"

#include <gtest/gtest.h>

#include <string>

namespace setuptest {

template <class Fixture>
class SharedDialogSweep : public PageSweep<Fixture> {
protected:
    void ExpectSharedDialogsReadable(DeviceSpec spec, const std::string& prefix) {
        spec.Page("/event/event_pop.php")
            .Reply("app=get&method=add",
                   "res=200&event_in_cnt=1&event_in_id_list1=0100&event_in_name_list1=Alarm In 1");
        ASSERT_TRUE(this->Open(spec));
        this->ExpectDialogReadable(prefix, "Event Map", "", setup::CSetupEventMap::kIdAdd);
        this->ExpectDialogReadable(prefix, "Security", "Users", setup::CSetupSystemSecUser::kIdAdd);
    }
};

}  // namespace setuptest
