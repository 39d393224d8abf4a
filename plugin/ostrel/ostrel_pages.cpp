/*
 * Supplies the setup window's factory table, one constant row for each page class of this build,
 * and holds the one font shared by the dome pages' titles. A row ties a dialog template id to a
 * function that makes the page with new and, for a few pages, to a second function that passes on
 * the channel and stream. The window receives the rows as a span, finds one by template id, and
 * calls its functions in that order. The font is separate state: it starts out absent, and one
 * function makes it while another only reads it.
 */
#include "plugin/ostrel/ostrel_pages.h"

#include "plugin/ostrel/setup_dome_pattern_20x.h"
#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "plugin/ostrel/setup_live_source.h"
#include "plugin/ostrel/setup_video.h"
#include "plugin/ostrel/setup_video_00x_focus.h"
#include "plugin/ostrel/setup_video_00x_white.h"
#include "plugin/ostrel/setup_video_18x_ae_awb_box.h"
#include "plugin/ostrel/setup_video_18x_appearance.h"
#include "plugin/ostrel/setup_video_18x_auto_exposure.h"
#include "plugin/ostrel/setup_video_20x_ae_awb_box.h"
#include "plugin/ostrel/setup_video_20x_appearance.h"
#include "plugin/ostrel/setup_video_20x_auto_exposure.h"
#include "plugin/ostrel/setup_video_20x_privacy_mask.h"
#include "plugin/ostrel/setup_video_3x_ae_awb.h"
#include "plugin/ostrel/setup_video_3x_appearance.h"
#include "plugin/ostrel/setup_video_ae_awb.h"
#include "plugin/ostrel/setup_video_appearance.h"
#include "plugin/ostrel/setup_video_day_night.h"
#include "plugin/ostrel/setup_video_mjpeg.h"
#include "plugin/ostrel/setup_video_v2_ae_awb.h"
#include "plugin/ostrel/setup_video_v2_appearance.h"
#include "plugin/ostrel/setup_video_v2_day_night.h"
#include "plugin/ostrel/setup_video_v2_privacy_mask.h"
#include "plugin/ostrel/setup_video_v2_wdr.h"
#include "plugin/pages/setup_audio.h"
#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "plugin/pages/setup_dome_tour.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_audio_alert.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_record.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_maintenance.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "plugin/pages/setup_system_sec_https.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "plugin/pages/setup_system_sec_user.h"

#include <memory>

