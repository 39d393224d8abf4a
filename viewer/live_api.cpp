/*
 * Fills the viewer's call table once with the live client library's functions.
 */
#include "viewer/live_api.h"

namespace viewer {

const LiveApi& MarlockLive() {
    static const LiveApi api{Live_Initialize, Live_ConnectEx, Live_ConnectEx2, Live_Disconnect, Live_Destroy};
    return api;
}

}  // namespace viewer
