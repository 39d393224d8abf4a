/*
 * Builds two variants of one settings page from tables: list entries, the keys of
 * "/video/image.php" and a dialog template, which the constructors at the end hand to the shared
 * base class. The lists common to both pages are made in one place, and the box page appends its
 * focus lists to them. After a reply is loaded, ShowReply applies the enabling rules, and the same
 * FNR rule runs again when the user changes that list. The rules work on list positions, so the
 * order of the entries matters as much as their text.
 */
#include "plugin/ostrel/setup_video_18x_appearance.h"

#include "platform/ui/controls.h"
#include "plugin/pages/keyed_lists.h"

namespace ostrel {

namespace {

using Base18x = C18xAppearancePage;
using Appearance18x = CSetupVideo18xAppearance;
using Box18x = CSetupVideo18xAppearanceBox;
using Kind = ImageKey::Kind;

// Gives 33 entries: "1" to "32" at positions 0 to 31, then "Auto" at position 32.
QStringList SharpnessEntries() {
    QStringList entries = setup::NumberTexts({{1, 32, 1}});
    entries << QStringLiteral("Auto");
    return entries;
}

// The lists both pages have, and the box page's focus lists.
std::vector<setup::KeyedList> CommonLists18x() {
    // "Manual" has to stay at position 4 of the FNR entries, because OnSelchangeFnr compares the
    // selected position with kFnrManual and not the text.
    return {
        {"sharpness", Base18x::kIdSharpness, QStringLiteral("Sharpness"), SharpnessEntries()},
        {"fnr_mode", Base18x::kIdFnr, QStringLiteral("FNR"), {"Off", "Low", "Middle", "High", "Manual"}},
        {"fnr_level", Base18x::kIdFnrLevel, QStringLiteral("Level"), setup::NumberTexts({{1, 16, 1}})},
        {"d_zoom", Base18x::kIdDZoom, QStringLiteral("Digital Zoom"), {"Off", "x2", "x4", "Max"}},
    };
}

// The page receives its lists as a span, which owns nothing, so they live in a static that is
// filled on the first call and outlasts the pages.
const std::vector<setup::KeyedList>& Appearance18xLists() {
    static const std::vector<setup::KeyedList> lists = CommonLists18x();
    return lists;
}

const std::vector<setup::KeyedList>& Box18xLists() {
    static const std::vector<setup::KeyedList> lists = [] {
        std::vector<setup::KeyedList> all = CommonLists18x();
        // The focus lists are appended to a copy of the common ones, so the other page's lists
        // stay without them.
        all.push_back({"focus_mode", Box18x::kIdFocusMode, QStringLiteral("Focus Mode"), {"Auto", "Manual"}});
        all.push_back({"focus_limit",
                       Box18x::kIdFocusLimit,
                       QStringLiteral("Focus Limit"),
                       {"1 cm", "10 cm", "30 cm", "1 m", "1.5 m"}});
        return all;
    }();
    return lists;
}

// The list keys carry the same names and control ids as the entries of CommonLists18x; the two
// check boxes have no list there. A key renamed in one table has to be renamed in the other.
constexpr ImageKey kAppearance18xKeys[] = {
    {"sharpness", Base18x::kIdSharpness, Kind::kList},
    {"flip", Base18x::kIdFlip, Kind::kCheck},
    {"preset_freeze", Appearance18x::kIdPresetFreeze, Kind::kCheck},
    {"fnr_mode", Base18x::kIdFnr, Kind::kList},
    {"fnr_level", Base18x::kIdFnrLevel, Kind::kList},
    {"d_zoom", Base18x::kIdDZoom, Kind::kList},
};

// Differs from the table above by the mirror in place of the preset freeze and by the two focus
// keys, which Box18xLists fills.
constexpr ImageKey kBox18xKeys[] = {
    {"sharpness", Base18x::kIdSharpness, Kind::kList},   {"flip", Base18x::kIdFlip, Kind::kCheck},
    {"mirror", Box18x::kIdMirror, Kind::kCheck},         {"focus_mode", Box18x::kIdFocusMode, Kind::kList},
    {"focus_limit", Box18x::kIdFocusLimit, Kind::kList}, {"fnr_mode", Base18x::kIdFnr, Kind::kList},
    {"fnr_level", Base18x::kIdFnrLevel, Kind::kList},    {"d_zoom", Base18x::kIdDZoom, Kind::kList},
};

// The groups below the picture: appearance (with the page's own check box),
// focus on the box page, FNR and digital zoom.
ui::DialogTemplate Appearance18xTemplate(int templateId, bool box) {
    std::vector<ui::ControlSpec> c = CameraBlockControls(QStringLiteral("Image Appearance"));
    constexpr int kTop = kCameraBlockSettingsTop + 14;
    constexpr int kRight = 214;
    AddCameraListRow(c, Base18x::kIdSharpness, QStringLiteral("Sharpness"), 12, kTop);
    c.push_back(
        {Base18x::kIdFlip, ui::Ctl::Check, QStringLiteral("Enable flip image"), {12, kTop + 20, 190, 10}});
    // Both variants put their own check box in the same place, so the rows below need no shift
    // between them.
    if (box)
        c.push_back({Box18x::kIdMirror,
                     ui::Ctl::Check,
                     QStringLiteral("Enable mirror image "),
                     {12, kTop + 34, 190, 10}});
    else
        c.push_back({Appearance18x::kIdPresetFreeze,
                     ui::Ctl::Check,
                     QStringLiteral("Preset freeze "),
                     {12, kTop + 34, 190, 10}});
    // The check box above ends at kTop + 44, and the focus group's frame starts at y - 10, which
    // is also kTop + 44, so the two meet without overlapping.
    int y = kTop + 54;
    if (box) {
        c.push_back({-1, ui::Ctl::Group, QStringLiteral("Focus Control"), {8, y - 10, 200, 50}});
        AddCameraListRow(c, Box18x::kIdFocusMode, QStringLiteral("Focus Mode"), 12, y, 80);
        AddCameraListRow(c, Box18x::kIdFocusLimit, QStringLiteral("Focus Limit"), 12, y + 18, 80);
    }
    // Back to the top for the right column. Its frames start at 210, two units past the focus
    // group, which runs from 8 to 208.
    y = kTop;
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("FNR Control"), {kRight - 4, y - 10, 203, 50}});
    AddCameraListRow(c, Base18x::kIdFnr, QStringLiteral("FNR"), kRight, y, 80);
    AddCameraListRow(c, Base18x::kIdFnrLevel, QStringLiteral("Level"), kRight, y + 18, 80);
    // The FNR frame runs from kTop - 10 to kTop + 40; moving down by 54 starts the zoom frame at
    // kTop + 44, which leaves a gap of four units.
    y += 54;
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("Digital Zoom Control"), {kRight - 4, y - 10, 203, 32}});
    AddCameraListRow(c, Base18x::kIdDZoom, QStringLiteral("Digital Zoom"), kRight, y, 80);
    return {templateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

// Both pages share this record and differ just in the lists and keys passed in. These are spans,
// so the caller must pass storage that outlives the page, as the static lists and constexpr key
// tables do.
COstrelImagePage::Spec Appearance18xSpec(std::span<const setup::KeyedList> lists,
                                         std::span<const ImageKey> keys) {
    COstrelImagePage::Spec spec{
        QStringLiteral("/video/image.php"), lists, keys, ImageGeneration::kCameraBlock, {}};
    spec.connectOption = 1;
    spec.keepAlive = true;
    // "Manual" FNR enables its level.
    spec.groups = {{QStringLiteral("FNR Control"), {"fnr_mode", "fnr_level"}}};
    return spec;
}

}  // namespace

