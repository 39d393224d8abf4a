#pragma once
// The about box: product name and version.

#include "platform/ui/dialog.h"

namespace corvexa {

class CCorvexaV2App;

class CAboutDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 100;
    static constexpr int kIdProduct = 1007;

    CAboutDlg(CCorvexaV2App& app, QWidget* parent);

protected:
    bool OnInitDialog() override;

private:
    CCorvexaV2App& app_;
};

}  // namespace corvexa
