#pragma once
// The pages that switch one discovery service: UPnP (template 1053) and
// Bonjour (1057) with the name the recorder announces, and Zeroconf (1056)
// with the link-local address it took, which a saved switch may change.

#include <string>

#include "nvr/core/sub_setup.h"

namespace nvr {

struct NamedSwitchSpec {
    int templateId;
    int readCode;
    const char* enableKey;
    int enableCaption;
    const char* nameKey;
    std::wstring groupCaption;  // empty: language string groupCaptionId
    int groupCaptionId;
};

// Check box 1074 switches the service and enables the name edit 1075 (63 characters).
class CNetNamedSwitch : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kEnableId = 1074;
    static constexpr int kNameId = 1075;

    explicit CNetNamedSwitch(NamedSwitchSpec spec);

    int LoadSetup() override;
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    NamedSwitchSpec spec_;
};

class CNetUpnp : public CNetNamedSwitch {
    Q_OBJECT
public:
    static constexpr int kReadCode = 1040800;
    CNetUpnp();
};

class CNetBonjour : public CNetNamedSwitch {
    Q_OBJECT
public:
    static constexpr int kReadCode = 1041200;
    CNetBonjour();
};

// Check box 1074 and the read-only address 1073, which is never written.
class CNetZeroconf : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1056;
    static constexpr int kReadCode = 1041100;
    static constexpr int kEnableId = 1074;
    static constexpr int kAddressId = 1073;

    CNetZeroconf();

    int LoadSetup() override;
    int ApplyControls() override;
    // Reloads after a saved write, to show the address the recorder took.
    int SaveSetup() override { return SaveAndReload(); }
    // Only the switch counts.
    int IsModified() override { return ValueChanged("zeroconf_enable") ? 1 : 0; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nvr
