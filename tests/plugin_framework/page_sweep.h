#pragma once
// Walks every tree row and every tab of a setup window at its default size as
// a user would (a click on the row, the arrow key along the tab row) and
// checks each page for cut texts, low fields, controls outside their parent
// and controls a click at their centre does not reach; a picture of each is kept for review under
// "<prefix>-<row>-<tab>". The dialogs that pages open are checked the same way, their captions too.

#include "tests/plugin_framework/setup_fixture.h"
#include "tests/ui/click_reach.h"
#include "tests/ui/fit_checks.h"

#include <QRegularExpression>
#include <QTreeWidgetItemIterator>

#include <string>
#include <vector>

namespace setuptest {

template <class Fixture>
class PageSweep : public Fixture {
protected:
    void ExpectEveryPageReadable(const std::string& prefix) {
        QTreeWidget* tree = this->Dialog().Tree();
        tree->expandAll();
        std::vector<QTreeWidgetItem*> rows;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows.push_back(*it);
        ASSERT_FALSE(rows.empty());
        for (QTreeWidgetItem* row : rows) {
            tree->scrollToItem(row);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
            Settle();
            const QString name = row->parent() ? row->parent()->text(0) + "-" + row->text(0) : row->text(0);
            setup::CBaseTabDialog* group = this->Group();
            if (!group) {
                Check(prefix, name);
                continue;
            }
            for (int i = 0; i < group->TabCount(); ++i) {
                if (i > 0) QTest::keyClick(group->Tabs(), Qt::Key_Right);
                Settle();
                Check(prefix, name + "-" + group->TabTitle(i));
            }
        }
    }

    // Opens the dialog a page's button opens, as a user does (the tree row, the
    // tab when there is one, the button), and checks it as a page, its caption
    // included; Cancel closes it.
    void ExpectDialogReadable(const std::string& prefix, const QString& row, const QString& tab, int button) {
        this->Click(row);
        Settle();
        if (!tab.isEmpty()) this->SelectTab(tab);
        Settle();
        const bool shown = SetupWindowTest::WithModal<ui::Dialog>(
            [&] { this->ClickControl(button); },
            [&](ui::Dialog& dialog) {
                Check(prefix, row + "-" + tab + "-" + dialog.windowTitle(), &dialog);
                dialog.EndDialog(ui::kIdCancel);
            });
        EXPECT_TRUE(shown) << row.toStdString() << " " << tab.toStdString() << ": button " << button;
    }

private:
    // Lets the page's load and the layout settle.
    static void Settle() { QTest::qWait(30); }

    void Check(const std::string& prefix, const QString& name, QWidget* window = nullptr) {
        static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
        if (!window) window = &this->Dialog();
        const std::string file =
            prefix + "-" + QString(name).replace(unsafe, QStringLiteral("-")).toStdString();
        const std::vector<std::string> faults = guitest::UnreadableParts(window);
        EXPECT_TRUE(faults.empty()) << file << guitest::FaultLines(faults);
        const std::vector<std::string> unreached = guitest::ControlsOutOfReach(window);
        EXPECT_TRUE(unreached.empty()) << file << guitest::FaultLines(unreached);
        guitest::SaveWindowPicture(window, file);
    }
};

}  // namespace setuptest
