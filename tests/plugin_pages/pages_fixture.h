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

    // The texts of the first columns of a report list of the shown page, row by row.
    std::vector<std::vector<QString>> ReportRows(int id, int columns) const {
        const auto* list = Control<ui::ReportList>(id);
        std::vector<std::vector<QString>> rows;
        for (int r = 0; list && r < list->GetItemCount(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < columns; ++c)
                row.push_back(list->GetItemText(r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // Selects that row alone, as a click on it would.
    void SelectReportRow(int id, int row) {
        auto* list = Control<ui::ReportList>(id);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        list->SelectRow(row);
    }
    // Runs press; act runs on the modal window of class Modal when one shows
    // (inside its modal loop) and must end it. True when one showed.
    template <class Modal>
    static bool WithModal(const std::function<void()>& press, const std::function<void(Modal&)>& act) {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* modal = dynamic_cast<Modal*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            poll.stop();
            shown = true;
            act(*modal);
        });
        poll.start(5);
        press();
        return shown;
    }
};

}  // namespace setuptest
