/*
 * Maps dialog template ids to the functions that build the matching pages, as one constant table
 * handed out whole. Nothing here builds a page or keeps one: whoever holds the view finds the row
 * with the wanted id and calls its function. The includes bring in the complete classes, which the
 * table needs in order to read their template ids and to instantiate their makers. Adding a page
 * therefore takes its header and one row, and the table's size follows from its rows.
 */
#include "plugin/pages/pardeen_pages.h"

#include "plugin/pages/setup_audio.h"
#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "plugin/pages/setup_dome_tour.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_analytic.h"
#include "plugin/pages/setup_ein_audio_detection.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_ein_network_loss.h"
#include "plugin/pages/setup_ein_on_boot.h"
#include "plugin/pages/setup_ein_pir.h"
#include "plugin/pages/setup_ein_tampering.h"
#include "plugin/pages/setup_ein_video_loss.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_audio_alert.h"
#include "plugin/pages/setup_eout_boost.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_record.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_live_source.h"
#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_maintenance.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_push.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "plugin/pages/setup_system_net_wireless.h"
#include "plugin/pages/setup_system_sec_https.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "plugin/pages/setup_system_sec_user.h"
#include "plugin/pages/setup_video.h"
#include "plugin/pages/setup_video_ae_awb.h"
#include "plugin/pages/setup_video_appearance.h"
#include "plugin/pages/setup_video_day_night.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "plugin/pages/setup_video_va.h"
#include "plugin/pages/setup_video_white_va.h"

