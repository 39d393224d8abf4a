/*
 * Provides a small page that hands its load, show, hide and initialisation steps on to a
 * LivePreview member, plus the one-entry table through which a window can create it. The style
 * goes to the preview in the constructor, so a test sets it before the page is made.
 */
#pragma once
// A page built only for the tests of the live-picture convention: control
// 2002 marks where the picture goes, and the page follows the convention with
// the style the test chose. It stands on template 2052 ("Information").

#include "plugin/framework/live_preview.h"
#include "plugin/framework/main_dialog.h"

#include <array>

namespace setuptest {

// One object for the whole test program: a style set by one test stays until another changes it.
inline setup::PreviewStyle& PreviewPageStyle() {
    static setup::PreviewStyle style;
    return style;
}

class PreviewPage : public setup::CSetupInterface {
public:
    static constexpr int kTemplate = 2052;
    static constexpr ui::DlgRect kArea{20, 30, 240, 160};

    PreviewPage(int pageId, setup::CMainDialog* owner)
        : setup::CSetupInterface(
              pageId,
              ui::DialogTemplate{kTemplate,
                                 QString(),
                                 300,
                                 220,
                                 {{-1, ui::Ctl::Static, QStringLiteral("Live"), {20, 10, 60, 10}},
                                  {setup::LivePreview::kIdPreviewArea, ui::Ctl::Picture, QString(), kArea}}},
              owner),
          preview(*this, PreviewPageStyle()) {}

    int LoadSetup() override {
        ++loads;
        preview.ResetAtLoad();
        return 1;
    }
    // The base class shows the page first, and its result is passed through the preview.
    int ShowSetup(const QRect& rect) override { return preview.Show(CSetupInterface::ShowSetup(rect)); }
    int HideSetup() override {
        // Kept so that hiding the preview afterwards leaves the base result unchanged.
        const int result = CSetupInterface::HideSetup();
        preview.Hide();
        return result;
    }

    setup::LivePreview preview;
    int loads = 0;

protected:
    bool OnInitDialog() override {
        CSetupInterface::OnInitDialog();
        preview.Create();
        return true;
    }
};

inline setup::CSetupInterface* MakePreviewPage(int pageId, setup::CMainDialog* owner) {
    // Create is called on the finished object, so virtual calls from it reach the overrides here.
    auto* page = new PreviewPage(pageId, owner);
    page->Create();
    return page;
}

inline constexpr std::array<setup::PageClass, 1> kPreviewPages{{{PreviewPage::kTemplate, &MakePreviewPage}}};

}  // namespace setuptest
