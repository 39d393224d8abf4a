#pragma once
// What a page's table cells open, opened as a user opens them and checked as
// the windows around them are: in every table of the page, the first cell of
// each column that opens a picker (a click cell) or an in-place list (a list
// cell with items). A picker must be readable (UnreadableNvrParts), lie whole on the
// screen and leave its window's title bar free; an open list the same, its
// items whole. The cells are found from the tables themselves, so a cell a
// page gains later is checked without a line here.

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

#include "nvr/controls/table.h"
#include "nvr/controls/title_strip.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/ui/fit_checks.h"

namespace nvrtest {

inline int CellFlags(QWidget* table, int row, int column) {
    int flags = 0;
    QMetaObject::invokeMethod(table, "cellFlags", Q_RETURN_ARG(int, flags), Q_ARG(int, row),
                              Q_ARG(int, column));
    return flags;
}

inline int TableCount(QWidget* table, const char* what) {
    int count = 0;
    QMetaObject::invokeMethod(table, what, Q_RETURN_ARG(int, count));
    return count;
}

// The shown tables of page that a user can click.
inline std::vector<QWidget*> ShownTables(QWidget* page) {
    std::vector<QWidget*> tables;
    for (QWidget* child : page->findChildren<QWidget*>())
        if (QString(child->metaObject()->className()) == "nvr::CTable" && child->isVisibleTo(page) &&
            child->isEnabled())
            tables.push_back(child);
    return tables;
}

// The open list of a list cell: placed as a pop-up of window is, drawn large
// enough to read, every item as wide as the list shows.
inline void CheckOpenList(QComboBox* list, QWidget* window, std::vector<std::string>& faults) {
    QAbstractItemView* view = list->view();
    if (view == nullptr || !view->isVisible()) {
        faults.push_back("the list did not open");
        return;
    }
    guitest::CheckPopupPlace(view->window(), window, faults);
    guitest::CheckReadableSize(view, faults);
    const int room = view->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        const QString item = list->itemText(i);
        const int need = view->fontMetrics().horizontalAdvance(item) +
                         2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        if (need > room + guitest::kFitAllowance)
            faults.push_back(guitest::DescribeCut(view, item, need, room) + " (an item of the open list)");
    }
}

// Clicks the cell and, when it opens a modal window, checks that window inside
// its loop, keeps its picture as "<name>" and closes it with its strip's close
// button (Escape where it has none). False when nothing modal opened.
inline bool CheckCellPicker(QWidget* table, int row, int column, QWidget* window, const std::string& name,
                            std::vector<std::string>& faults) {
    bool opened = false;
    QPointer<QTimer> watch = new QTimer;
    QObject::connect(watch.data(), &QTimer::timeout, [&opened, &faults, watch, window, name] {
        QWidget* picker = QApplication::activeModalWidget();
        if (picker == nullptr || picker == window || !picker->isVisible() ||
            picker->windowHandle() == nullptr || !picker->windowHandle()->isExposed())
            return;
        watch->stop();
        opened = true;
        std::vector<std::string> more = UnreadableNvrParts(picker);
        guitest::CheckPopupPlace(picker, window, more);
        for (const std::string& fault : more)
            faults.push_back(name + ": " + fault);
        guitest::SaveWindowPicture(picker, name);
        for (QWidget* child : picker->findChildren<QWidget*>())
            if (QString(child->metaObject()->className()) == "nvr::CDlgTitleBar")
                if (QWidget* close = FindCtrl(child, nvr::kCloseButtonId)) return ClickWidget(close);
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    watch->start(5);
    ClickCell(table, row, column);
    delete watch.data();
    return opened;
}

// Opens and checks what the page's cells open (see the top); their pictures
// are "<name>-cell-<table>-<row>-<column>". Returns how many were opened.
inline int CheckCellOpenings(QWidget* page, const std::string& name, std::vector<std::string>& faults) {
    QWidget* window = page->window();
    int opened = 0;
    int tableIndex = 0;
    for (QWidget* table : ShownTables(page)) {
        const int rows = TableCount(table, "rowCount");
        const int columns = TableCount(table, "columnCount");
        for (int column = 0; column < columns; ++column) {
            for (int row = 0; row < rows; ++row) {
                const int flags = CellFlags(table, row, column);
                // A list without items opens nothing.
                const bool opensList =
                    (flags & nvr::kCellList) != 0 && !CellItems(table, row, column).isEmpty();
                if ((!opensList && (flags & nvr::kCellClick) == 0) || CellRect(table, row, column).isEmpty())
                    continue;
                const std::string cell = name + "-cell-" + std::to_string(tableIndex) + "-" +
                                         std::to_string(row) + "-" + std::to_string(column);
                if (opensList) {
                    ClickCell(table, row, column);
                    auto* list = FindCtrl<QComboBox>(table, nvr::kTableListId);
                    if (list == nullptr) {
                        faults.push_back(cell + ": no list");
                        break;
                    }
                    std::vector<std::string> more;
                    CheckOpenList(list, window, more);
                    for (const std::string& fault : more)
                        faults.push_back(cell + ": " + fault);
                    // Closed unchanged, as a user's Escape closes it.
                    list->hidePopup();
                    if (row != 0 || column != 0) ClickCell(table, 0, 0);
                    ++opened;
                } else if (CheckCellPicker(table, row, column, window, cell, faults)) {
                    ++opened;
                }
                break;
            }
        }
        ++tableIndex;
    }
    return opened;
}

}  // namespace nvrtest
