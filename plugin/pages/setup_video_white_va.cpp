/*
 * Builds two setup pages from tables of keyed lists: white balance, with a mode list and two gain
 * edits, and image stabilisation, with two lists. Each table is used twice, once to lay out the
 * dialog rows and once to tell the base class which control holds which key. The gains are edits
 * outside those tables, so the white balance page overrides the base's reply and key handling for
 * them. Picking a mode and showing a reply both go through OnSelchangeMode, which fills the gains
 * and decides whether they can be edited.
 */
#include "plugin/pages/setup_video_white_va.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_video_va.h"

namespace setup {

namespace {

using VaWhite = CSetupVideoWhiteVA;
using VaDis = CSetupVideoDisVA;

// The order of the mode texts matters: their index selects the row of kVaModeGains, and "Manual
// Gain" has to stay at index 5, the value of kManualGain.
const std::vector<KeyedList>& WhiteLists() {
    static const std::vector<KeyedList> lists = {
        {"wb_mode",
         VaWhite::kIdMode,
         QStringLiteral("* Mode"),
         {QStringLiteral("Auto"), QStringLiteral("Indoor"), QStringLiteral("Outdoor"),
          QStringLiteral("One Push"), QStringLiteral("ATW"), QStringLiteral("Manual Gain"),
          QStringLiteral("Outdoor Auto"), QStringLiteral("Sodium Lamp Auto"), QStringLiteral("Sodium Lamp")}},
    };
    return lists;
}

// "wb_mode" belongs to a list of WhiteLists; the two gain keys have no list and are answered by
// KeyValue.
constexpr const char* kWhiteKeys[] = {"wb_mode", "wb_rgain", "wb_bgain"};

// The red and blue gains each mode shows when picked (none for "Manual Gain").
struct VaGainPair {
    const char* red;
    const char* blue;
};
// One row per mode, in the order of the "wb_mode" texts: "Outdoor" is index 2 and shows 210 and
// 155. A mode added to the list needs its row at the same index here.
constexpr VaGainPair kVaModeGains[] = {{"-----", "-----"}, {"191", "191"}, {"210", "155"},
                                       {"209", "160"},     {"209", "173"}, {nullptr, nullptr},
                                       {"207", "164"},     {"208", "162"}, {"137", "175"}};

std::vector<ui::ControlSpec> WhiteSettings() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c;
    // The returned y is where the gain rows continue below the lists, 16 units apart.
    int y = PlaceListRows(c, WhiteLists(), 14, kVaSettingsTop, 76);
    const std::pair<int, const char*> gains[] = {{VaWhite::kIdRedGain, "* R Gain"},
                                                 {VaWhite::kIdBlueGain, "* B Gain"}};
    for (const auto& [id, label] : gains) {
        c.push_back({-1, Ctl::Static, QString::fromLatin1(label), {14, y + 2, 72, 10}});
        c.push_back(Placed(NumEditSpec(id, 0, 255, ui::kNumber), {90, y, 40, 12}));
        c.push_back({-1, Ctl::Static, QStringLiteral("[0... 255]"), {134, y + 2, 50, 10}});
        y += 16;
    }
    return c;
}

const std::vector<KeyedList>& DisLists() {
    static const std::vector<KeyedList> lists = {
        {"dis_use",
         VaDis::kIdUse,
         QStringLiteral("- DIS Use"),
         {QStringLiteral("Off"), QStringLiteral("On")}},
        {"dis_image_show",
         VaDis::kIdImageShow,
         QStringLiteral("- Image Show"),
         {QStringLiteral("None"), QStringLiteral("PIP"), QStringLiteral("PBP")}},
    };
    return lists;
}

constexpr const char* kDisKeys[] = {"dis_use", "dis_image_show"};

ui::DialogTemplate DisTemplate() {
    std::vector<ui::ControlSpec> c;
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("Digital Image Stabilization Setting"), {4, 2, 434, 50}});
    PlaceListRows(c, DisLists(), 14, 16, 76);
    return {VaDis::kTemplateId, QString(), 442, 398, std::move(c)};
}

}  // namespace

CSetupVideoWhiteVA::CSetupVideoWhiteVA(int pageId, CMainDialog* owner)
    : CImagePage(pageId, VaTemplate(kTemplateId, QStringLiteral("White Balance Setting"), WhiteSettings()),
                 owner,
                 {QStringLiteral("/video/white_balance.php"),
                  WhiteLists(),
                  {},
                  kWhiteKeys,
                  ViewMenuExPreview(),
                  SlotReset::kBeforeRequest}) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

void CSetupVideoWhiteVA::PrepareControls() {
    for (int id : {kIdRedGain, kIdBlueGain}) {
        SetDlgItemText(id, QStringLiteral("0"));
        EnableDlgItem(id, false);
    }
}

void CSetupVideoWhiteVA::OnSelchangeMode() {
    // Without a selection, or with an index past the table, the texts stay as they are and both
    // edits end up disabled.
    const int mode = ui::GetCurSel(Combo(kIdMode));
    const bool listed = mode >= 0 && mode < static_cast<int>(std::size(kVaModeGains));
    if (listed && kVaModeGains[mode].red) {
        SetDlgItemText(kIdRedGain, QString::fromLatin1(kVaModeGains[mode].red));
        SetDlgItemText(kIdBlueGain, QString::fromLatin1(kVaModeGains[mode].blue));
    }
    EnableDlgItem(kIdRedGain, mode == kManualGain);
    EnableDlgItem(kIdBlueGain, mode == kManualGain);
}

// The rule reads the mode list, so it runs after the base has shown the reply. It also overwrites
// both gains with the table's pair, so the device's own values have to be written last.
void CSetupVideoWhiteVA::ShowReply(const SetupReply& reply) {
    CImagePage::ShowReply(reply);
    OnSelchangeMode();
    SetDlgItemText(kIdRedGain, DeviceText(reply, "wb_rgain"));
    SetDlgItemText(kIdBlueGain, DeviceText(reply, "wb_bgain"));
}

// The gain texts are read whatever the mode is, also while the edits are disabled.
QString CSetupVideoWhiteVA::KeyValue(const char* key) const {
    if (qstrcmp(key, "wb_rgain") == 0) return GetDlgItemText(kIdRedGain);
    if (qstrcmp(key, "wb_bgain") == 0) return GetDlgItemText(kIdBlueGain);
    return CImagePage::KeyValue(key);
}

CSetupVideoDisVA::CSetupVideoDisVA(int pageId, CMainDialog* owner)
    : CImagePage(pageId, DisTemplate(), owner,
                 {QStringLiteral("/video/dis.php"), DisLists(), {}, kDisKeys, std::nullopt}) {}

}  // namespace setup
