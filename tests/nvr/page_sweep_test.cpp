// Every page of the NVR window's page table, generated (a page added later is
// in it without a row here), against one simulated recorder per test whose
// state moves from variant to variant:
// - the keys each page reads are learnt from the plug-in itself (every key
//   looked up while the page loads and applies, over a few rounds of values);
// - kept: every key is given in turn each text of the catalogue the plug-ins'
//   sweep walks too (tests/support/kept_variants.h); the page loads, the focus
//   passes through every control (a click into each box, Tab forward and back:
//   not an edit), a digit is typed into every box and deleted (not an edit either),
//   Apply is pressed and the page is left: nothing is asked or refused,
//   and every key goes back byte for byte or is not sent. Then one edit, found
//   on the page as a user finds it (an edit, a list, a list cell of the first
//   table row, a check box), changes its key alone. Then another client
//   changes every key between the load and the save: an untouched save sends
//   each as the recorder holds it then (or nothing), and that edit changes
//   its key alone over them. The same again against a 32-channel recorder
//   where the page differs there;
// - told: that edit's save is answered with each failure a recorder or a
//   network gives; the page says it was not saved and leaving it asks.

#include "tests/nvr/page_sweep_fixture.h"

namespace page_sweep_test {

using namespace nvrsweep;

// Two suites, so that CTest runs them side by side.
class KeptSweep : public PageSweep {};
class ToldSweep : public PageSweep {};

TEST_P(KeptSweep, UntouchedKeysGoBackAsHeldAndOneEditChangesItsKeyAlone) {
    const auto sweepKept = [&](QWidget* window) {
        // Tab, which costs most of the focus pass, every other variant; clicks every time.
        for (size_t v = 0; v < testsupport::KeptVariants().size(); ++v)
            CheckKept(window, testsupport::KeptVariants()[v], v % 2 == 0);
        const std::optional<EditSpot> found = FindEdit(window);
        CheckMeanwhile(window, found);
        return found;
    };
    std::optional<EditSpot> spot;
    Sweep([&](QWidget* window) { spot = sweepKept(window); });
    Report(spot);
    if (HasFailure()) return;

    // The 32-channel recorder (Tolvane32CH's): the page is swept again only where
    // it reads other keys, or shows other tables' rows, controls or tree row, than
    // for 16 channels; a page alike on both is the sweep above once more.
    const std::set<std::string> keys16 = keys_;
    const std::vector<std::string> shape16 = shape_;
    const SweepPage page16 = page_;
    bool differs = false;
    spot.reset();
    SCOPED_TRACE("32 channels");
    Sweep(
        [&](QWidget* window) {
            differs = keys_ != keys16 || shape_ != shape16 || page_.label != page16.label ||
                      page_.nth != page16.nth || page_.hostKind != page16.hostKind;
            if (differs) spot = sweepKept(window);
        },
        kFull32Config);
    if (differs) {
        Report(spot, "32 channels: ");
    } else {
        std::printf("32 channels: page kind %d alike, %zu keys\n", page_.kind, keys_.size());
    }
}

TEST_P(ToldSweep, AFailedSaveIsToldAndLeavingAsks) {
    std::optional<EditSpot> spot;
    Sweep([&](QWidget* window) {
        spot = FindEdit(window);
        if (!spot) return;
        for (const Failure& failure : Failures()) {
            hostCalls().clear();
            CheckTold(window, *spot, failure);
        }
    });
    Report(spot);
}

INSTANTIATE_TEST_SUITE_P(Pages, KeptSweep, ::testing::Range<size_t>(0, nvr::kPageCreationOrder.size()),
                         PageName);
INSTANTIATE_TEST_SUITE_P(Pages, ToldSweep, ::testing::Range<size_t>(0, nvr::kPageCreationOrder.size()),
                         PageName);

}  // namespace page_sweep_test
