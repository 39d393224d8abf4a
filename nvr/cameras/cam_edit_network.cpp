/*
 * Edits a camera's IP settings on two copies: loaded_ is the base last read from the camera, and
 * working_ takes the user's changes. LoadSetup fills both and shows them; ApplyControls moves the
 * controls into working_, so IsModified and SaveSetup see only what it has already taken over. A
 * save reads the camera once more, stops on a conflicting change, and otherwise lays the user's
 * changed fields over that fresh copy. Once a save succeeds, both copies hold the merged settings.
 */
#include "nvr/cameras/cam_edit_network.h"

#include <QPainter>

#include <algorithm>
#include <tuple>

#include "nvr/cameras/cam_edit.h"
#include "nvr/cameras/camera_writes.h"
#include "nvr/controls/edit2.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

constexpr int kCamNetGroupString = 160;
constexpr int kCamNetDhcpString = 376;
constexpr int kCamNetFixedString = 377;
// In the order address, mask, gateway, the same as the control ids in OnInitDialog; the conflict
// text in SaveSetup picks them by index.
constexpr std::array<int, 3> kCamNetLabels{161, 162, 163};
constexpr int kCamNetLabelTop = 150;
constexpr int kCamNetLabelStep = 27;
constexpr int kCamNetPanelBottom = 220;
constexpr int kCamNetPanelMargin = 10;
const QColor kCamNetRadioBackground(0x82, 0x82, 0x82);

}  // namespace

CCamEditNetwork::CCamEditNetwork(CCamEdit& owner) : CCamEditTab(kTemplateId, owner) {}

bool CCamEditNetwork::OnInitDialog() {
    MakePageRadioPair(*this, kDhcpId, QRect(40, 50, 300, 20), kCamNetDhcpString, kFixedId,
                      QRect(40, 85, 300, 20), kCamNetFixedString, kCamNetRadioBackground);
    const std::array<int, 3> ids{kAddressId, kMaskId, kGatewayId};
    for (size_t i = 0; i < ids.size(); ++i)
        MakePageAddress(*this, ids[i],
                        QRect(260, kCamNetLabelTop + static_cast<int>(i) * kCamNetLabelStep, 160, 20));
    // A click changes the controls only; working_ keeps the old choice until ApplyControls.
    Bind(kDhcpId, ui::kClicked, [this] { ShowDhcp(true); });
    Bind(kFixedId, ui::kClicked, [this] { ShowDhcp(false); });
    return false;
}

void CCamEditNetwork::ShowDhcp(bool dhcp) {
    CheckDlgButton(kDhcpId, dhcp ? 1 : 0);
    CheckDlgButton(kFixedId, dhcp ? 0 : 1);
    EnableItems(*this, {kAddressId, kMaskId, kGatewayId}, !dhcp);
}

int CCamEditNetwork::LoadSetup() {
    // Both copies go before the read, so after a failed one ApplyControls and IsModified return 0
    // and SaveSetup reports kTransportFailed instead of working on old settings.
    working_.reset();
    loaded_.reset();
    auto network = std::make_unique<CNetwork>(*MainDialog());
    const CameraAccount& camera = Camera();
    if (!network->Read(camera.address, camera.port, camera.user, camera.password)) return 0;
    working_ = std::move(network);
    loaded_ = std::make_unique<CNetwork>(*MainDialog());
    loaded_->CopyFrom(*working_);
    ShowNetwork();
    return 1;
}

void CCamEditNetwork::ShowNetwork() {
    // With DHCP on the address fields are not filled; ApplyControls does not read them in that
    // state either.
    if (working_->dhcp == 1) return ShowDhcp(true);
    for (auto [id, text] : {std::pair{kAddressId, &working_->ip}, std::pair{kMaskId, &working_->mask},
                            std::pair{kGatewayId, &working_->gateway}})
        if (auto* address = Item<CIPAddressCtrl2>(id)) address->ShowRecorderText(*text);
    ShowDhcp(false);
    // A flag of 2, for example, ends with both radios clear: ShowDhcp(false) has cleared the DHCP
    // one, and the fixed one is cleared here. ApplyControls then takes neither branch.
    if (working_->dhcp != 0) {
        // A flag neither radio stands for: no choice shown, nothing to edit.
        CheckDlgButton(kFixedId, 0);
        EnableItems(*this, {kAddressId, kMaskId, kGatewayId}, false);
    }
}

