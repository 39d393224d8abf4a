#pragma once
// The "RTP" tab of the network group: the device's RTP port range and the
// multicast destination of each video stream. A device of two streams or
// fewer has the third stream's group covered.

#include "plugin/framework/setup_interface.h"

#include <array>
#include <span>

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
    // The Ostrel build's four streams; its start and end ports are both the user's.
    static constexpr std::array<Multicast, 4> kOstrelStreams = {{
        {2135, 2269, 2130, 2131, 2133, 2285},
        {2139, 2270, 2136, 2137, 2138, 2286},
        {2143, 2271, 2140, 2141, 2142, 2287},
        {-1, 2272, 2144, 2145, 2146, 2288},
    }};

    CSetupSystemNetRTP(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The end port follows the start port: start + 40 (not in an Ostrel window).
    void OnStartPortChanged();
    void OnSaveTaken() override;
    // Stream index (0..2, Ostrel 0..3): its fields follow its enable check.
    void EnableStream(int index);
    CSetupHideCover* Cover() const { return cover_; }

protected:
    bool OnInitDialog() override;

private:
    QueryPairs QueryValues() const;
    // Every port the user changed is a number from 1 to 65535; else the user is told.
    bool PortsInRange();

    bool ostrel_;
    std::span<const Multicast> streams_;
    CSetupHideCover* cover_ = nullptr;  // a child of the page; none in an Ostrel window
    // A covered third stream's pairs as the device held them: a save sends them back.
    QueryPairs coveredThird_;
    QString shownStart_, shownEnd_;  // the ports as the load (or the last save taken) showed them
};

}  // namespace setup
