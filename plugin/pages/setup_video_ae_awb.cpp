/*
 * Builds the two exposure and white-balance pages from tables: the lists, check boxes and keys
 * declared here go to a template builder that places the controls, and on to the CImagePage base.
 * Both pages share one list builder and one layout and differ in default mark, white-balance
 * entries and boxes. After a reply or a change of exposure mode, a page works out from the
 * controls' own state which of them are usable, so no separate flag is kept.
 */
#include "plugin/pages/setup_video_ae_awb.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using AeAwbPlain = CSetupVideoAEAWB;
using AeAwbHdv1 = CSetupVideoAEAWBHDV1;

const QString kAeAwbPath = QStringLiteral("/video/ae_awb.php");

// "1" ... "10" with the default marked on the entry of value defaultValue.
QStringList ExposureValueTexts(int defaultValue) {
    QStringList texts = NumberTexts({{1, 10, 1}});
    // The entry for value n sits at index n - 1, so 3 turns index 2 into "3 [default]".
    // defaultValue must lie in 1 to 10, as the index is not checked.
    texts[defaultValue - 1] += QStringLiteral(" [default]");
    return texts;
}

// Mode, value, flicker mode and white balance; each selects its first entry at first.
std::vector<KeyedList> AeAwbLists(int defaultValue, const QStringList& whiteModes,
                                  const std::vector<int>& whiteValues) {
    // The order matters: AeAwbTemplate takes entries 0 and 1 for the top rows, 2 for the row under
    // the boxes and 3 for the white-balance group. Both pages use the AeAwbPlain ids, which works
    // because AeAwbHdv1 declares the same numbers for them.
    return {
        {"exposure_mode",
         AeAwbPlain::kIdExposureMode,
         QStringLiteral("Mode"),
         {QStringLiteral("Automatic"), QStringLiteral("Hold Current")},
         {},
         0},
        {"exposure_value", AeAwbPlain::kIdExposureValue, QStringLiteral("Value"),
         ExposureValueTexts(defaultValue), NumberRange(1, 10), 0},
        {"flicker_mode",
         AeAwbPlain::kIdFlickerMode,
         QStringLiteral("Flicker mode"),
         {QStringLiteral("50Hz"), QStringLiteral("60Hz")},
         {},
         0},
        {"wb_mode", AeAwbPlain::kIdWhiteBalance, QStringLiteral("Mode"), whiteModes, whiteValues, 0},
    };
}

const std::vector<KeyedList>& AeAwbPlainLists() {
    static const std::vector<KeyedList> lists = AeAwbLists(
        3,
        {QStringLiteral("Automatic"), QStringLiteral("Fixed Indoor 1"), QStringLiteral("Fixed Indoor 2"),
         QStringLiteral("Fixed Outdoor 1"), QStringLiteral("Fixed Outdoor 2")},
        {});
    return lists;
}

// Values pair with texts by position: "Fixed Incandescent" at index 1 carries 6, "Fixed Outdoor"
// at index 3 carries 8.
const std::vector<KeyedList>& AeAwbHdv1Lists() {
    static const std::vector<KeyedList> lists =
        AeAwbLists(4,
                   {QStringLiteral("Automatic"), QStringLiteral("Fixed Incandescent"),
                    QStringLiteral("Fixed Fluorescent"), QStringLiteral("Fixed Outdoor")},
                   {0, 6, 7, 8});
    return lists;
}

const KeyedCheck kIrisCheck{"auto_iris", AeAwbPlain::kIdAutoIris,
                            QStringLiteral("Enable automatic IRIS adjustment")};

const KeyedCheck kAeAwbPlainChecks[] = {kIrisCheck};
const KeyedCheck kAeAwbHdv1Checks[] = {
    kIrisCheck,
    {"blc_enable", AeAwbHdv1::kIdBacklight, QStringLiteral("Enable Backlight compensation")},
    {"flicker_free", AeAwbHdv1::kIdFlickerFree, QStringLiteral("Enable Flicker free")},
};

constexpr const char* kAeAwbPlainKeys[] = {"exposure_mode", "exposure_value", "auto_iris", "flicker_mode",
                                           "wb_mode"};
constexpr const char* kAeAwbHdv1Keys[] = {"exposure_mode", "exposure_value", "auto_iris", "flicker_free",
                                          "flicker_mode",  "wb_mode",        "blc_enable"};

