// The Dravent plug-in: the setup window of ONVIF devices.

#include "plugin/dravent/dravent_main_dialog.h"
#include "plugin/framework/plugin_exports.h"

namespace setup {

CMainDialog* NewMainDialog() {
    return new dravent::DraventMainDialog;
}

}  // namespace setup
