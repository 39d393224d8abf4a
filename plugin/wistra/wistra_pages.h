#pragma once
// The page factory of the Wistra window: per tree id (after EffectivePageId)
// a single page or a tab group (template 1004) whose tabs are made in the
// listed order when their model and option conditions hold. Each page is
// constructed with its page id, given its channel, and only then made.

#include <span>
#include <vector>

namespace setup {
class CMainDialog;
}

namespace wistra {

class CMainDialog;
class CWistraPage;

// Which models a tab is made for ("model" compared whole, case-sensitively).
enum class Models {
    kAll,
    kEMir2,           // "eMIR2" or "e-MIR2"
    kFourChannel,     // "eSorn4CH"
    kNotFourChannel,  // anything but "eSorn4CH"
    kOrdinary,        // neither of the above
};

// Constructs a page without its window.
using WistraPageMaker = CWistraPage* (*)(int pageId, setup::CMainDialog* owner);

struct WistraTab {
    Models models;
    const char* option;  // a literal the "options" text must contain; null: none needed
    const char* caption;
    WistraPageMaker make;
    int pageId;
    int channel;  // CWistraPage::kNoChannel on pages without one
};

struct WistraPageRow {
    int factoryId;
    bool group;
    std::vector<WistraTab> tabs;
};

std::span<const WistraPageRow> WistraPages();

bool TabApplies(const WistraTab& tab, const CMainDialog& dialog);
// The tab's page with its window made (a child of dialog).
CWistraPage* MakeWistraPage(const WistraTab& tab, CMainDialog& dialog);

template <class Page>
CWistraPage* ConstructPage(int pageId, setup::CMainDialog* owner) {
    return new Page(pageId, owner);
}

}  // namespace wistra
