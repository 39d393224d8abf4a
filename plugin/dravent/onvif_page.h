#pragma once
// What every Dravent page shares: the page base, whose save only reports to
// the host (a page writes the device itself, inside MakeSetupQuery), the tab
// host that every tree item shows, and the error box of a failed ONVIF call.

#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/setup_interface.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class COnvifManage;
class QComboBox;

namespace dravent {

// Texts cross the ONVIF session in the legacy encoding.
std::string ToAnsi(const QString& text);
QString FromAnsi(const std::string& text);

// Rows of a drop-down list that stand for a token (or URI) of the session:
// the text shown, the token as the row's data.
int AddTokenRow(QComboBox* combo, const QString& text, const std::string& token);
// The row's token; empty for a bad row or a row without one.
std::string RowToken(const QComboBox* combo, int row);
std::string SelectedToken(const QComboBox* combo);
// The first row whose token is token; -1 when none is.
int FindTokenRow(const QComboBox* combo, const std::string& token);

class DraventMainDialog;

class COnvifPage : public setup::CSetupInterface {
    Q_OBJECT
public:
    COnvifPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner);

    // MakeSetupQuery (where the page writes), then the host's report: code 0,
    // the empty path, the query. A refused or failed write reports nothing.
    int SaveSetup() override;

protected:
    // The window's ONVIF session.
    COnvifManage& Onvif() const;
    // A save on a page whose load failed: nothing is sent, and the user is
    // told why (the window's load-failure box). Returns 0.
    int RefuseUnloaded();
    // The end of a page's write: "Update Success" or "Update Fail" (with
    // detail, when given) in a box with one OK button.
    void ShowUpdateResult(bool success, const QString& detail = QString());
    // The page read the device again on its own (after a write or a failed save): what it shows now
    // holds nothing of the user's, so leaving asks nothing.
    void NoteReloaded();
    // A save another client's change stopped, nothing of it written: each line names a setting
    // and what the device holds now; next says how the user's changes can still go. The controls
    // of the unit are marked until the page reads the device again.
    void ShowConflict(const QStringList& lines, const QString& next = QString(),
                      const std::vector<int>& controls = {});

    // What each control the user can change shows (an edit's text, a list's chosen row, a tick "1" or
    // "0"), by id in the template's order; read-only edits and labels are left out.
    using ControlValues = std::vector<std::pair<int, QString>>;
    ControlValues ControlsNow() const;
    // Puts values back as the user would: a list's row is chosen with what follows a pick.
    void ShowControls(const ControlValues& values);
    // The controls as the page's last reading left them: what differs later is the user's.
    void NoteLoadedControls() { loadedControls_ = ControlsNow(); }
    // Another client changed a unit the user changed too, nothing written (lines as ShowConflict's):
    // reload reads the device again, its values become the base and show in every control the user
    // left, and the user's edits stay, marked where the device holds something else.
    void TakeConflict(const QStringList& lines, const std::function<bool()>& reload);

private:
    ControlValues loadedControls_;
};

// Template 1004. Its own load reads nothing; a size change shows, so reloads,
// the selected page once.
class COnvifTabDialog : public setup::CBaseTabDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1004;

    explicit COnvifTabDialog(setup::CMainDialog* owner);

    int LoadSetup() override { return 1; }
    int ShowSetup(const QRect& rect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // While the host places itself: its first size comes with that show.
    bool placing_ = false;
};

// What a failed call reads as in a list of failures: the result's text and
// what the session said about it, each a sentence ending in a full stop.
QString FailureSentences(int result, const QString& detail);

// A box owned by page for a non-zero result: the result's text and what the
// window's session said about it. Nothing for 0.
void soapMessageBox(setup::CSetupInterface& page, int result);

}  // namespace dravent
