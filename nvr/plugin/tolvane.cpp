// The NVR setup plug-in, built as Tolvane.so and Tolvane32CH.so from this
// source. Its exports come with the setup dialog; until then the modules
// carry the core and show nothing to the host.

#include "nvr/core/base_main_dlg.h"
