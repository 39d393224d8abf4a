#pragma once
// What every Dravent page shares: the page base, whose save only reports to
// the host (a page writes the device itself, inside MakeSetupQuery), the tab
// host that every tree item shows, and the error box of a failed ONVIF call.

#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/setup_interface.h"

#include <string>

class COnvifManage;

namespace dravent {

// Texts cross the ONVIF session in the legacy encoding.
std::string ToAnsi(const QString& text);
QString FromAnsi(const std::string& text);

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

// A box owned by page for a non-zero result: the result's text and what the
// window's session said about it. Nothing for 0.
void soapMessageBox(setup::CSetupInterface& page, int result);

}  // namespace dravent
