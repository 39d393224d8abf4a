// The Pardeen plug-in: the framework's main setup dialog with the Pardeen page set.

#include "plugin/framework/plugin_exports.h"
#include "plugin/pages/pardeen_pages.h"

namespace setup {

CMainDialog* NewMainDialog() {
    return new CMainDialog(PardeenPages());
}

}  // namespace setup
