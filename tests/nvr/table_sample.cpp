// A window with the table (an editor open on a cell), the report list sorted
// by a column (its sort mark showing) and the weekly schedule with a drag
// area, for a picture taken under an X server. Writes the file named by its
// argument once everything has reached the screen, then stays until ended.

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <string>

#include "nvr/controls/schedule.h"
#include "nvr/controls/table.h"
#include "nvr/controls/text_list.h"
#include "platform/ui/window.h"
#include "tests/ui/sample_window.h"

namespace {

using namespace nvr;

const QColor kPage(83, 83, 83);

class SampleWindow : public ui::Wnd {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kPage); }
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

CTable* AddTable(QWidget* window) {
    auto* table = new CTable;
    table->Create(QRect(20, 20, 420, 150), window, 5, 3, QColor(100, 100, 100), QColor(130, 130, 130),
                  QColor(220, 220, 220), 2);
    const wchar_t* heads[] = {L"Channel", L"Name", L"Mode"};
    for (int c = 0; c < 3; ++c)
        table->SetCell(0, c, heads[c], std::nullopt, 0, {}, {}, {}, kCellCentre);
    for (int r = 1; r < 5; ++r) {
        table->SetCell(r, 0, std::to_wstring(r), std::nullopt, kCellClick, {}, {}, {}, kCellCentre);
        table->SetCell(r, 1, L"Camera " + std::to_wstring(r), std::nullopt, kCellEdit, {}, {}, {}, kCellLeft);
        table->SetCell(r, 2, L"", std::nullopt, kCellList, {}, {}, {}, kCellCentre);
        table->SetComboItems(r, 2, std::vector<std::wstring>{L"Off", L"Motion", L"Continuous"}, r % 3);
    }
    table->SetColumnWidth(0, 80);
    return table;
}

CTextLV* AddList(QWidget* window) {
    auto* list = new CTextLV(window);
    list->setGeometry(460, 20, 320, 150);
    ListInsertColumns(list, {{L"No", 50}, {L"Name", 130}, {L"Address", 120}});
    const wchar_t* names[] = {L"yard", L"Door", L"hall", L"Gate"};
    for (int i = 0; i < 4; ++i)
        ListInsertRow(list, i, {std::to_wstring(i + 1), names[i], L"10.0.0." + std::to_wstring(i + 1)});
    list->SetSortEnabled(true);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const std::string shownFile = argv[1];
    SampleWindow window;
    window.setWindowTitle(QStringLiteral("NVR tables"));
    window.resize(800, 440);
    CTable* table = AddTable(&window);
    CTextLV* list = AddList(&window);
    ScheduleLegend legend;
    legend.entries[0] = {QColor(60, 60, 160), L"None"};
    legend.entries[1] = {QColor(0, 170, 0), L"Continuous"};
    legend.entries[2] = {QColor(200, 170, 0), L"Motion"};
    legend.count = 3;
    CSchedule schedule;
    schedule.CreateSchedule(&legend, QRect(QPoint(20, 190), QPoint(667, 399)), &window);
    for (int i = 0; i < 168; ++i)
        schedule.Content().Cells()[i] = static_cast<std::uint8_t>((i / 24 + i % 24 / 8) % 3);
    window.show();
    guitest::WaitUntilExposed(window);

    QTimer::singleShot(0, [&] {
        // An editor open on a name, the list sorted by its name column, a drag over the plan.
        const CellRect name = table->Cell(2, 1)->rect;
        SendMouse(table, QEvent::MouseButtonPress, QPoint(name.left + 20, name.top + 10), Qt::LeftButton);
        table->Editor()->setText(QStringLiteral("Camera 2 (lobby)"));
        list->header()->sectionClicked(1);
        CGridContent& grid = schedule.Content();
        SendMouse(&grid, QEvent::MouseButtonPress, QPoint(30, 25), Qt::LeftButton);
        SendMouse(&grid, QEvent::MouseMove, QPoint(200, 100), Qt::LeftButton);
        window.repaint();
        guitest::MarkShown(window, shownFile);
    });
    return app.exec();
}
