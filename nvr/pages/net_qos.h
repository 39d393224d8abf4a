#pragma once
// QoS page (template 1054): the DSCP values of the recorder's stream, event
// and management traffic, each 0..63, written as typed.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CNetQos : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1054;
    static constexpr int kReadCode = 1040900;

    CNetQos();

    int LoadSetup() override;
    // A value outside 0..63 refuses with string 110 (an empty edit reads as 0).
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nvr
