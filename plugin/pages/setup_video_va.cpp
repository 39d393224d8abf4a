/*
 * Defines three camera pages mostly as data: each constructor passes CImagePage a layout, a
 * request path, a set of lists and the keys to save. For focus and camera setup, the same tables
 * produce both the controls and the fields, so a list's row, id and key stay together. The
 * exposure page has empty tables and embeds a separate panel instead. PrepareControls must create
 * that panel before ShowReply or MakeSetupQuery uses it.
 */
#include "plugin/pages/setup_video_va.h"

#include "plugin/pages/setup_dome_preset_ae.h"

namespace setup {

namespace {

using VaExposure = CSetupVideoAutoExposureVA;
using VaFocus = CSetupVideoAutoFocusVA;
using VaCamera = CSetupVideoCameraSetupVA;

// The order is the meaning: Off is sent as 0 and On as 1.
const QStringList kVaOffOn = {QStringLiteral("Off"), QStringLiteral("On")};

// Built on the first call and kept until the program ends, so spans taken of it stay valid. An
// entry's position is its value: Auto is 0, Con-Manual 3, and the focus limits run from 0 for
// 1.0Cm to 10 for 20m. Inserting an entry would renumber those after it.
const std::vector<KeyedList>& FocusLists() {
    static const std::vector<KeyedList> lists = {
        {"af_mode",
         VaFocus::kIdMode,
         QStringLiteral("- Mode"),
         {QStringLiteral("Auto"), QStringLiteral("Manual"), QStringLiteral("One Push"),
          QStringLiteral("Con-Manual")}},
        {"af_sensitivity",
         VaFocus::kIdSensitivity,
         QStringLiteral("- Sensitivity"),
         {QStringLiteral("Low"), QStringLiteral("Normal")}},
        {"af_focus_limit",
         VaFocus::kIdFocusLimit,
         QStringLiteral("- Focus Limit"),
         {QStringLiteral("1.0Cm"), QStringLiteral("2.0Cm"), QStringLiteral("4.5Cm"), QStringLiteral("9.5Cm"),
          QStringLiteral("32Cm"), QStringLiteral("1.5m"), QStringLiteral("2m"), QStringLiteral("3m"),
          QStringLiteral("5m"), QStringLiteral("10m"), QStringLiteral("20m")}},
    };
    return lists;
}

// The same keys as in FocusLists, in the same order; a change to one table belongs in the other as
// well.
constexpr const char* kFocusKeys[] = {"af_mode", "af_sensitivity", "af_focus_limit"};

// Gives 12 texts from 6 to 28 dB, matched one to one by the numbers 4 to 15 in CameraLists.
// Position 2 reads "10 dB" and is sent as 6. A changed bound or step here needs the same change in
// that range.
QStringList GainLimitTexts() {
    QStringList texts;
    for (int db = 6; db <= 28; db += 2)
        texts << QStringLiteral("%1 dB").arg(db);
    return texts;
}

// Positions are the values except where an offset is named: the S-response,
// DN threshold and gain-limit entries carry position + 1, + 5 and + 4.
const std::vector<KeyedList>& CameraLists() {
    // Shared by both DNR lists, which offer the same 0 to 5.
    const QStringList dnr = NumberTexts({{0, 5, 1}});
    // A list without a number range sends its position even where its texts are numbers: bright
    // offset starts at -7, so the entry "0" is position 7 and goes out as 7.
    static const std::vector<KeyedList> lists = {
        {"camera_sharpness", VaCamera::kIdSharpness, QStringLiteral("- Sharpness"),
         NumberTexts({{0, 15, 1}})},
        {"camera_dzoom",
         VaCamera::kIdDigitalZoom,
         QStringLiteral("- Digital Zoom"),
         {QStringLiteral("Off"), QStringLiteral("x2"), QStringLiteral("x4"), QStringLiteral("Max.")}},
        {"camera_flip", VaCamera::kIdFlip, QStringLiteral("- Image Flip"), kVaOffOn},
        {"camera_preset_freeze", VaCamera::kIdPresetFreeze, QStringLiteral("- Preset Freeze"), kVaOffOn},
        {"camera_bright_offset", VaCamera::kIdBrightOffset, QStringLiteral("- Bright Offset"),
         NumberTexts({{-7, 7, 1}})},
        {"camera_s_response", VaCamera::kIdSResponse, QStringLiteral("- S-Response"),
         NumberTexts({{1, 48, 1}}), NumberRange(1, 48)},
        {"camera_dn_threshold", VaCamera::kIdDnThreshold, QStringLiteral("- DN Threshold"),
         NumberTexts({{5, 28, 1}}), NumberRange(5, 28)},
        {"camera_stabilization", VaCamera::kIdStabilization, QStringLiteral("- Stabilization"), kVaOffOn},
        {"camera_dnr", VaCamera::kIdDnr, QStringLiteral("- DNR"), dnr},
        {"camera_moving_dnr", VaCamera::kIdMovingDnr, QStringLiteral("- Moving DNR"), dnr},
        {"camera_gain_limit", VaCamera::kIdGainLimit, QStringLiteral("- Gain Limit"), GainLimitTexts(),
         NumberRange(4, 15)},
    };
    return lists;
}

// One key for each entry of CameraLists, in its order.
constexpr const char* kCameraKeys[] = {"camera_sharpness",     "camera_dzoom",         "camera_flip",
                                       "camera_preset_freeze", "camera_bright_offset", "camera_s_response",
                                       "camera_dn_threshold",  "camera_stabilization", "camera_dnr",
                                       "camera_moving_dnr",    "camera_gain_limit"};

// The lists in two columns, the first holding firstColumn of them.
std::vector<ui::ControlSpec> VaListColumns(std::span<const KeyedList> lists, size_t firstColumn) {
    // firstColumn may not exceed the number of lists, as first() and subspan() do not allow for
    // more. If it equals that number, the second column is simply empty.
    std::vector<ui::ControlSpec> controls;
    PlaceListRows(controls, lists.first(firstColumn), 14, kVaSettingsTop, 76);
    PlaceListRows(controls, lists.subspan(firstColumn), 226, kVaSettingsTop, 76);
    return controls;
}

// Holds what the pages have in common, the preview with the view menu and a slot reset before the
// request; path, lists and keys are all that differ.
ImagePageSpec VaSpec(const char* path, std::span<const KeyedList> lists, std::span<const char* const> keys) {
    return {QString::fromLatin1(path), lists, {}, keys, ViewMenuExPreview(), SlotReset::kBeforeRequest};
}

}  // namespace

ui::DialogTemplate VaTemplate(int templateId, const QString& groupTitle,
                              std::vector<ui::ControlSpec> settings) {
    using ui::Ctl;
    // The settings group has the exposure page's id on every page built from this template. It
    // starts at 212, so the rows at kVaSettingsTop begin 12 below its upper edge, leaving room for
    // the title.
    std::vector<ui::ControlSpec> c = {
        {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 434, 206}},
        {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 422, 190}},
        {VaExposure::kIdGroup, Ctl::Group, groupTitle, {4, 212, 434, 182}},
    };
    c.insert(c.end(), settings.begin(), settings.end());
    return {templateId, QString(), 442, 398, std::move(c)};
}

