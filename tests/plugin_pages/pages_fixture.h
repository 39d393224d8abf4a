#pragma once
// The page test fixture with the Pardeen page set.

#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <QComboBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace setuptest {

class PardeenPageTest : public SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override { return setup::PardeenPages(); }
};

}  // namespace setuptest
