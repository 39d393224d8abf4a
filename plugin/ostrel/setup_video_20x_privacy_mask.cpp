#include "plugin/ostrel/setup_video_20x_privacy_mask.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

namespace ostrel {

namespace {

using Mask20x = CSetupVideo20xPrivacyMask;

const QString kMask20xPath = QStringLiteral("/video/masking.php");

const std::vector<setup::KeyedList>& Mask20xLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"masking_number", Mask20x::kIdMask, QStringLiteral("Privacy Mask ID"),
         setup::NumberTexts({{1, Mask20x::kMasks, 1}})},
        {"masking_enable", Mask20x::kIdEnable, QStringLiteral("Enable"), {"Off", "On"}},
        {"masking_color", Mask20x::kIdColor, QStringLiteral("Color"), {"Black", "Gray"}},
    };
    return lists;
}

ui::DialogTemplate Mask20xTemplate() {
    constexpr int kControlTop = 318, kRow = kControlTop + 16;
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 310}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 292}},
        {-1, ui::Ctl::Group, QStringLiteral("Privacy Mask Control"), {4, kControlTop, 413, 46}},
    };
    const auto& lists = Mask20xLists();
    const struct { int labelX, labelWidth, listWidth; } rows[] = {{12, 60, 40}, {134, 28, 56}, {236, 24, 60}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        c.push_back({-1, ui::Ctl::Static, lists[i].label, {r.labelX, kRow + 2, r.labelWidth, 8}});
        c.push_back(
            {lists[i].id, ui::Ctl::Combo, QString(), {r.labelX + r.labelWidth + 4, kRow, r.listWidth, 120}});
        const int lineX = r.labelX + r.labelWidth + r.listWidth + 12;
        c.push_back({Mask20x::kIdSeparators[i], ui::Ctl::Picture, QString(), {lineX, kRow - 6, 1, 24}});
    }
    c.push_back({Mask20x::kIdSet, ui::Ctl::Button, QStringLiteral("Set"), {340, kRow - 1, 70, 14}});
    return {Mask20x::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

}  // namespace

CSetupVideo20xPrivacyMask::CSetupVideo20xPrivacyMask(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, Mask20xTemplate(), owner,
                       {kMask20xPath, Mask20xLists(), {}, ImageGeneration::kCameraBlock, {}}) {
    Bind(kIdMask, ui::kSelChange, [this] { OnSelchangeMaskId(); });
    Bind(kIdEnable, ui::kSelChange, [this] { OnSelchangeEnable(); });
    Bind(kIdColor, ui::kSelChange, [this] { OnSelchangeColor(); });
    Bind(kIdSet, ui::kClicked, [this] { OnClickedSet(); });
}

CSetupVideo20xPrivacyMask::~CSetupVideo20xPrivacyMask() {
    setup::CloseDomeRemote(remote_);
}

bool CSetupVideo20xPrivacyMask::MakeSetupQuery(QString& query) {
    query.clear();
    return true;
}

int CSetupVideo20xPrivacyMask::ShowSetup(const QRect& rect) {
    const int result = COstrelImagePage::ShowSetup(rect);
    setup::ToggleDomeRemote(remote_, nullptr, *this);
    return result;
}

int CSetupVideo20xPrivacyMask::HideSetup() {
    const int result = COstrelImagePage::HideSetup();
    setup::CloseDomeRemote(remote_);
    return result;
}

void CSetupVideo20xPrivacyMask::ShowReply(const setup::SetupReply& reply) {
    for (int n = 1; n <= kMasks; ++n) {
        const auto value = [&](const char* field) {
            return reply.Int(
                QStringLiteral("masking%1_%2").arg(n).arg(QLatin1String(field)).toLatin1().constData());
        };
        masks_[n - 1] = {value("enable"), value("color"), value("set")};
    }
    ui::SetCurSel(Combo(kIdMask), 0);
    ShowMask(0);
}

std::optional<int> CSetupVideo20xPrivacyMask::ChosenMask() const {
    const int index = ui::GetCurSel(Combo(kIdMask));
    if (index < 0 || index >= kMasks) return std::nullopt;
    return index;
}

void CSetupVideo20xPrivacyMask::ShowMask(int index) {
    const Mask& mask = masks_[index];
    setup::ShowDevicePosition(Combo(kIdEnable), QString::number(mask.enable));
    setup::ShowDevicePosition(Combo(kIdColor), QString::number(mask.color));
    UpdateSetButton(mask.created);
}

void CSetupVideo20xPrivacyMask::UpdateSetButton(int created) {
    SetDlgItemText(kIdSet, created ? QStringLiteral("Delete") : QStringLiteral("Create"));
    EnableAll({kIdEnable, kIdColor}, created != 0);
}

bool CSetupVideo20xPrivacyMask::SendChange(int index, const QString& method) {
    const QString query =
        QStringLiteral("app=set&method=%1&masking_number=%2&masking_enable=%3&masking_color=%4&")
            .arg(method)
            .arg(index + 1)
            .arg(setup::DevicePositionValue(Combo(kIdEnable)), setup::DevicePositionValue(Combo(kIdColor)));
    if (setup::ConfirmedReply(*Owner(), kMask20xPath, query)) return true;
    // Showing the refused choice would look applied.
    ShowMask(index);
    Owner()->ShowPopupMessage(Owner()->SaveFailedText(), 1);
    return false;
}

void CSetupVideo20xPrivacyMask::OnSelchangeMaskId() {
    const std::optional<int> index = ChosenMask();
    if (!index) return;
    ShowMask(*index);
    // The camera turns to the mask; the page shows the stored values whatever it answers.
    Owner()->SendRequest(kMask20xPath,
                         QStringLiteral("app=set&method=move&masking_number=%1").arg(*index + 1),
                         setup::CMainDialog::kRequestTimeoutMs);
}

void CSetupVideo20xPrivacyMask::OnSelchangeEnable() {
    const std::optional<int> index = ChosenMask();
    if (!index || !SendChange(*index, QStringLiteral("modify"))) return;
    masks_[*index].enable = setup::DevicePositionValue(Combo(kIdEnable)).toInt();
}

void CSetupVideo20xPrivacyMask::OnSelchangeColor() {
    const std::optional<int> index = ChosenMask();
    if (!index || !SendChange(*index, QStringLiteral("modify"))) return;
    masks_[*index].color = setup::DevicePositionValue(Combo(kIdColor)).toInt();
}

void CSetupVideo20xPrivacyMask::OnClickedSet() {
    const std::optional<int> index = ChosenMask();
    if (!index) return;
    const bool create = GetDlgItemText(kIdSet) == u"Create";
    if (!SendChange(*index, create ? QStringLiteral("create") : QStringLiteral("delete"))) return;
    masks_[*index].created = create ? 1 : 0;
    UpdateSetButton(masks_[*index].created);
}

}  // namespace ostrel
