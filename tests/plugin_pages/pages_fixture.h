#pragma once
// The page test fixture with the Pardeen page set.

#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <QComboBox>
#include <QStringList>

namespace setuptest {

class PardeenPageTest : public SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override { return setup::PardeenPages(); }

    // The shown texts of a drop-down list of the shown page, in order.
    QStringList Rows(int id) const { return RowsOf(Control<QComboBox>(id)); }
    // The shown text of the selected row; empty when none is selected.
    QString Selected(int id) const { return SelectedOf(Control<QComboBox>(id)); }
    // Picks the row with that text as the user would (the page is told).
    void Pick(int id, const QString& text) { PickIn(Control<QComboBox>(id), text); }

    // The same for a list of any page.
    static QStringList RowsOf(const QComboBox* combo) {
        QStringList rows;
        for (int i = 0; combo && i < combo->count(); ++i)
            rows << combo->itemText(i);
        return rows;
    }
    static QString SelectedOf(const QComboBox* combo) {
        return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
    }
    static void PickIn(QComboBox* combo, const QString& text) {
        ASSERT_NE(combo, nullptr);
        const int row = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(row, 0) << "no row " << text.toStdString();
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }
};

}  // namespace setuptest
