/*
 * Supplies the lists, keys and layout of a display settings page to the keyed list base and adds
 * the one item that is not a list, the camera title. The base shows and reads the lists; ShowReply
 * and KeyValue step in for the title alone, through a control id chosen once for the build.
 */
#include "plugin/pages/setup_dome_osd.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/dome_title_edit.h"

namespace setup {

namespace {

using OsdPage = CSetupDomeOSD;

// The first five are shown beside the camera title, the rest after it.
const std::vector<KeyedList>& PardeenOsdLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    // OsdTemplate splits this table after the fifth entry, so adding or removing a list among the
    // first five moves the camera title on the page. In the blending list "Off" is put before 1 to
    // 6, which makes each level's index equal to the level.
    static const std::vector<KeyedList> lists = {
        {"osd_display", OsdPage::kIdDisplay, QStringLiteral("* Display"), offOn},
        {"osd_trace", OsdPage::kIdTrace, QStringLiteral("* Trace"), offOn},
        {"osd_bounding_box", OsdPage::kIdBoundingBox, QStringLiteral("* Bounding Box"), offOn},
        {"osd_blending", OsdPage::kIdBlending, QStringLiteral("* Blending"),
         QStringList{QStringLiteral("Off")} + NumberTexts({{1, 6, 1}})},
        {"osd_date_time", OsdPage::kIdDateTime, QStringLiteral("* Date/Time"), offOn},
        {"osd_preset_title",
         OsdPage::kIdPresetTitle,
         QStringLiteral("* Preset Title"),
         {QStringLiteral("Off"), QStringLiteral("3 sec"), QStringLiteral("30 sec"), QStringLiteral("60 sec"),
          QStringLiteral("120 sec"), QStringLiteral("180 sec"), QStringLiteral("Constant")},
         {},
         6},
        {"osd_line_color",
         OsdPage::kIdLineColor,
         QStringLiteral("* Line Color"),
         {QStringLiteral("White"), QStringLiteral("Black"), QStringLiteral("Red"), QStringLiteral("Green"),
          QStringLiteral("Blue"), QStringLiteral("Yellow"), QStringLiteral("Violet"),
          QStringLiteral("Orange")},
         {},
         2},
        {"osd_view_a_title", OsdPage::kIdViewATitle, QStringLiteral("* View A-Tiltle"), offOn},
        {"osd_af_ae", OsdPage::kIdAfAe, QStringLiteral("* AF/AE"), offOn},
        {"osd_view_direction", OsdPage::kIdViewDirection, QStringLiteral("* View Direction"), offOn},
    };
    return lists;
}

// The keys follow an order of their own, not that of the lists above. The last one, osd_cam_title,
// has no list, and KeyValue reads it from the title edit.
constexpr const char* kPardeenOsdKeys[] = {"osd_display",        "osd_preset_title", "osd_trace",
                                           "osd_line_color",     "osd_bounding_box", "osd_view_a_title",
                                           "osd_blending",       "osd_af_ae",        "osd_date_time",
                                           "osd_view_direction", "osd_cam_title"};

// A table of its own rather than a cut of the other one: the display switch has another control id
// here, and osd_focus_exposure does not occur there.
const std::vector<KeyedList>& OstrelOsdLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> lists = {
        {"osd_display", OsdPage::kOstrelIdDisplay, QStringLiteral("* Display"), offOn},
        {"osd_focus_exposure", OsdPage::kOstrelIdFocusExposure, QStringLiteral("* Focus Exposure"), offOn},
    };
    return lists;
}

constexpr const char* kOstrelOsdKeys[] = {"osd_display", "osd_focus_exposure", "osd_cam_title"};

const std::vector<KeyedList>& OsdLists(bool ostrel) {
    return ostrel ? OstrelOsdLists() : PardeenOsdLists();
}

// Three keys against eleven: arrays of different lengths, so each is turned into a span by its own
// return.
std::span<const char* const> OsdKeys(bool ostrel) {
    if (ostrel) return kOstrelOsdKeys;
    return kPardeenOsdKeys;
}

// Takes the owner instead of a build flag because the upper-case title edit is made from it.
ui::DialogTemplate OsdTemplate(const CMainDialog* owner) {
    ui::DialogTemplate tpl;
    if (OstrelWindow(owner)) {
        tpl.id = OsdPage::kOstrelTemplateId;
        tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("OSD Setting")});
        AppendListRows(tpl.controls, OstrelOsdLists());
        tpl.controls.push_back({-1, ui::Ctl::Static, QStringLiteral("* Camera Title")});
        tpl.controls.push_back(UpperCaseTitleSpec(*owner));
        return tpl;
    }
    const std::span<const KeyedList> lists = PardeenOsdLists();
    tpl.id = OsdPage::kTemplateId;
    tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("On Screen Display (OSD Setting)")});
    // The title row goes in between the two cuts, after osd_date_time and before osd_preset_title.
    AppendListRows(tpl.controls, lists.first(5));
    tpl.controls.push_back({-1, ui::Ctl::Static, QStringLiteral("* Camera Title")});
    tpl.controls.push_back(FilterEditSpec(OsdPage::kIdCameraTitle));
    AppendListRows(tpl.controls, lists.subspan(5));
    return tpl;
}

}  // namespace

// titleControl_ settles the build once, so the methods below need not ask for it again when they
// reach for the title.
CSetupDomeOSD::CSetupDomeOSD(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, OsdTemplate(owner), owner, QStringLiteral("/ptz/osd.php"),
                     OsdLists(OstrelWindow(owner)), OsdKeys(OstrelWindow(owner))),
      titleControl_(OstrelWindow(owner) ? kOstrelIdCameraTitle : kIdCameraTitle) {
    // The title is named here with its key, label and control because the list table the base was
    // given does not contain it.
    KeepListsApart({{{QStringLiteral("osd_cam_title")}, QStringLiteral("* Camera Title"), {titleControl_}}});
}

bool CSetupDomeOSD::OnInitDialog() {
    CKeyedListPage::OnInitDialog();
    // The lookup uses the Pardeen id. On a page without that control the pointer is null and no
    // limit of 6 is set here.
    if (auto* title = Item<CFilterEdit>(kIdCameraTitle)) title->SetTypingLimit(kTitleLength);
    return true;
}

// The base fills only what its lists describe, so the title is written separately from the same
// reply.
void CSetupDomeOSD::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    SetDlgItemText(titleControl_, reply.Text("osd_cam_title"));
}

QString CSetupDomeOSD::KeyValue(const char* key) const {
    // Must be caught before the base is asked, since the base has no list for this key.
    if (qstrcmp(key, "osd_cam_title") == 0) return GetDlgItemText(titleControl_);
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
