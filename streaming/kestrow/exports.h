#pragma once
// What the exports keep beside the services, for the tests: the client maker
// that new services get, and how many callback adapters are alive.

#include "streaming/kestrow/io_service.h"

namespace Live5 {

// Used by Live5_Initialize for every later service; null restores the protocol table.
void SetServiceClientMaker(CIOService::ClientMaker maker);
// Callback adapters not yet freed, in the whole process.
int LiveCallbackAdapters();

}  // namespace Live5