namespace ostrel {

namespace {

// A row without a third value keeps the struct's null setter, so a caller must test it before
// calling; only CSetupVideo, CSetupVideoMJPEG and CSetupEINMotion set one. Both functions of a row
// must name the same class: the setter uses an unchecked static_cast, so a mismatched pair could
// compile and then work on the wrong type. Construct passes the page id and the owner but not the
// template id, so the id written here has to agree with the template the page picks for itself.
// Keep the ids distinct, since a lookup by id yields a single row.
const PageClass kOstrelPages[] = {
    {CSetupVideo::kTemplateId, &Construct<CSetupVideo>, &SetChannelStream<CSetupVideo>},
    {CSetupVideoMJPEG::kTemplateId, &Construct<CSetupVideoMJPEG>, &SetChannelStream<CSetupVideoMJPEG>},
    {CSetupLiveSource::kTemplateId, &Construct<CSetupLiveSource>},
    {CSetupVideoAppearance::kTemplateId, &Construct<CSetupVideoAppearance>},
    {CSetupVideoAEAWB::kTemplateId, &Construct<CSetupVideoAEAWB>},
    {CSetupVideoDayNight::kTemplateId, &Construct<CSetupVideoDayNight>},
    {CSetupVideoV2Appearance::kTemplateId, &Construct<CSetupVideoV2Appearance>},
    {CSetupVideoV2AEAWB::kTemplateId, &Construct<CSetupVideoV2AEAWB>},
    {CSetupVideoV2DayNight::kTemplateId, &Construct<CSetupVideoV2DayNight>},
    {CSetupVideoV2WDR::kTemplateId, &Construct<CSetupVideoV2WDR>},
    {CSetupVideoV2PrivacyMask::kTemplateId, &Construct<CSetupVideoV2PrivacyMask>},
    {CSetupDomePreset20x::kTemplateId, &Construct<CSetupDomePreset20x>},
    {CSetupDomePattern20x::kTemplateId, &Construct<CSetupDomePattern20x>},
    // Camera blocks.
    {CSetupVideo18xAppearance::kTemplateId, &Construct<CSetupVideo18xAppearance>},
    {CSetupVideo18xAutoExposure::kTemplateId, &Construct<CSetupVideo18xAutoExposure>},
    {CSetupVideo00xAutoFocus::kTemplateId, &Construct<CSetupVideo00xAutoFocus>},
    {CSetupVideo00xWhite::kTemplateId, &Construct<CSetupVideo00xWhite>},
    {CSetupVideo18xAppearanceBox::kTemplateId, &Construct<CSetupVideo18xAppearanceBox>},
    {CSetupVideo18xAEAWBBox::kTemplateId, &Construct<CSetupVideo18xAEAWBBox>},
    {CSetupVideo20xAppearance::kTemplateId, &Construct<CSetupVideo20xAppearance>},
    {CSetupVideo20xAutoExposure::kTemplateId, &Construct<CSetupVideo20xAutoExposure>},
    {CSetupVideo20xPrivacyMask::kTemplateId, &Construct<CSetupVideo20xPrivacyMask>},
    {CSetupVideo20xAppearanceBox::kTemplateId, &Construct<CSetupVideo20xAppearanceBox>},
    {CSetupVideo20xAEAWBBox::kTemplateId, &Construct<CSetupVideo20xAEAWBBox>},
    {CSetupVideo3xAppearance::kTemplateId, &Construct<CSetupVideo3xAppearance>},
    {CSetupVideo3xAEAWB::kTemplateId, &Construct<CSetupVideo3xAEAWB>},
    // Shared pages, each with its Ostrel table.
    {setup::CSetupAudio::kTemplateId, &Construct<setup::CSetupAudio>},
    {setup::CSetupDevicePTZ::kTemplateId, &Construct<setup::CSetupDevicePTZ>},
    {setup::CSetupDeviceRS485::kTemplateId, &Construct<setup::CSetupDeviceRS485>},
    {setup::CSetupDomeAutoScan::kOstrelTemplateId, &Construct<setup::CSetupDomeAutoScan>},
    {setup::CSetupDomePreset::kOstrelTemplateId, &Construct<setup::CSetupDomePreset>},
    {setup::CSetupDomeTour::kOstrelTemplateId, &Construct<setup::CSetupDomeTour>},
    {setup::CSetupDomePattern::kOstrelTemplateId, &Construct<setup::CSetupDomePattern>},
    {setup::CSetupDomeOSD::kOstrelTemplateId, &Construct<setup::CSetupDomeOSD>},
    {setup::CSetupDomeHome::kOstrelTemplateId, &Construct<setup::CSetupDomeHome>},
    {setup::CSetupDomeMotor::kOstrelTemplateId, &Construct<setup::CSetupDomeMotor>},
    {setup::CSetupDomeRS485::kOstrelTemplateId, &Construct<setup::CSetupDomeRS485>},
    {setup::CSetupDomeSysMenu::kOstrelTemplateId, &Construct<setup::CSetupDomeSysMenu>},
    {setup::CSetupDomeViewAngle::kOstrelTemplateId, &Construct<setup::CSetupDomeViewAngle>},
    {setup::CSetupEINAlarmIN::kTemplateId, &Construct<setup::CSetupEINAlarmIN>},
    {setup::CSetupEINManualTrigger::kTemplateId, &Construct<setup::CSetupEINManualTrigger>},
    {setup::CSetupEINMotion::kTemplateId, &Construct<setup::CSetupEINMotion>,
     &SetChannelStream<setup::CSetupEINMotion>},
    {setup::CSetupEOutSMTP::kTemplateId, &Construct<setup::CSetupEOutSMTP>},
    {setup::CSetupEOutFTP::kTemplateId, &Construct<setup::CSetupEOutFTP>},
    {setup::CSetupEOutHTTP::kTemplateId, &Construct<setup::CSetupEOutHTTP>},
    {setup::CSetupEOutAlarmOut::kTemplateId, &Construct<setup::CSetupEOutAlarmOut>},
    {setup::CSetupEOutAudioAlert::kTemplateId, &Construct<setup::CSetupEOutAudioAlert>},
    {setup::CSetupEOutPTZ::kTemplateId, &Construct<setup::CSetupEOutPTZ>},
    {setup::CSetupEOutRecord::kOstrelTemplateId, &Construct<setup::CSetupEOutRecord>},
    {setup::CSetupEventMap::kTemplateId, &Construct<setup::CSetupEventMap>},
    {setup::CSetupSystemInfo::kOstrelTemplateId, &Construct<setup::CSetupSystemInfo>},
    {setup::CSetupSystemSecUser::kTemplateId, &Construct<setup::CSetupSystemSecUser>},
    {setup::CSetupSystemSecHTTPS::kTemplateId, &Construct<setup::CSetupSystemSecHTTPS>},
    {setup::CSetupSystemSecIPFilter::kTemplateId, &Construct<setup::CSetupSystemSecIPFilter>},
    {setup::CSetupSystemDateTime::kTemplateId, &Construct<setup::CSetupSystemDateTime>},
    {setup::CSetupSystemMaintenance::kTemplateId, &Construct<setup::CSetupSystemMaintenance>},
    {setup::CSetupSystemNetNetwork::kTemplateId, &Construct<setup::CSetupSystemNetNetwork>},
    {setup::CSetupSystemNetDDNS::kTemplateId, &Construct<setup::CSetupSystemNetDDNS>},
    {setup::CSetupSystemNetRTP::kTemplateId, &Construct<setup::CSetupSystemNetRTP>},
    {setup::CSetupSystemNetUPNP::kTemplateId, &Construct<setup::CSetupSystemNetUPNP>},
    {setup::CSetupSystemNetQOS::kTemplateId, &Construct<setup::CSetupSystemNetQOS>},
};

// Returns a reference to the holder, not the font, so that MakeDomeTitleFont can fill the same
// pointer DomeTitleFont reads. The holder is a local static, made empty on the first call; no
// QFont is therefore built during static initialization, before the Qt application object exists.
std::unique_ptr<QFont>& DomeFont() {
    static std::unique_ptr<QFont> font;
    return font;
}

}  // namespace

// The span points into the constant table, which lasts as long as the process, so a window may
// keep it without copying. Its length comes from the array itself: a new row needs no count
// changed anywhere.
std::span<const PageClass> OstrelPages() {
    return kOstrelPages;
}

// Reading never makes the font, so a caller that may run before MakeDomeTitleFont has to handle
// null. The holder keeps ownership; callers must not delete the result.
const QFont* DomeTitleFont() {
    return DomeFont().get();
}

// Later calls return at once and leave the first font in place. Replacing it would destroy the
// object that pointers from DomeTitleFont still refer to.
void MakeDomeTitleFont() {
    if (DomeFont()) return;
    // Fontconfig gives its sans-serif substitute where the face is missing.
    auto font = std::make_unique<QFont>(QStringLiteral("Tahoma"));
    // Steers Qt's font matching towards a sans-serif family when the named one is not available.
    font->setStyleHint(QFont::SansSerif);
    // A size in pixels does not follow the screen's DPI as a point size does. 13 pixels equal 9.75
    // points at 96 DPI (13 * 72 / 96), while 9.75 points at 192 DPI would take 26 pixels.
    font->setPixelSize(13);
    // Stored last, so DomeTitleFont yields either null or a font with its hint and size already
    // set.
    DomeFont() = std::move(font);
}

}  // namespace ostrel
