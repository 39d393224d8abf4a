#pragma once
// What the tests of the NVR event pages share: the page's settings table read
// and worked cell by cell (through the table's meta-object, since the
// plug-in's classes live in the module), and the pickers a cell opens,
// answered inside their own modal loop.

#include <QMetaObject>
#include <QTest>

#include <functional>
#include <string>

#include "tests/nvr/network_page_helpers.h"

namespace nvrtest {

// The page's table with that id (a page may have two).
inline QWidget* EventTable(QWidget* page, int tableId = 0) {
    QWidget* found = nullptr;
    int seen = 0;
    for (QWidget* child : page->findChildren<QWidget*>())
        if (QString(child->metaObject()->className()) == "nvr::CTable" && seen++ == tableId) found = child;
    return found;
}
inline QString CellText(QWidget* table, int row, int column) {
    QString text;
    QMetaObject::invokeMethod(table, "cellText", Q_RETURN_ARG(QString, text), Q_ARG(int, row),
                              Q_ARG(int, column));
    return text;
}
inline QStringList CellItems(QWidget* table, int row, int column) {
    QStringList items;
    QMetaObject::invokeMethod(table, "cellItems", Q_RETURN_ARG(QStringList, items), Q_ARG(int, row),
                              Q_ARG(int, column));
    return items;
}
inline QRect CellRect(QWidget* table, int row, int column) {
    QRect rect;
    QMetaObject::invokeMethod(table, "cellRect", Q_RETURN_ARG(QRect, rect), Q_ARG(int, row),
                              Q_ARG(int, column));
    return rect;
}
// A click in the middle of the cell; what it posts is delivered.
inline void ClickCell(QWidget* table, int row, int column) {
    ASSERT_NE(table, nullptr) << "no table";
    const QRect rect = CellRect(table, row, column);
    ASSERT_FALSE(rect.isEmpty()) << "no cell " << row << "," << column;
    QTest::mouseClick(table, Qt::LeftButton, {}, rect.center());
    QCoreApplication::sendPostedEvents();
}
inline void TypeInCell(QWidget* table, int row, int column, const QString& text) {
    ASSERT_NE(table, nullptr) << "no table";
    TypeCell(table, CellRect(table, row, column).center(), text);
}
// The list cell opened and its item chosen, then taken by a click on the
// first title cell, as a user's next click takes it.
inline void PickInCell(QWidget* table, int row, int column, const QString& item) {
    ClickCell(table, row, column);
    auto* list = FindCtrl<QComboBox>(table, 1001);
    ASSERT_NE(list, nullptr) << "no cell list";
    const int index = list->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    list->setCurrentIndex(index);
    list->hidePopup();
    ClickCell(table, 0, 0);
}

// A picker's toggle is pressed.
inline bool Toggled(QWidget* picker, int id) {
    QWidget* toggle = FindCtrl(picker, id);
    return toggle != nullptr && toggle->property("toggled").toBool();
}
// Every toggle id of the picker that is pressed, ascending.
inline QList<int> ToggledIds(QWidget* picker, int from, int to) {
    QList<int> ids;
    for (int id = from; id <= to; ++id)
        if (Toggled(picker, id)) ids << id;
    return ids;
}
// Clicks the cell and runs act inside the picker it opens; fails when none opens.
inline void WithPicker(QWidget* page, QWidget* table, int row, int column,
                       std::function<void(QWidget*)> act) {
    bool ran = false;
    WhenModalOtherThan(page->window(), [&ran, act](QWidget* picker) {
        ran = true;
        act(picker);
    });
    ClickCell(table, row, column);
    EXPECT_TRUE(ran) << "no picker for cell " << row << "," << column;
}
// The strip's close button of a picker (the strip's child 4).
inline void CloseByStrip(QWidget* picker) {
    for (QWidget* child : picker->findChildren<QWidget*>())
        if (QString(child->metaObject()->className()) == "nvr::CDlgTitleBar") return ClickCtrl(child, 4);
    ADD_FAILURE() << "no title strip";
}

// Pairs for rows 1..rows of keys head + i + tail + suffix, each suffix with its value.
inline Pairs RowKeys(int rows, const std::string& head, const std::string& tail, const Pairs& suffixValues) {
    Pairs pairs;
    for (int row = 1; row <= rows; ++row)
        for (const auto& [suffix, value] : suffixValues)
            pairs.push_back({head + std::to_string(row) + tail + suffix, value});
    return pairs;
}

// The values as the page sends them: every "|" of the lists percent-encoded.
inline Pairs OnWire(Pairs pairs) {
    for (auto& [key, value] : pairs)
        for (size_t at = value.find('|'); at != std::string::npos; at = value.find('|', at + 3))
            value.replace(at, 1, "%7c");
    return pairs;
}

// RunCase with the expected pairs written plainly (lists with "|").
class NvrEventPageTest : public NvrNetworkPageTest {
protected:
    void RunCase(PageCase c, int readCode, const QString& row, const char* config = nullptr) {
        if (c.sent) c.sent = OnWire(*c.sent);
        NvrNetworkPageTest::RunCase(c, readCode, row, config);
    }
};

}  // namespace nvrtest