C18xAppearancePage::C18xAppearancePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                                       std::span<const setup::KeyedList> lists,
                                       std::span<const ImageKey> keys)
    : COstrelImagePage(pageId, std::move(tpl), owner, Appearance18xSpec(lists, keys)) {
    // Covers the user's own changes; ShowReply calls the same handler for loaded values, so one
    // rule decides in both cases.
    Bind(kIdFnr, ui::kSelChange, [this] { OnSelchangeFnr(); });
}

// Implements the IAsynchConnect entry point by opening the preview the same way as the page itself
// does, so a reconnection needs no separate path.
void C18xAppearancePage::Connect() {
    ConnectPreview();
}

// OnSelchangeFnr reads the FNR list and not the reply, so the loaded mode must already be selected
// when this runs. Digital zoom goes by the device's own flag: a "d_zoom_enable" of 0 disables the
// list, and another number enables it.
void C18xAppearancePage::ShowReply(const setup::SetupReply& reply) {
    OnSelchangeFnr();
    EnableDlgItem(kIdDZoom, reply.Int("d_zoom_enable") != 0);
}

// Position 4, "Manual", enables the level; "High" at position 3 disables it, and so does an empty
// selection, whose position is negative.
void C18xAppearancePage::OnSelchangeFnr() {
    EnableDlgItem(kIdFnrLevel, ui::GetCurSel(Combo(kIdFnr)) == kFnrManual);
}

CSetupVideo18xAppearance::CSetupVideo18xAppearance(int pageId, setup::CMainDialog* owner)
    : C18xAppearancePage(pageId, Appearance18xTemplate(kTemplateId, false), owner, Appearance18xLists(),
                         kAppearance18xKeys) {}

CSetupVideo18xAppearanceBox::CSetupVideo18xAppearanceBox(int pageId, setup::CMainDialog* owner)
    : C18xAppearancePage(pageId, Appearance18xTemplate(kTemplateId, true), owner, Box18xLists(),
                         kBox18xKeys) {}

}  // namespace ostrel
