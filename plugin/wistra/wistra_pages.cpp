/*
 * Decides which setup pages a device gets and builds them. A fixed table maps a tree id to one
 * page or a group of tabs, and WistraPages hands it out read-only. For a tab of the chosen row,
 * TabApplies checks the dialog's model and options, and MakeWistraPage then constructs the page
 * and its window. Both need the dialog's device texts, so the configuration must be loaded before
 * tabs are tested.
 */
#include "plugin/wistra/wistra_pages.h"

#include "plugin/wistra/setup_alarm_in.h"
#include "plugin/wistra/setup_alarm_out_ftp.h"
#include "plugin/wistra/setup_alarm_out_smtp.h"
#include "plugin/wistra/setup_audio.h"
#include "plugin/wistra/setup_event_map.h"
#include "plugin/wistra/setup_live_sequence.h"
#include "plugin/wistra/setup_live_source.h"
#include "plugin/wistra/setup_motion.h"
#include "plugin/wistra/setup_ptz.h"
#include "plugin/wistra/setup_sys_date_time.h"
#include "plugin/wistra/setup_sys_maintenance.h"
#include "plugin/wistra/setup_sys_net_basic.h"
#include "plugin/wistra/setup_sys_net_ddns.h"
#include "plugin/wistra/setup_sys_net_rtp.h"
#include "plugin/wistra/setup_video.h"
#include "plugin/wistra/setup_video_4ch.h"
#include "plugin/wistra/setup_video_ae_awb.h"
#include "plugin/wistra/wistra_main_dialog.h"