namespace setup {

namespace {

// Each row pairs a class's template id with a function that builds that class, and both must name
// the same class: a row with one class's id and another's maker still compiles, but builds the
// wrong page. Most rows use the shared MakePage template. The video, privacy mask and audio pages
// bring a Make of their own. CSetupAudio::Make, for one, calls MakePage and then swaps in the
// G.711 lists when the configured codec is G711A or G711U, a step that MakePage<CSetupAudio> in
// its row would skip.
constexpr PageClass kPages[] = {
    {CSetupVideo::kTemplateId, &CSetupVideo::Make},
    {CSetupVideoPrivacyMask::kTemplateId, &CSetupVideoPrivacyMask::Make},
    // The image pages: no tree item carries their page ids, so the factory never asks for them.
    {CSetupVideoAppearance::kTemplateId, &MakePage<CSetupVideoAppearance>},
    {CSetupVideoAppearanceHDV1::kTemplateId, &MakePage<CSetupVideoAppearanceHDV1>},
    {CSetupVideoAEAWB::kTemplateId, &MakePage<CSetupVideoAEAWB>},
    {CSetupVideoAEAWBHDV1::kTemplateId, &MakePage<CSetupVideoAEAWBHDV1>},
    {CSetupVideoDayNightHDV1::kTemplateId, &MakePage<CSetupVideoDayNightHDV1>},
    {CSetupVideoIR::kTemplateId, &MakePage<CSetupVideoIR>},
    {CSetupVideoAutoExposureVA::kTemplateId, &MakePage<CSetupVideoAutoExposureVA>},
    {CSetupVideoAutoFocusVA::kTemplateId, &MakePage<CSetupVideoAutoFocusVA>},
    {CSetupVideoWhiteVA::kTemplateId, &MakePage<CSetupVideoWhiteVA>},
    {CSetupVideoDisVA::kTemplateId, &MakePage<CSetupVideoDisVA>},
    {CSetupVideoCameraSetupVA::kTemplateId, &MakePage<CSetupVideoCameraSetupVA>},
    {CSetupAudio::kTemplateId, &CSetupAudio::Make},
    {CSetupLiveSource::kTemplateId, &MakePage<CSetupLiveSource>},
    {CSetupEINOnBoot::kTemplateId, &MakePage<CSetupEINOnBoot>},
    {CSetupEINAlarmIN::kTemplateId, &MakePage<CSetupEINAlarmIN>},
    {CSetupEINManualTrigger::kTemplateId, &MakePage<CSetupEINManualTrigger>},
    {CSetupEINMotion::kTemplateId, &MakePage<CSetupEINMotion>},
    {CSetupEINAnalytic::kTemplateId, &MakePage<CSetupEINAnalytic>},
    {CSetupEINVideoLoss::kTemplateId, &MakePage<CSetupEINVideoLoss>},
    {CSetupEINNetworkLoss::kTemplateId, &MakePage<CSetupEINNetworkLoss>},
    {CSetupEINPIR::kTemplateId, &MakePage<CSetupEINPIR>},
    {CSetupEINAudioDetection::kTemplateId, &MakePage<CSetupEINAudioDetection>},
    {CSetupEINTampering::kTemplateId, &MakePage<CSetupEINTampering>},
    {CSetupEOutAudioAlert::kTemplateId, &MakePage<CSetupEOutAudioAlert>},
    {CSetupEventMap::kTemplateId, &MakePage<CSetupEventMap>},
    {CSetupEOutSMTP::kTemplateId, &MakePage<CSetupEOutSMTP>},
    {CSetupEOutFTP::kTemplateId, &MakePage<CSetupEOutFTP>},
    {CSetupEOutHTTP::kTemplateId, &MakePage<CSetupEOutHTTP>},
    {CSetupEOutAlarmOut::kTemplateId, &MakePage<CSetupEOutAlarmOut>},
    {CSetupEOutPTZ::kTemplateId, &MakePage<CSetupEOutPTZ>},
    {CSetupEOutRecord::kTemplateId, &MakePage<CSetupEOutRecord>},
    {CSetupEOutEventPush::kTemplateId, &MakePage<CSetupEOutEventPush>},
    {CSetupEOutLight::kTemplateId, &MakePage<CSetupEOutLight>},
    {CSetupEOutEventNotification::kTemplateId, &MakePage<CSetupEOutEventNotification>},
    {CSetupEOutBoost::kTemplateId, &MakePage<CSetupEOutBoost>},
    {CSetupSystemNetNetwork::kTemplateId, &MakePage<CSetupSystemNetNetwork>},
    {CSetupSystemNetDDNS::kTemplateId, &MakePage<CSetupSystemNetDDNS>},
    {CSetupSystemNetRTP::kTemplateId, &MakePage<CSetupSystemNetRTP>},
    {CSetupSystemNetQOS::kTemplateId, &MakePage<CSetupSystemNetQOS>},
    {CSetupSystemNetNAT::kTemplateId, &MakePage<CSetupSystemNetNAT>},
    {CSetupSystemNetUPNP::kTemplateId, &MakePage<CSetupSystemNetUPNP>},
    {CSetupSystemNetZeroConf::kTemplateId, &MakePage<CSetupSystemNetZeroConf>},
    {CSetupSystemNetBonjour::kTemplateId, &MakePage<CSetupSystemNetBonjour>},
    {CSetupSystemNetLivePush::kTemplateId, &MakePage<CSetupSystemNetLivePush>},
    {CSetupSystemNetHolePunching::kTemplateId, &MakePage<CSetupSystemNetHolePunching>},
    {CSetupSystemNetWireless::kTemplateId, &MakePage<CSetupSystemNetWireless>},
    {CSetupSystemSecIPFilter::kTemplateId, &MakePage<CSetupSystemSecIPFilter>},
    {CSetupSystemSecUser::kTemplateId, &MakePage<CSetupSystemSecUser>},
    {CSetupSystemSecHTTPS::kTemplateId, &MakePage<CSetupSystemSecHTTPS>},
    {CSetupSystemDateTime::kTemplateId, &MakePage<CSetupSystemDateTime>},
    {CSetupSystemInfo::kTemplateId, &MakePage<CSetupSystemInfo>},
    {CSetupSystemMaintenance::kTemplateId, &MakePage<CSetupSystemMaintenance>},
    {CSetupDevicePTZ::kTemplateId, &MakePage<CSetupDevicePTZ>},
    {CSetupDeviceRS485::kTemplateId, &MakePage<CSetupDeviceRS485>},
    {CSetupDomePreset::kTemplateId, &MakePage<CSetupDomePreset>},
    {CSetupDomeAutoScan::kTemplateId, &MakePage<CSetupDomeAutoScan>},
    {CSetupDomeTour::kTemplateId, &MakePage<CSetupDomeTour>},
    {CSetupDomePattern::kTemplateId, &MakePage<CSetupDomePattern>},
    {CSetupDomeViewAngle::kTemplateId, &MakePage<CSetupDomeViewAngle>},
    {CSetupDomeOSD::kTemplateId, &MakePage<CSetupDomeOSD>},
    {CSetupDomeHome::kTemplateId, &MakePage<CSetupDomeHome>},
    {CSetupDomeMotor::kTemplateId, &MakePage<CSetupDomeMotor>},
    {CSetupDomeRS485::kTemplateId, &MakePage<CSetupDomeRS485>},
    {CSetupDomeSysMenu::kTemplateId, &MakePage<CSetupDomeSysMenu>},
    {CSetupDomePrivacyZone::kTemplateId, &MakePage<CSetupDomePrivacyZone>},
};

}  // namespace

// The view stays valid for the whole run, since kPages is a constant with static storage, so a
// caller neither copies nor frees it. Its length comes from the array itself, so a new row is
// included without a count to update. The elements are const: a different set of pages takes a
// table of its own, not changes to this one at run time.
std::span<const PageClass> PardeenPages() {
    return kPages;
}

}  // namespace setup
