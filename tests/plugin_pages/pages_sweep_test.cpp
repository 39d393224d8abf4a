// Every page and tab of the Pardeen window at its default size, against the
// simulated device: no text wider than its control, no field lower than its
// font, no control outside its parent. A picture of each is kept for review.

#include "tests/plugin_pages/pages_fixture.h"
#include "tests/ui/fit_checks.h"

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace pages_sweep_test {

class PardeenSweep : public setuptest::PardeenPageTest {
protected:
    // Lets the page's load and the layout settle.
    static void Settle() { QTest::qWait(30); }

    void Check(const std::string& name) {
        const std::vector<std::string> faults = guitest::UnreadableParts(&Dialog());
        EXPECT_TRUE(faults.empty()) << name << guitest::FaultLines(faults);
        guitest::SaveWindowPicture(&Dialog(), "pardeen-" + name);
    }
};

std::string FileName(QString name) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    return name.replace(unsafe, QStringLiteral("-")).toStdString();
}

TEST_F(PardeenSweep, EveryPageAndTabIsReadable) {
    // A device with every option, so that every tab row is as full as it gets.
    setuptest::DeviceSpec spec;
    spec.Set(
        "options",
        "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD EVENT_PUSH LIGHT "
        "EVENT_NOTI BOOST MASK IR DAY_NIGHT");
    ASSERT_TRUE(Open(spec));
    QTreeWidget* tree = Dialog().Tree();
    tree->expandAll();
    QStringList labels;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        labels << (*it)->text(0);
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        Click(label);
        Settle();
        setup::CBaseTabDialog* group = Group();
        if (!group) {
            Check(FileName(label));
            continue;
        }
        for (int i = 0; i < group->TabCount(); ++i) {
            // The arrow key moves on by one tab, as a user would.
            if (i > 0) QTest::keyClick(group->Tabs(), Qt::Key_Right);
            Settle();
            Check(FileName(label + QStringLiteral("-") + group->TabTitle(i)));
        }
    }
}

}  // namespace pages_sweep_test
