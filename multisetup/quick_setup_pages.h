#pragma once
// The three quick-setup pages: each turns the user's choices into one
// ready-made "app=set" query for every selected device. Nothing is read from
// the devices; every list offers fixed values.

#include "platform/ui/dialog.h"

#include <QString>

#include <vector>

class QComboBox;

namespace multisetup {

// A list entry: the text shown and the value sent.
struct Choice {
    QString shown;
    QString sent;
};

// A labelled drop-down list of a page.
struct ListRow {
    const char* label;
    int id;
};

// A laid-out page: a group box of labelled lists, then "Ok" and "Cancel".
ui::DialogTemplate PageTemplate(int id, const QString& caption, const QString& group,
                                const std::vector<ListRow>& rows);
// Appends a labelled list to a laid-out template's controls.
void AddListRow(std::vector<ui::ControlSpec>& controls, const ListRow& row);
// Appends "Ok" and "Cancel".
void AddPageButtons(std::vector<ui::ControlSpec>& controls);

// The base of the pages: lists that carry a sent value per entry.
class QuickSetupPage : public ui::Dialog {
    Q_OBJECT
public:
    using ui::Dialog::Dialog;
    const QString& Query() const { return query_; }

protected:
    void FillChoices(int id, const std::vector<Choice>& choices, int selected);
    // The sent value of the selected entry; empty with no selection.
    QString Sent(int id) const;
    bool HasSelection(int id) const;
    // Numbers from first to last (either way) in steps of step, sent as shown.
    static std::vector<Choice> Numbers(int first, int last, int step = 1);
    // Appends "&<prefix><key>=<value>" to the query.
    void AddKey(const QString& prefix, const char* key, const QString& value);

    QString query_;
};

// Family "Wistra" (dialog 2001): every list starts without selection; only
// the chosen ones go into the query.
class CMultiQuickSetup : public QuickSetupPage {
    Q_OBJECT
public:
    explicit CMultiQuickSetup(QWidget* parent = nullptr);
    void SetModelName(const QString& name) { modelName_ = name; }
    const QString& LiveSource() const { return liveSource_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString modelName_;
    QString liveSource_;
};

// Family "Ostrel" (dialog 2002): one stream's settings.
class CMultiQuickSetupOS : public QuickSetupPage {
    Q_OBJECT
public:
    explicit CMultiQuickSetupOS(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateEnabled();
};

// Families "Pardeen", "Pardeen2", "Pardeen3" (dialog 2003): the two streams
// of channel 1 and the PC's time. Nothing ticked ends it as Cancel.
class CMultiQuickSetupPD : public QuickSetupPage {
    Q_OBJECT
public:
    explicit CMultiQuickSetupPD(QWidget* parent = nullptr);
    bool SetTime() const { return setTime_; }
    int TimeZone() const { return timeZone_; }

    static const std::vector<QString>& TimeZones();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateEnabled();
    bool setTime_ = false;
    int timeZone_ = 0;
};

}  // namespace multisetup
