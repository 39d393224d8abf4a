#pragma once
// The "IP Filtering" tab of the security group: a master switch and five
// rules, each allowing or denying one range of client IPv4 addresses.

#include "plugin/framework/setup_interface.h"

#include <array>
#include <optional>

namespace setup {

class CSetupSystemSecIPFilter : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2023;
    static constexpr int kIdEnable = 2018;
    static constexpr int kRules = 5;
    // Row n's controls are at index n - 1.
    static constexpr std::array<int, kRules> kIdRule = {2229, 2233, 2237, 2241, 2245};
    static constexpr std::array<int, kRules> kIdPolicy = {2201, 2202, 2203, 2204, 2205};  // "Allow", "Deny"
    static constexpr std::array<int, kRules> kIdStart = {2230, 2234, 2238, 2242, 2246};
    static constexpr std::array<int, kRules> kIdEnd = {2231, 2235, 2239, 2243, 2247};

    CSetupSystemSecIPFilter(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The master switch's rule: every row greyed while it is off.
    void EnableRules();
    // Row index (0..4): its policy and addresses follow its rule check.
    void EnableRow(int index);

private:
    // The query's pairs as the controls hold them; nothing when an address
    // field is partly filled (the user is told).
    std::optional<QueryPairs> QueryValues();

protected:
    bool OnInitDialog() override;
};

}  // namespace setup
