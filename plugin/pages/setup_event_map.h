#pragma once
// The "Event Map" page: the device's rules that tie an event input to the
// outputs it triggers, listed with Add, Modify and Remove. Rules are kept on
// the device: each change is one request to the rule path, made through a
// read of the rule (a remove: of the list) just before it, after which the
// list is read again; the page has no save of its own.

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/setup_interface.h"

#include <optional>
#include <vector>

namespace setup {

// One line of the device's event_list: "id|name|input|output".
struct EventMapRow {
    QString id, name, input, output;
    bool operator==(const EventMapRow&) const = default;
};

// The rows of an event_list text: lines at LF (kept whole, empty ones
// skipped), fields at "|" (after the fourth ignored, missing ones empty).
std::vector<EventMapRow> ParseEventList(const QString& text);

class CSetupEventMap : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2018;
    static constexpr int kIdGroup = 2080;
    static constexpr int kIdList = 2042;
    static constexpr int kIdAdd = 2085;
    static constexpr int kIdModify = 2086;
    static constexpr int kIdRemove = 2087;
    // A row's {input id, rule name}, on column 0 of its list item.
    static constexpr int kRuleRole = Qt::UserRole + 1;

    CSetupEventMap(int pageId, CMainDialog* owner);

    int LoadSetup() override;

protected:
    bool OnInitDialog() override;

private:
    void OnAdd();
    void OnModify();
    void OnRemove();
    // The input id of the selected rule; none without a selection.
    std::optional<QString> SelectedInputId() const;
    // An "app=get" step of Add or Modify: the reply when it came with res 200.
    std::optional<SetupReply> AskRule(const QString& query);
    // Sends a change; res 200 reads the list again, anything else says the save failed.
    void ChangeRule(const QString& query);
    // Reads the rule of input id again just before its write (dialog_write.h); a rule the device
    // refuses to read and the list no longer names is gone.
    DialogReadAgain RuleRead(const QString& id);
    // Reads the list again for id's line.
    DialogReadAgain ListRead(const QString& id);
    // id's line of a list reply as fields (event_name, event_in, event_out); none without one.
    static std::optional<QString> RuleLine(const QString& reply, const QString& id);
    // A rule's line as the list's columns name it.
    std::vector<DialogField> LineFields() const;

    QString listText_;  // the list's reply at the last load
};

}  // namespace setup
