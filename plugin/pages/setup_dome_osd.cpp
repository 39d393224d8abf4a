#include "plugin/pages/setup_dome_osd.h"

#include "plugin/framework/edit_controls.h"

namespace setup {

namespace {

// The first five are shown beside the camera title, the rest after it.
const std::vector<KeyedList>& OsdLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> lists = {
        {"osd_display", CSetupDomeOSD::kIdDisplay, QStringLiteral("* Display"), offOn},
        {"osd_trace", CSetupDomeOSD::kIdTrace, QStringLiteral("* Trace"), offOn},
        {"osd_bounding_box", CSetupDomeOSD::kIdBoundingBox, QStringLiteral("* Bounding Box"), offOn},
        {"osd_blending", CSetupDomeOSD::kIdBlending, QStringLiteral("* Blending"),
         QStringList{QStringLiteral("Off")} + NumberTexts({{1, 6, 1}})},
        {"osd_date_time", CSetupDomeOSD::kIdDateTime, QStringLiteral("* Date/Time"), offOn},
        {"osd_preset_title",
         CSetupDomeOSD::kIdPresetTitle,
         QStringLiteral("* Preset Title"),
         {QStringLiteral("Off"), QStringLiteral("3 sec"), QStringLiteral("30 sec"), QStringLiteral("60 sec"),
          QStringLiteral("120 sec"), QStringLiteral("180 sec"), QStringLiteral("Constant")},
         {},
         6},
        {"osd_line_color",
         CSetupDomeOSD::kIdLineColor,
         QStringLiteral("* Line Color"),
         {QStringLiteral("White"), QStringLiteral("Black"), QStringLiteral("Red"), QStringLiteral("Green"),
          QStringLiteral("Blue"), QStringLiteral("Yellow"), QStringLiteral("Violet"),
          QStringLiteral("Orange")},
         {},
         2},
        {"osd_view_a_title", CSetupDomeOSD::kIdViewATitle, QStringLiteral("* View A-Tiltle"), offOn},
        {"osd_af_ae", CSetupDomeOSD::kIdAfAe, QStringLiteral("* AF/AE"), offOn},
        {"osd_view_direction", CSetupDomeOSD::kIdViewDirection, QStringLiteral("* View Direction"), offOn},
    };
    return lists;
}

constexpr const char* kOsdQueryKeys[] = {"osd_display",        "osd_preset_title", "osd_trace",
                                         "osd_line_color",     "osd_bounding_box", "osd_view_a_title",
                                         "osd_blending",       "osd_af_ae",        "osd_date_time",
                                         "osd_view_direction", "osd_cam_title"};

ui::DialogTemplate OsdTemplate() {
    const std::span<const KeyedList> lists = OsdLists();
    ui::DialogTemplate tpl{CSetupDomeOSD::kTemplateId};
    tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("On Screen Display (OSD Setting)")});
    AppendListRows(tpl.controls, lists.first(5));
    tpl.controls.push_back({-1, ui::Ctl::Static, QStringLiteral("* Camera Title")});
    tpl.controls.push_back(FilterEditSpec(CSetupDomeOSD::kIdCameraTitle));
    AppendListRows(tpl.controls, lists.subspan(5));
    return tpl;
}

}  // namespace

CSetupDomeOSD::CSetupDomeOSD(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, OsdTemplate(), owner, QStringLiteral("/ptz/osd.php"), OsdLists(),
                     kOsdQueryKeys) {}

bool CSetupDomeOSD::OnInitDialog() {
    CKeyedListPage::OnInitDialog();
    Item<CFilterEdit>(kIdCameraTitle)->SetTypingLimit(kTitleLength);
    return true;
}

void CSetupDomeOSD::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    SetDlgItemText(kIdCameraTitle, reply.Text("osd_cam_title"));
}

QString CSetupDomeOSD::KeyValue(const char* key) const {
    if (qstrcmp(key, "osd_cam_title") == 0) return GetDlgItemText(kIdCameraTitle);
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
