#pragma once
// The tool bar's device-kind list: which discovery protocols the next start
// of discovery runs. The main window reads it; a new choice sends nothing.

#include "app/shell/views/tool_bar_dialog.h"

class QComboBox;

namespace corvexa {

class CLangIni;

class CToolSearchFilterWnd : public ToolBarDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 196;
    static constexpr int kIdKind = 1010;
    enum Kind { kAllDevice = 0, kIpDeviceOnly = 1, kOnvifDeviceOnly = 2 };

    explicit CToolSearchFilterWnd(QWidget* parent = nullptr);

    // Selects "IP Device Only"; false when the list has fewer than two items.
    bool SelectDefault();
    // The chosen item, -1 for none.
    int GetCurSel() const;
    void Relabel(const CLangIni& lang);

protected:
    bool OnInitDialog() override;

private:
    QComboBox* List() const;
};

}  // namespace corvexa
