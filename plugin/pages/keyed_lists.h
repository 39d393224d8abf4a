#pragma once
// Pages made of drop-down lists that show one device key each (plus a few
// other fields): their template rows, loading them from a reply, and the
// query they send.

#include "plugin/framework/number_lists.h"
#include "plugin/framework/setup_interface.h"

#include <QStringList>

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

class QComboBox;

namespace setup {

// A drop-down list that shows the value of one device key: each entry stands
// for a number, its position unless values are given.
struct KeyedList {
    const char* key;
    int id;
    QString label;
    QStringList entries;
    std::vector<int> values = {};  // empty: the position is the value
    int startPosition = -1;        // selected before anything is loaded; -1: none
};

// The label and list rows of each list, appended to a template's controls.
void AppendListRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedList> lists);

// A page that loads its lists from one "app=get" reply and saves
// "app=set&key=value..." with its keys in query order.
class CKeyedListPage : public CSetupInterface {
public:
    int LoadSetup() override;
    // Refused (with the load-failure box) until a load succeeded: the lists
    // would have no value to send.
    bool MakeSetupQuery(QString& query) override;

protected:
    CKeyedListPage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, QString path,
                   std::span<const KeyedList> lists, std::span<const char* const> queryKeys);
    bool OnInitDialog() override;
    // Shows the reply; the lists by default.
    virtual void ShowReply(const SetupReply& reply);
    // The value sent for key; a list's by default.
    virtual QString KeyValue(const char* key) const;
    std::span<const KeyedList> KeyedLists() const { return lists_; }
    // Declares the page's units: groups, then each list no group holds as a key of its own.
    void KeepListsApart(const std::vector<UnitRow>& groups = {});

private:
    QString path_;
    std::span<const KeyedList> lists_;
    std::span<const char* const> queryKeys_;
};

// Whether owner is a window of the Ostrel build: shared pages then take that build's tables.
bool OstrelWindow(const CMainDialog* owner);

// Lists of "1", "2", ...: the device's number n shows row n - 1; any other
// text (below 1, above the last row, not a whole number) shows none and is
// kept; the row sends its position + 1.
void ShowOneBased(QComboBox* list, const QString& deviceText);
QString OneBasedValue(const QComboBox* list);

// The device's text of key; "0" when the reply lacks it, as a missing number reads.
QString DeviceText(const SetupReply& reply, const char* key);

// The decimal texts of first, first + step, ... up to last for each (first, last, step).
QStringList NumberTexts(std::initializer_list<std::array<int, 3>> ranges);

// Entries that carry numbers (as item data): filled in order, never sorted.
void FillNumberedEntries(QComboBox* list, const QStringList& entries, std::span<const int> values);
// Shown and sent with ShowDeviceNumber and DeviceNumberValue (number_lists.h).

}  // namespace setup
