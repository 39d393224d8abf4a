// The Ostrel plug-in: the setup window of dome and camera-module devices.

#include "plugin/framework/plugin_exports.h"
#include "plugin/ostrel/ostrel_main_dialog.h"

namespace setup {

CMainDialog* NewMainDialog() {
    return new ostrel::COstrelMainDialog;
}

}  // namespace setup
