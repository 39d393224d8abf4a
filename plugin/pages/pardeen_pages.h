#pragma once
// The page classes of the Pardeen build, by dialog template id.

#include "plugin/framework/main_dialog.h"

#include <span>

namespace setup {

std::span<const PageClass> PardeenPages();

}  // namespace setup
