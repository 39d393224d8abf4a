#pragma once
// IP Filtering page (template 1050): an allow or deny list of ten client
// addresses in a table, the policy and the switch. An address is four
// decimal fields 0..255, the first not 0, the last neither 0 nor 255.

#include <string>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

// The address test of the filter rows.
bool IsFilterAddress(const std::string& text);

class CNetIPFiltering : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1050;
    static constexpr int kReadCode = 1040400;
    static constexpr int kEnableId = 1074;
    static constexpr int kPolicyId = 1091;
    static constexpr int kTableId = 1;
    static constexpr int kAddressRows = 10;

    CNetIPFiltering();

    int LoadSetup() override;
    // Rows 1..10 in order: a bad address stops with string 108, the rows
    // before it already written into the current values.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeTable();
    // The address column's title by the policy (none chosen: plain "IP Address").
    void TitleByPolicy();
    void EnableByFilter();

    CTable* table_ = nullptr;
};

}  // namespace nvr
