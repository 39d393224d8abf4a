// Every Pardeen page on a device holding unusual but valid values (matching no
// list row, out of a control's range, at a type's limit, empty): a save without
// an edit sends each key exactly as the device held it, and one edit changes
// that key alone.

#include "plugin/pages/setup_ein_switch.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "plugin/pages/setup_system_net_push.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "tests/plugin_framework/untouched_values.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::UntouchedRow;
using setuptest::Values;
namespace untouched = setuptest::untouched;

std::vector<UntouchedRow> PardeenRows() {
    using Nat = setup::CSetupSystemNetNAT;
    using Rtp = setup::CSetupSystemNetRTP;
    using Named = setup::CSetupSystemNetNamedService;
    using Hole = setup::CSetupSystemNetHolePunching;
    Values push;
    for (int n = 1; n <= 3; ++n) {
        const std::string p = "live_push" + std::to_string(n);
        push.insert(push.end(),
                    {{p + "_enable", n == 2 ? "1" : "0"},
                     {p + "_server", n == 3 ? "" : "rtmp://push.example/live?k=" + std::to_string(n)},
                     {p + "_port", n == 1 ? "0" : "65535"},
                     {p + "_user", n == 2 ? " spaced user " : ""},
                     {p + "_pass", "pw" + std::to_string(n)}});
    }
    std::vector<UntouchedRow> rows = untouched::NetworkRows();
    const std::vector<UntouchedRow> own = {
        // The end port follows an edited start port.
        {"Network",
         "RTP",
         "/system/rtp.php",
         untouched::Rtp(3),
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}},
         {{"total_strm", "3"}}},
        // Two streams: the third stream's group is covered.
        {"Network",
         "RTP",
         "/system/rtp.php",
         untouched::Rtp(3),
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}}},
        {"Network",
         "NAT",
         "/system/nat.php",
         {{"enable_nat", "3"},
          {"nat_auto", "5"},
          {"nat_port", "65536"},
          {"nat_address", "http://[::1]:1\r\n"}},
         Nat::kIdPort,
         {{"nat_port", "8080"}}},
        {"Network",
         "Bonjour",
         "/system/bonjour.php",
         {{"bonjour_enable", "1"}, {"bonjour_friendly_name", ""}},
         Named::kIdName,
         {{"bonjour_friendly_name", "Door"}}},
        {"Network",
         "Hole Punching",
         "/system/hole_punching.php",
         {{"hole_punching_enable", "1"},
          {"hole_punching_server", "[fd00::1]"},
          {"hole_punching_port", "0"},
          {"hole_punching_user", ""},
          {"hole_punching_pass", " p w "}},
         Hole::kIdServer,
         {{"hole_punching_server", "rv.example.net"}},
         {{"options", "HOLE_PUNCHING"}}},
        {"Network",
         "Live Push",
         "/system/live_push.php",
         push,
         setup::CSetupSystemNetLivePush::Entries()[1].port,
         {{"live_push2_port", "1935"}},
         {{"options", "LIVE_PUSH"}}},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// Every option word that adds an event tab, and a model with the video-loss tab.
const Values kEventConfig = {{"options",
                              "ALARM_IN NETWORK_LOSS PIR AUD_DETECTION TAMPERING ALARM_OUT PTZ "
                              "EVENT_PUSH LIGHT EVENT_NOTI"},
                             {"model", "QE-1100"}};

std::vector<UntouchedRow> PardeenEventRows() {
    using Switch = setup::CSetupEINSwitch;
    using Push = setup::CSetupEOutEventPush;
    using Notification = setup::CSetupEOutEventNotification;
    const auto dwell = [](const char* tab, const char* path, const std::string& prefix, Values more = {}) {
        Values held = {{prefix + "_enable", "3"}, {prefix + "_time", "0"}};
        held.insert(held.end(), more.begin(), more.end());
        return UntouchedRow{"Event In",  tab, path, held, Switch::kIdTime, {{prefix + "_time", "20"}},
                            kEventConfig};
    };
    return {
        dwell("On Boot", "/event/onboot.php", "onboot"),
        dwell("Video Loss", "/event/loss.php", "vloss1"),
        dwell("Network Loss", "/event/netloss.php", "netloss"),
        dwell("PIR", "event/pir.php", "pir", {{"pir_level", "7"}}),
        dwell("Audio Detection", "event/audio_detection.php", "audio_detection",
              {{"audio_detection_level", "0"}}),
        dwell("Tampering", "/event/tampering.php", "tampering"),
        {"Event Out",
         "Event Push",
         "event/event_push.php",
         {{"event_push_enable", "7"},
          {"event_push_pre_time", "11"},
          {"event_push_post_time", "-1"},
          {"event_push_server", ""},
          {"event_push_port", "65535"},
          {"event_push_user", " u "},
          {"event_push_pass", ""}},
         Push::kIdPreTime,
         {{"event_push_pre_time", "5"}},
         kEventConfig},
        {"Event Out",
         "Event Notification",
         "event/notification.php",
         {{"event_noti_enable", "2"}, {"event_noti_server", "http://[::1]:1/n"}, {"event_noti_port", "0"}},
         Notification::kIdPort,
         {{"event_noti_port", "8080"}},
         kEventConfig},
    };
}

// Pages of lists and boxes only: a save without an edit.
std::vector<UntouchedRow> PardeenListRows() {
    return {
        {"Network",
         "Zeroconf",
         "/system/zeroconf.php",
         {{"zeroconf_enable", "2"}, {"zeroconf_ip", "169.254.1.1"}},
         0,
         {}},
        {"Event Out",
         "Light",
         "event/light.php",
         {{"light_enable", "3"}, {"light_level", "0"}},
         0,
         {},
         kEventConfig},
    };
}

class UntouchedSave : public setuptest::PardeenPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : PardeenRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryEventPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : untouched::EventRows(kEventConfig))
        ExpectUntouchedSave(row);
    for (const UntouchedRow& row : PardeenEventRows())
        ExpectUntouchedSave(row);
    for (const UntouchedRow& row : PardeenListRows())
        ExpectUntouchedSave(row);
}

}  // namespace untouched_save_test
