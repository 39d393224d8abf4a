#pragma once
// Asks for the name of a device group. Run modally on the caller's stack;
// nothing is validated (the caller decides what an empty or taken name means).
//
//   GroupNameDlg dlg(oldName, parent);
//   if (dlg.DoModal() == ui::kIdOk) rename(dlg.Name());

#include "platform/ui/dialog.h"

namespace corvexa {

class CLangIni;

class GroupNameDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 141;
    static constexpr int kIdName = 1006;

    // lang: as for LoginDialog.
    explicit GroupNameDlg(const QString& name, QWidget* parent = nullptr, const CLangIni* lang = nullptr);

    // The given name, replaced by the edit's text on OK.
    const QString& Name() const { return name_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString name_;
    const CLangIni* lang_;
};

}  // namespace corvexa
