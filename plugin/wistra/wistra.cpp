// The Wistra plug-in: the setup window of the encoders and 4-channel video servers.

#include "plugin/framework/plugin_exports.h"
#include "plugin/wistra/wistra_main_dialog.h"

namespace setup {

CMainDialog* NewMainDialog() {
    return new wistra::CMainDialog;
}

}  // namespace setup
