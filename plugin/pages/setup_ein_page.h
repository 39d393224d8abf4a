#pragma once
// What the event tabs share: one "app=get" load, the "Enable" boxes that
// switch their dependent controls (which keep their values and are still
// sent), and the dwell-time rows.

#include "plugin/framework/setup_interface.h"

#include <vector>

namespace setup {

class CSetupEINPage : public CSetupInterface {
public:
    // An "Enable" box and the controls that follow its state.
    struct EnableRule {
        int box;
        std::vector<int> dependents;
    };

    CSetupEINPage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, QString path,
                  std::vector<EnableRule> rules);

    // Loads the page's path, fills the controls (Fill), then applies the
    // enable rules in order, as after a click of any of their boxes. A box
    // that an earlier rule greys counts as unticked.
    int LoadSetup() final;

protected:
    virtual void Fill(const SetupReply& reply) = 0;
    // A check box from the reply's integer (any non-zero value ticks it), and its state as 0 or 1.
    void CheckFrom(int id, const SetupReply& reply, const char* key);
    int Checked(int id) const;

private:
    void ApplyRules();

    QString path_;
    std::vector<EnableRule> rules_;
};

// The template rows of a dwell time: "Dwell time", the edit of min..180 and
// the hint beside it. The ids of the label and the hint may be -1.
std::vector<ui::ControlSpec> DwellTimeRows(int editId, int minimum, int labelId = -1, int hintId = -1);

}  // namespace setup
