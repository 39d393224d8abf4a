#pragma once
// The page objects of the main dialog: which class serves each page kind,
// and the order in which the dialog makes them. A kind whose page the
// plug-in does not have gets an empty page.

#include <array>
#include <memory>

#include "nvr/core/sub_setup.h"

namespace nvr {

struct RecorderFacts;

// Every page kind once, in the order the dialog creates them (the first one
// is shown before any row is chosen).
extern const std::array<int, 35> kPageCreationOrder;

// The page of kind, not yet created; facts are the recorder's, for pages
// made to its measure.
std::unique_ptr<CSubSetup> MakeSetupPage(int kind, const RecorderFacts& facts);

// A maker consulted first (null: the kind's own page). The test build of the
// plug-in puts a page of its own under a row with it.
using PageMaker = std::unique_ptr<CSubSetup> (*)(int kind);
void SetPageMakerOverride(PageMaker maker);

}  // namespace nvr
