/*
 * Maps a page kind to a new page object and fixes the sequence in which the main dialog creates
 * its pages. A replaceable maker is asked first, then a switch picks the class, with an empty page
 * for whatever is left. The caller receives sole ownership of a page that has not been created
 * yet; the wizard, for one, releases it, creates it under the dialog and only then loads it. The
 * main dialog and the wizard share this path, so a change of class here can reach both.
 */
#include "nvr/dialog/setup_pages.h"

#include "nvr/cameras/cam_man_reg.h"
#include "nvr/cameras/easy_install.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/dialog/page_tree.h"
#include "nvr/pages/basic_network.h"
#include "nvr/pages/basic_wireless.h"
#include "nvr/pages/cam_status.h"
#include "nvr/pages/cam_upgrade.h"
#include "nvr/pages/empty_page.h"
#include "nvr/pages/evt_input_pages.h"
#include "nvr/pages/evt_log.h"
#include "nvr/pages/evt_system.h"
#include "nvr/pages/evt_text_in.h"
#include "nvr/pages/evt_text_in_osd.h"
#include "nvr/pages/net_ddns.h"
#include "nvr/pages/net_ip_filtering.h"
#include "nvr/pages/net_natt.h"
#include "nvr/pages/net_notification.h"
#include "nvr/pages/net_qos.h"
#include "nvr/pages/net_service.h"
#include "nvr/pages/net_smtp.h"
#include "nvr/pages/net_switch_pages.h"
#include "nvr/pages/rec_archive.h"
#include "nvr/pages/rec_format.h"
#include "nvr/pages/rec_record.h"
#include "nvr/pages/sys_date_time.h"
#include "nvr/pages/sys_info.h"
#include "nvr/pages/sys_log.h"
#include "nvr/pages/sys_maintenance.h"
#include "nvr/pages/sys_transfer.h"
#include "nvr/pages/sys_user.h"

namespace nvr {

namespace {

// Shared by the whole process and read at each call, so a change affects pages made afterwards and
// not those that exist.
PageMaker pageMakerOverride = nullptr;

}  // namespace

// A new kind needs an entry here, a case in MakeSetupPage and, to be selectable, a row in the page
// tree. The size must grow with it: too many entries do not compile, while a size too large leaves
// zeros at the end, and kind 0 would give an extra empty page.
const std::array<int, 35> kPageCreationOrder = {
    kPageInternet,     kPageIntranet,   kPageWireless,      kPageEasyInstall,  kPageCameraRegistration,
    kPageCameraStatus, kPageNvrUpgrade, kPageBackupRestore, kPageStorage,      kPageRecord,
    kPageArchive,      kPageUser,       kPageDateTime,      kPageInformation,  kPageMaintenance,
    kPageLog,          kPageService,    kPageIpFiltering,   kPageSmtp,         kPageNotificationServer,
    kPageUpnp,         kPageZeroconf,   kPageBonjour,       kPageNatTraversal, kPageQos,
    kPageDdns,         kPageAlarm,      kPageNvrAlarm,      kPageMotion,       kPageVideoLoss,
    kPageEventSystem,  kPageTextIn,     kPageTextInOsd,     kPageEventLog,     kPageEmpty,
};

// Only the service and NVR alarm pages take anything from facts. The wizard relies on this: it
// passes default facts, as none of its four kinds looks at them.
std::unique_ptr<CSubSetup> MakeSetupPage(int kind, const RecorderFacts& facts) {
    // A maker that returns null for a kind passes it on to the switch, so it can replace a single
    // page and leave the others alone.
    if (pageMakerOverride != nullptr)
        if (std::unique_ptr<CSubSetup> page = pageMakerOverride(kind)) return page;
    switch (kind) {
        case kPageInternet:
            return std::make_unique<CBasicNetwork>();
        case kPageIntranet:
            return std::make_unique<CBasicIntranet>();
        case kPageWireless:
            return std::make_unique<CBasicWireless>();
        case kPageService:
            return std::make_unique<CNetService>(facts.lanPortCount);
        case kPageIpFiltering:
            return std::make_unique<CNetIPFiltering>();
        case kPageQos:
            return std::make_unique<CNetQos>();
        case kPageUpnp:
            return std::make_unique<CNetUpnp>();
        case kPageZeroconf:
            return std::make_unique<CNetZeroconf>();
        case kPageBonjour:
            return std::make_unique<CNetBonjour>();
        case kPageDdns:
            return std::make_unique<CNetDdns>();
        case kPageNatTraversal:
            return std::make_unique<CNetNatt>();
        case kPageSmtp:
            return std::make_unique<CNetSmtp>();
        case kPageNotificationServer:
            return std::make_unique<CNetNotificationServer>();
        // The wizard finds its storage page by casting to CRecFormat when it clears the storage
        // list. A class not derived from it would skip that clearing without an error.
        case kPageStorage:
            return std::make_unique<CRecFormat>();
        case kPageRecord:
            return std::make_unique<CRecRecord>();
        case kPageArchive:
            return std::make_unique<CRecArchive>();
        case kPageAlarm:
            return std::make_unique<CEvtAlarmIn>();
        // This page can be made even when two alarm inputs hide its row, since the creation order
        // does not depend on the facts.
        case kPageNvrAlarm:
            return std::make_unique<CEvtAlarmInNVR>(facts.alarmInCount);
        case kPageMotion:
            return std::make_unique<CEvtMotion>();
        case kPageVideoLoss:
            return std::make_unique<CEvtVLoss>();
        case kPageEventSystem:
            return std::make_unique<CEvtSystem>();
        case kPageTextIn:
            return std::make_unique<CEvtTextIn>();
        case kPageTextInOsd:
            return std::make_unique<CEvtTextInOSD>();
        case kPageEventLog:
            return std::make_unique<CEvtLog>();
        case kPageEasyInstall:
            return std::make_unique<CDlgEasyInstall>();
        case kPageCameraRegistration:
            return std::make_unique<CBasicCamManReg>();
        case kPageInformation:
            return std::make_unique<CSysInfo>();
        case kPageMaintenance:
            return std::make_unique<CSysMaintenance>();
        case kPageDateTime:
            return std::make_unique<CSysDateTime>();
        case kPageUser:
            return std::make_unique<CSysUser>();
        case kPageLog:
            return std::make_unique<CSysLog>();
        case kPageNvrUpgrade:
            return std::make_unique<CSysUpgrade>();
        case kPageBackupRestore:
            return std::make_unique<CSysBkRst>();
        case kPageCameraStatus:
            return std::make_unique<CCamStatus>();
        case kPageCameraUpgrade:
            return std::make_unique<CCameraUpgrade>();
        // Catches kPageEmpty, the section kinds 1 to 6 and the unused 20. As kind is a plain int,
        // a forgotten case also ends here as a blank page rather than as a compile error, and the
        // switch never yields null.
        default:
            return std::make_unique<CEmptyPage>();
    }
}

void SetPageMakerOverride(PageMaker maker) {
    pageMakerOverride = maker;
}

}  // namespace nvr
