#pragma once
// The page classes of the Ostrel build, by dialog template id. The factory
// constructs a page, gives it its channel and stream (pages that have them)
// before its window exists, then creates the window.
//
// A page shared with the Pardeen build joins with one row here:
//   {2005, &Construct<setup::CSetupAudio>}
// and reads Owner()->Build() to choose its Ostrel table.

#include "plugin/framework/main_dialog.h"

#include <QFont>

#include <span>

namespace ostrel {

using PageConstructor = setup::CSetupInterface* (*)(int pageId, setup::CMainDialog* owner);
using StreamSetter = void (*)(setup::CSetupInterface* page, int channel, int stream);

struct PageClass {
    int templateId;
    PageConstructor construct;
    StreamSetter setChannelStream = nullptr;
};

template <class Page>
setup::CSetupInterface* Construct(int pageId, setup::CMainDialog* owner) {
    return new Page(pageId, owner);
}

template <class Page>
void SetChannelStream(setup::CSetupInterface* page, int channel, int stream) {
    static_cast<Page*>(page)->SetChannelStream(channel, stream);
}

std::span<const PageClass> OstrelPages();

// The dome pages' title font: made once, by the first "Dome Configuration"
// group, and kept for the process. Null until then.
const QFont* DomeTitleFont();
void MakeDomeTitleFont();

}  // namespace ostrel
