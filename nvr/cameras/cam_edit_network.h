#pragma once
// The Network tab of the camera edit window (template 1082): the camera's
// own IP settings, DHCP (radio 1013) or a fixed address (radio 1014) with
// address, mask and gateway (1067-1069, enabled only for a fixed address).
// An unchanged tab saves without a request; a saved fixed address becomes
// the window's camera address, so the following reads reach the camera there.

#include <memory>

#include "nvr/cameras/cam_edit_tab.h"
#include "nvr/cameras/camera_device.h"

namespace nvr {

class CCamEditNetwork : public CCamEditTab {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1082;
    static constexpr int kDhcpId = 1013;
    static constexpr int kFixedId = 1014;
    static constexpr int kAddressId = 1067;
    static constexpr int kMaskId = 1068;
    static constexpr int kGatewayId = 1069;

    explicit CCamEditNetwork(CCamEdit& owner);

    int LoadSetup() override;
    // 0 without data. A DHCP flag the radios do not stand for goes back as
    // loaded until the user picks one.
    int ApplyControls() override;
    int IsModified() override;
    int SaveSetup() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowDhcp(bool dhcp);
    // The radios and addresses from working_.
    void ShowNetwork();

    std::unique_ptr<CNetwork> working_;
    std::unique_ptr<CNetwork> loaded_;
};

}  // namespace nvr
