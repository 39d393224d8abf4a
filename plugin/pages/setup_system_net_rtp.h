#pragma once
// The "RTP" tab of the network group: the device's RTP port range and the
// multicast destination of each video stream. A device of two streams or
// fewer has the third stream's group covered.

#include "plugin/framework/setup_interface.h"

#include <array>

namespace setup {

class CSetupSystemNetRTP : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2029;
    static constexpr int kIdStartPort = 2128;
    static constexpr int kIdEndPort = 2129;
    static constexpr int kIdAudioPort = 2132;  // hidden; follows stream 1 only

    // The controls of one stream's multicast group.
    struct Multicast {
        int group, enable, address, port, ttl, always;
    };
    static constexpr std::array<Multicast, 3> kStreams = {{
        {2135, 2283, 2130, 2131, 2133, 2285},
        {2139, 2284, 2136, 2137, 2138, 2286},
        {2143, 2287, 2140, 2141, 2142, 2288},
    }};

    CSetupSystemNetRTP(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The end port follows the start port: start + 40.
    void OnStartPortChanged();
    // Stream index (0..2): its fields follow its enable check.
    void EnableStream(int index);
    CSetupHideCover* Cover() const { return cover_; }

protected:
    bool OnInitDialog() override;

private:
    CSetupHideCover* cover_ = nullptr;  // a child of the page
};

}  // namespace setup