// "Exposure Control" (mode, value, the boxes, flicker mode), "White Balance
// Control" and the picture in "View" below them.
ui::DialogTemplate AeAwbTemplate(int templateId, int height, std::span<const KeyedList> lists,
                                 std::span<const KeyedCheck> checks) {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c;
    // The rectangle stays empty until the rows below have given its height; the frame goes in
    // first so that it can be reached as c[0].
    c.push_back({-1, Ctl::Group, QStringLiteral("Exposure Control"), {}});
    int y = PlaceListRows(c, lists.first(2), 12, 14);
    y = PlaceCheckRows(c, checks, 12, y + 2);
    y = PlaceListRows(c, lists.subspan(2, 1), 12, y + 2);
    c[0].rect = {4, 2, 413, y};
    c.push_back({-1, Ctl::Group, QStringLiteral("White Balance Control"), {4, y + 6, 413, 30}});
    y = PlaceListRows(c, lists.subspan(3, 1), 12, y + 18);
    // The frame ends at height - 4 and the picture at height - 10 whatever y is, so a further row
    // makes the picture smaller and not the page taller.
    c.push_back({-1, Ctl::Group, QStringLiteral("View"), {4, y + 6, 413, height - y - 10}});
    c.push_back({LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, y + 16, 401, height - y - 26}});
    return {templateId, QString(), 421, height, std::move(c)};
}

}  // namespace

CSetupVideoAEAWB::CSetupVideoAEAWB(int pageId, CMainDialog* owner)
    : CImagePage(pageId, AeAwbTemplate(kTemplateId, 372, AeAwbPlainLists(), kAeAwbPlainChecks), owner,
                 {kAeAwbPath, AeAwbPlainLists(), kAeAwbPlainChecks, kAeAwbPlainKeys, AspectPreview()}) {
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
}

void CSetupVideoAEAWB::ShowReply(const SetupReply& reply) {
    CImagePage::ShowReply(reply);
    // Must follow the base call, so that the greying is worked out from the mode selected once the
    // reply has been handled.
    OnSelchangeExposureMode();
}

void CSetupVideoAEAWB::OnSelchangeExposureMode() {
    const bool automatic = ui::GetCurSel(Combo(kIdExposureMode)) == 0;
    EnableDlgItem(kIdExposureValue, automatic);
    EnableDlgItem(kIdAutoIris, automatic);
    // Only on "T2"/"A" does "Hold Current" grey the flicker mode; on other models the second
    // operand is true and the list stays usable.
    EnableDlgItem(kIdFlickerMode,
                  automatic || !Owner()->CheckModelType(QStringLiteral("T2"), QStringLiteral("A")));
}

CSetupVideoAEAWBHDV1::CSetupVideoAEAWBHDV1(int pageId, CMainDialog* owner)
    : CImagePage(pageId, AeAwbTemplate(kTemplateId, 380, AeAwbHdv1Lists(), kAeAwbHdv1Checks), owner,
                 {kAeAwbPath, AeAwbHdv1Lists(), kAeAwbHdv1Checks, kAeAwbHdv1Keys, AspectPreview()}) {
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
    Bind(kIdFlickerFree, ui::kClicked, [this] { OnFlickerFree(); });
}

void CSetupVideoAEAWBHDV1::ShowReply(const SetupReply& reply) {
    CImagePage::ShowReply(reply);
    OnSelchangeExposureMode();
}

void CSetupVideoAEAWBHDV1::OnSelchangeExposureMode() {
    const bool automatic = ui::GetCurSel(Combo(kIdExposureMode)) == 0;
    for (int id : {kIdExposureValue, kIdAutoIris, kIdFlickerFree, kIdBacklight})
        EnableDlgItem(id, automatic);
    EnableDlgItem(kIdFlickerMode, automatic && IsDlgButtonChecked(kIdFlickerFree) == 1);
}

void CSetupVideoAEAWBHDV1::OnFlickerFree() {
    // Looks at the box alone, without the exposure mode: outside "Automatic" the box itself is
    // disabled, so a click can come only while the mode allows the list.
    EnableDlgItem(kIdFlickerMode, IsDlgButtonChecked(kIdFlickerFree) == 1);
}

}  // namespace setup