CSetupVideoAutoExposureVA::CSetupVideoAutoExposureVA(int pageId, CMainDialog* owner)
    : CImagePage(pageId, VaTemplate(kTemplateId, QStringLiteral("Auto Exposure Setting"), {}), owner,
                 VaSpec("/video/ae.php", {}, {})) {}

// Creates the panel as a child of the page and fits it into the group.
void CSetupVideoAutoExposureVA::PrepareControls() {
    exposure_ = new CSetupDomePresetAE(this);
    exposure_->Create();
    // The panel sits 13 in from the left and top but is only 15 smaller, which leaves 2 at the
    // right and bottom: in a group 400 wide it is 385 wide and ends at 398. The geometry is read
    // once, here.
    const QRect group = GetDlgItem(kIdGroup)->geometry();
    exposure_->setGeometry(group.left() + 13, group.top() + 13, group.width() - 15, group.height() - 15);
    // The page's group already draws a border and title around the panel.
    exposure_->ShowDlgItem(CSetupDomePresetAE::kIdFrame, false);
    exposure_->ShowDlgItem(CSetupDomePresetAE::kIdCaption, false);
    exposure_->show();
}

void CSetupVideoAutoExposureVA::ShowReply(const SetupReply& reply) {
    exposure_->ShowSettings(reply, reply.Int("time_format") == 2);
}

bool CSetupVideoAutoExposureVA::MakeSetupQuery(QString& query) {
    // The base refuses before a load; it has no keys of its own.
    if (!CImagePage::MakeSetupQuery(query)) return false;
    // The panel writes its own fields; they follow the base's query after a separator.
    query += QLatin1Char('&') + exposure_->Query();
    return true;
}

// All three lists go in the first column, so the second stays empty.
CSetupVideoAutoFocusVA::CSetupVideoAutoFocusVA(int pageId, CMainDialog* owner)
    : CImagePage(
          pageId,
          VaTemplate(kTemplateId, QStringLiteral("Auto Focus Setting"), VaListColumns(FocusLists(), 3)),
          owner, VaSpec("/video/auto_focus.php", FocusLists(), kFocusKeys)) {}

// The first six lists, Sharpness to S-Response, fill the left column; the other five go to the
// right.
CSetupVideoCameraSetupVA::CSetupVideoCameraSetupVA(int pageId, CMainDialog* owner)
    : CImagePage(
          pageId,
          VaTemplate(kTemplateId, QStringLiteral("Camera Setup Setting"), VaListColumns(CameraLists(), 6)),
          owner, VaSpec("/video/camera_setup.php", CameraLists(), kCameraKeys)) {}

}  // namespace setup