namespace wistra {

namespace {

// Distinct from channel 0, which the "Quad" and "Motion Quad" tabs use as a real channel.
constexpr int kNone = CWistraPage::kNoChannel;

// Built at the first call and kept for the whole process, so views and pointers into it stay
// valid. Row ids and page ids are separate number sets that may coincide: row kNetworkGroup is 16,
// and so is its "Basic" page. A page id can repeat within a group, as 21 does for four video tabs;
// the channel then tells them apart. Tabs appear in listed order, so an "eSorn4CH" without "ALRM"
// gets five motion tabs, SMTP, FTP and the four-channel "Event" page.
const std::vector<WistraPageRow>& FactoryTable() {
    static const std::vector<WistraPageRow> table = {
        {treeid::kVideo,
         true,
         {
             {Models::kEMir2, nullptr, "Basic", &ConstructPage<CSetupVideoEMIR2>, 3, kNone},
             // The caption keeps the doubled ampersand of the tab control.
             {Models::kEMir2, nullptr, "AE && AWB", &ConstructPage<CSetupVideoEMIR2AEAWB>, 4, kNone},
             {Models::kOrdinary, nullptr, "Basic", &ConstructPage<CSetupVideo>, 2, kNone},
             {Models::kFourChannel, nullptr, "Channel 1", &ConstructPage<CSetup4CHVideo>, 21, 1},
             {Models::kFourChannel, nullptr, "Channel 2", &ConstructPage<CSetup4CHVideo>, 21, 2},
             {Models::kFourChannel, nullptr, "Channel 3", &ConstructPage<CSetup4CHVideo>, 21, 3},
             {Models::kFourChannel, nullptr, "Channel 4", &ConstructPage<CSetup4CHVideo>, 21, 4},
             {Models::kFourChannel, nullptr, "Quad", &ConstructPage<CSetup4CHVideo1>, 22, 0},
             {Models::kFourChannel, nullptr, "Sequence", &ConstructPage<CSetup4CHVideo1>, 22, 5},
         }},
        {treeid::kAudio, false, {{Models::kAll, nullptr, "", &ConstructPage<CSetupAudio>, 6, kNone}}},
        {treeid::kAlarm,
         true,
         {
             {Models::kNotFourChannel, nullptr, "Motion", &ConstructPage<CSetupMotion>, 8, 1},
             {Models::kFourChannel, nullptr, "Motion CH 1", &ConstructPage<CSetupMotion>, 8, 1},
             {Models::kFourChannel, nullptr, "Motion CH 2", &ConstructPage<CSetupMotion>, 8, 2},
             {Models::kFourChannel, nullptr, "Motion CH 3", &ConstructPage<CSetupMotion>, 8, 3},
             {Models::kFourChannel, nullptr, "Motion CH 4", &ConstructPage<CSetupMotion>, 8, 4},
             {Models::kFourChannel, nullptr, "Motion Quad", &ConstructPage<CSetupMotion>, 8, 0},
             {Models::kAll, "ALRM", "Alarm IN", &ConstructPage<CSetupAlarmIN>, 9, kNone},
             {Models::kAll, nullptr, "Alarm OUT - SMTP", &ConstructPage<CSetupAlarmOutSmtp>, 10, kNone},
             {Models::kAll, nullptr, "Alarm OUT - FTP", &ConstructPage<CSetupAlarmOutFtp>, 11, kNone},
             {Models::kFourChannel, nullptr, "Event", &ConstructPage<CSetup4CHEventMap>, 26, kNone},
             {Models::kNotFourChannel, nullptr, "Event", &ConstructPage<CSetupEventMap>, 12, kNone},
         }},
        {treeid::kPtz,
         true,
         {
             {Models::kAll, nullptr, "Channel 1", &ConstructPage<CSetupPTZ>, 20, 1},
             {Models::kFourChannel, nullptr, "Channel 2", &ConstructPage<CSetupPTZ>, 20, 2},
             {Models::kFourChannel, nullptr, "Channel 3", &ConstructPage<CSetupPTZ>, 20, 3},
             {Models::kFourChannel, nullptr, "Channel 4", &ConstructPage<CSetupPTZ>, 20, 4},
         }},
        {treeid::kLiveView,
         true,
         {
             {Models::kAll, nullptr, "Source", &ConstructPage<CSetup4CHLiveviewSource>, 24, kNone},
             {Models::kAll, nullptr, "Sequence Mode", &ConstructPage<CSetup4CHLiveviewSequence>, 25, kNone},
         }},
        {treeid::kDateTime,
         false,
         {{Models::kAll, nullptr, "", &ConstructPage<CSetupSysDateTime>, 14, kNone}}},
        {treeid::kNetworkGroup,
         true,
         {
             {Models::kAll, nullptr, "Basic", &ConstructPage<CSetupSysNetBasic>, 16, kNone},
             {Models::kAll, nullptr, "DDNS", &ConstructPage<CSetupSysNetDDNS>, 17, kNone},
             {Models::kAll, nullptr, "RTP", &ConstructPage<CSetupSysNetRTP>, 18, kNone},
         }},
        {treeid::kMaintenance,
         false,
         {{Models::kAll, nullptr, "", &ConstructPage<CSetupSysMaintenance>, 19, kNone}}},
    };
    return table;
}

}  // namespace

std::span<const WistraPageRow> WistraPages() {
    return FactoryTable();
}

// The option and the model must both fit. A model "eMIR2" passes kAll, kEMir2 and kNotFourChannel,
// so it gets its two own video tabs, the single "Motion" tab and CSetupEventMap. The match is
// exact: "emir2", an unknown model or an empty one counts as kOrdinary. For any model text exactly
// one of kEMir2, kFourChannel and kOrdinary holds, so the video group is never empty.
bool TabApplies(const WistraTab& tab, const CMainDialog& dialog) {
    // Checked first, and a null option skips the test. The match is a substring search, so a new
    // option literal must not be part of an unrelated option word.
    if (tab.option && !dialog.OptionsContain(QString::fromLatin1(tab.option))) return false;
    const bool eMir2 = dialog.ModelIs(QStringLiteral("eMIR2")) || dialog.ModelIs(QStringLiteral("e-MIR2"));
    const bool fourChannel = dialog.ModelIs(QStringLiteral("eSorn4CH"));
    switch (tab.models) {
        case Models::kAll:
            return true;
        case Models::kEMir2:
            return eMir2;
        case Models::kFourChannel:
            return fourChannel;
        case Models::kNotFourChannel:
            return !fourChannel;
        case Models::kOrdinary:
            return !eMir2 && !fourChannel;
    }
    // Reached only by a value outside the enumerators; such a tab is left out.
    return false;
}

// The returned pointer is not the caller's to delete, since the page becomes a child of the
// dialog. The worker pool is lent, not handed over: it belongs to the dialog, and the page must
// not use it after the dialog has ended it.
CWistraPage* MakeWistraPage(const WistraTab& tab, CMainDialog& dialog) {
    CWistraPage* page = tab.make(tab.pageId, &dialog);
    page->SetChannel(tab.channel);
    page->SetThreadPool(&dialog.WorkerPool());
    // Must come after both setters: code that runs while the window is made may already ask for
    // Channel() or ThreadPool(), and would find kNoChannel and null.
    page->Create();
    return page;
}

}  // namespace wistra
