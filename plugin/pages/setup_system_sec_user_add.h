#pragma once
// The "User Setting" dialog of the users page: name, password twice, group
// and the PTZ right of one account. Prepare it for adding or modifying, run
// it modally; after kIdOk its fields hold what the user confirmed.

#include "platform/ui/dialog.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/framework/setup_types.h"

#include <functional>

namespace setup {

class CSetupSystemSecUserAdd : public ui::Dialog {
public:
    static constexpr int kTemplateId = 2037;
    static constexpr int kIdName = 2032;
    static constexpr int kIdPassword = 2033;
    static constexpr int kIdConfirm = 2034;
    static constexpr int kIdGroup = 2201;
    static constexpr int kIdPtz = 2246;

    // The Ostrel build's dialog has no PTZ right and titles its messages "Error".
    explicit CSetupSystemSecUserAdd(QWidget* parent = nullptr, PluginBuild build = PluginBuild::Pardeen);

    // Adding: group "Operator"; the PTZ flag stays as it is (unticked).
    void PrepareAdd();
    // Modifying: the name cannot change; a level other than 1-3 shows "Guest".
    void PrepareModify(const QString& name, int level, int ptz);

    QString userName;
    QString password;
    int level = 2;
    bool modify = false;
    int ptz = 0;
    int modelId = 0;  // the PTZ right is hidden for models 3 to 6
    // Runs once the texts passed the checks, the fields above holding them: false keeps the dialog open.
    std::function<bool(CSetupSystemSecUserAdd&)> confirm;

    // The group and PTZ right the device holds now, shown in each the user left (keys as sent:
    // "level", "ptz_enable"); the fields above follow the controls.
    void ShowHeld(const QueryPairs& held, const QStringList& edited);

protected:
    bool OnInitDialog() override;
    // Checks the texts; the dialog stays open (after a message) when they do not do.
    void OnOK() override;

private:
    void TakeControls();
    void ShowError(const QString& content);

    bool ostrel_;
};

}  // namespace setup