int CCamEditNetwork::ApplyControls() {
    if (working_ == nullptr) return 0;
    if (IsDlgButtonChecked(kDhcpId)) {
        // The addresses in working_ stay as loaded, so a switch to DHCP differs from the base in
        // the flag alone.
        working_->dhcp = 1;
    } else if (IsDlgButtonChecked(kFixedId)) {
        working_->dhcp = 0;
        for (auto [id, text] : {std::pair{kAddressId, &working_->ip}, std::pair{kMaskId, &working_->mask},
                                std::pair{kGatewayId, &working_->gateway}})
            if (auto* address = Item<CIPAddressCtrl2>(id)) *text = address->RecorderText();
    }
    return 1;
}

int CCamEditNetwork::IsModified() {
    return working_ != nullptr && loaded_ != nullptr && !(*working_ == *loaded_) ? 1 : 0;
}

int CCamEditNetwork::SaveSetup() {
    if (working_ == nullptr) return kTransportFailed;
    // LoadSetup sets both copies or neither, so loaded_ exists whenever working_ does.
    if (*working_ == *loaded_) return kReplyOk;
    // The user's fields go onto the camera's network as it is just before the write: a field the user
    // left goes as the camera holds it then.
    const CameraAccount& camera = Camera();
    CNetwork merged(*MainDialog());
    if (!merged.Read(camera.address, camera.port, camera.user, camera.password)) return kTransportFailed;
    // Keeps the fresh read unchanged while merged takes the user's fields, so the two can be
    // compared before writing.
    CNetwork theirs(*MainDialog());
    theirs.CopyFrom(merged);
    ClearConflicts();
    // The DHCP switch with the address, mask and router is one unit: changed meanwhile to anything but the
    // user's, nothing is written; the camera's becomes the base and the tab keeps the user's.
    if (!(theirs == *loaded_) && !(theirs == *working_)) {
        std::wstring text = LangString(theirs.dhcp != 0 ? kCamNetDhcpString : kCamNetFixedString);
        for (const auto& [caption, value] :
             {std::pair{kCamNetLabels[0], &theirs.ip}, std::pair{kCamNetLabels[1], &theirs.mask},
              std::pair{kCamNetLabels[2], &theirs.gateway}})
            text += L", " + LangString(caption) + L" " + ToWide(*value);
        NoteConflict(text);
        // With the camera's settings as the new base, a second save finds theirs equal to loaded_
        // and writes the user's values, unless the camera has changed yet again.
        loaded_->CopyFrom(theirs);
        return kSaveConflict;
    }
    // Here the camera holds either the base or already the user's settings. In the second case
    // merged ends up equal to theirs and no request goes out.
    if (working_->dhcp != loaded_->dhcp) merged.dhcp = working_->dhcp;
    for (auto [mine, base, out] : {std::tuple{&working_->ip, &loaded_->ip, &merged.ip},
                                   std::tuple{&working_->mask, &loaded_->mask, &merged.mask},
                                   std::tuple{&working_->gateway, &loaded_->gateway, &merged.gateway}})
        if (*mine != *base) *out = *mine;
    if (!(merged == theirs)) {
        const int result = WriteNetwork(*MainDialog(), camera, merged);
        // Neither copy has been touched yet, so after a failed write the change still counts as
        // modified and can be saved again.
        if (result != kReplyOk) return result;
        if (merged.dhcp == 0) Owner().SetCameraAddress(merged.ip);
    }
    // The base is what the camera took, and the tab shows it.
    loaded_->CopyFrom(merged);
    working_->CopyFrom(merged);
    ShowNetwork();
    return kReplyOk;
}

void CCamEditNetwork::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTabBackground(painter);
    // The panel holds the last address field whole, however high the font made it.
    const QWidget* gateway = GetDlgItem(kGatewayId);
    // QRect::bottom() is the last row inside the field, hence the + 1. A field at 204 that is 20
    // high ends at 223, so the panel reaches 234 rather than 220.
    const int bottom = gateway != nullptr ? gateway->geometry().bottom() + 1 + kCamNetPanelMargin : 0;
    PaintTabGroup(painter, kCamNetGroupString, 5, std::max(kCamNetPanelBottom, bottom));
    for (size_t i = 0; i < kCamNetLabels.size(); ++i) {
        const int top = kCamNetLabelTop + static_cast<int>(i) * kCamNetLabelStep;
        DrawLabel(L"- " + LangString(kCamNetLabels[i]), painter, Rect{120, top, 250, top + 20}, nullptr,
                  Qt::AlignLeft);
    }
}

}  // namespace nvr
