#pragma once
// A setup page that holds several pages under tabs and passes every page
// operation on to the page of the selected tab. It owns its tab pages.

#include "plugin/framework/setup_interface.h"

namespace ui {
class TabCtrl;
}

namespace setup {

class CBaseTabDialog : public CSetupInterface {
    Q_OBJECT
public:
    static constexpr int kIdTab = 2015;
    static constexpr int kIdPlaceholder = 2002;

    CBaseTabDialog(int pageId, CMainDialog* owner);
    // A group on its own dialog template id (the builds differ).
    CBaseTabDialog(int pageId, int templateId, CMainDialog* owner);
    ~CBaseTabDialog() override;

    // Adds a tab at the end; the group becomes the page's parent. Returns its index.
    int AddTabPage(const QString& title, CSetupInterface* page);
    int TabCount() const;
    CSetupInterface* TabPage(int index) const;
    QString TabTitle(int index) const;
    CSetupInterface* SelectedPage() const;
    ui::TabCtrl* Tabs() const;
    const QRect& PlaceholderRect() const { return placeholder_; }

    int LoadSetup() override;
    int SaveSetup() override;
    int CheckSetup(int n) override;
    int ApplyAllSetup() override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshPlaceholder();
    void OnTabChanged();

    QRect placeholder_;
};

}  // namespace setup
