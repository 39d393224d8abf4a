#pragma once
// Wireless page (template 1112): the wireless interface's address, network
// name, band, channel, authentication, encryption and key. The loaded band
// and authentication (out of range: band 1, "OPEN") choose which rows the
// channel and encryption lists hold; a loaded value those rows lack shows no
// selection and goes back as loaded. "Use Wireless" governs every other
// control, on load as on a click. The recorder's answer to a write is not
// awaited (reply check off).

#include <string>
#include <vector>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CBasicWireless : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1112;
    static constexpr int kReadCode = 1040201;
    static constexpr int kEnableId = 1102;
    static constexpr int kIpId = 1103;
    static constexpr int kMaskId = 1104;
    static constexpr int kSsidId = 1012;
    static constexpr int kBandId = 1106;
    static constexpr int kChannelId = 1107;
    static constexpr int kAuthId = 1108;
    static constexpr int kEncryptionId = 1109;
    static constexpr int kKeyId = 1013;
    static constexpr int kDhcpServerId = 1105;

    CBasicWireless();

    int LoadSetup() override;
    // Refuses an empty key or one outside 8..63 characters unless the
    // authentication is "OPEN", which empties the key.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillChannels(int band);
    // The encryption rows for that authentication (1 "OPEN", else WPA kinds).
    void FillEncryptions(int auth);
    void OnBandPicked();
    void OnAuthPicked();
    // Every control but the check box follows "Use Wireless"; the key also
    // needs an authentication other than "OPEN".
    void EnableByWireless();
    bool KeyWanted() const;
    // 8..63 characters; else says so (string 436 for none) and focuses the key.
    bool KeyAccepted();

    std::vector<std::string> encryptionValues_;
};

}  // namespace nvr
