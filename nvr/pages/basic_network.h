#pragma once
// Internet (template 1001) and Intranet (1024) pages: the addresses of the
// first and second LAN port. Each DHCP radio pair governs its address
// controls: by DHCP they show the loaded addresses disabled and only the
// DHCP flag "1" is written; fixed, "0" and the addresses are written. The
// recorder's answer to a write is not awaited (reply check off).

#include <QRect>

#include <vector>

#include "nvr/core/sub_setup.h"

namespace nvr {

struct AddressField {
    int id;
    const char* key;  // null: a template control that is hidden and unused
    QRect place;
};

struct DhcpGroup {
    const char* dhcpKey;
    int dhcpRadio, fixedRadio;
    QRect dhcpPlace, fixedPlace;
    int dhcpCaption, fixedCaption;
    std::vector<AddressField> addresses;
    // The group frame and its labels, painted.
    int frameCaption, frameTop, frameBottom;
    std::vector<int> labels;
    int labelTop;
};

class CBasicAddressPage : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    std::wstring SettingText(const std::string& key, const std::string& value) const override;
    int LoadSetup() override;
    // Never refuses.
    int ApplyControls() override;
    bool MovesRecorder(std::string& host, int& port) const override;

protected:
    CBasicAddressPage(int templateId, int readCode, std::vector<DhcpGroup> groups);
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowDhcp(const DhcpGroup& group, bool dhcp);

    int readCode_;
    std::vector<DhcpGroup> groups_;
};

class CBasicNetwork : public CBasicAddressPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1001;
    static constexpr int kReadCode = 1040100;
    CBasicNetwork();
};

class CBasicIntranet : public CBasicAddressPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1024;
    static constexpr int kReadCode = 1040200;
    CBasicIntranet();
};

}  // namespace nvr
