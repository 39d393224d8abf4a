#pragma once
// The "QoS" tab of the network group: the DSCP marks of the device's three
// kinds of traffic, and its automatic traffic control (a bandwidth with a
// control method, or an automatic frame rate).

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupSystemNetQOS : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2030;
    static constexpr int kIdDscpStream = 2136;
    static constexpr int kIdDscpEvent = 2137;
    static constexpr int kIdDscpManagement = 2138;
    static constexpr int kIdTrafficControl = 2140;
    static constexpr int kIdMaximumBandwidth = 2141;  // radio pair with 2142
    static constexpr int kIdAutoFramerate = 2142;
    static constexpr int kIdBandwidth = 2143;
    static constexpr int kIdMethod = 2144;  // "Bitrate", "Framerate", "Both"

    CSetupSystemNetQOS(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    void EnableTrafficControls();
    void EnableLimitControls();

protected:
    bool OnInitDialog() override;

private:
    QueryPairs QueryValues() const;

    bool ostrel_;  // the DSCP of streams and events only, no rules
};

}  // namespace setup
