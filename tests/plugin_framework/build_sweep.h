#pragma once
// One fixture for a build's failure and read sweeps (failure_sweep.h, read_sweep.h): the windows a
// build's page classes are looked for in, and how a page of the test's parameter is found and shown.
// A build names its windows, its page test and its pages once (e.g. tests/plugin_pages/
// pardeen_sweep_windows.h); each sweep's test file then only says what it checks.

#include "tests/plugin_framework/read_sweep.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace setuptest {

// The presets a dome page's sweep picks from (the dome pages Pardeen and Ostrel share).
inline std::vector<PageState> DomePresetsToPick() {
    PageState presets;
    presets.path = "/ptz/preset.php";
    presets.values = {{"preset_list", "1,2,3"}, {"preset_number", "2"}};
    return {presets};
}

template <class Fixture>
class BuildSweep : public reads::ReadSweep<Fixture>, public ::testing::WithParamInterface<int> {
protected:
    // A page no tree item carries (the window never makes it itself): how it is made, and its page id.
    virtual std::optional<std::pair<setup::PageCreator, int>> MadePage() const { return std::nullopt; }
    // Whether the page of this test is a page a window shows at all (not a dialog or panel of another).
    virtual bool OfWindow() const { return true; }

    // Shows the page of this test as the window would; false when no window of the sweep shows it.
    bool ShowPage() {
        if (const auto made = MadePage()) return this->ShowMadePage(made->first, made->second);
        return this->ShowSweptPage();
    }
};

}  // namespace setuptest
