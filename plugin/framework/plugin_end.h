#pragma once
// What a plug-in's code still does once its windows are gone (a stop owed to a
// dome) and its end waits for. DestroyDeviceSetup, the host's last call before
// it unloads the plug-in at the program's quit, runs every wait registered
// here; each ends by its own bound. Nothing registered: it returns at once.

namespace setup {

// Registers wait (a function registered already is kept once).
void WaitAtPluginEnd(void (*wait)());
// Runs the registered waits in the order they came.
void RunPluginEndWaits();

}  // namespace setup
