// A window with the setup pages' image buttons and cell list, for a picture
// taken under an X server: a pad of image buttons (one hovered, one disabled),
// a text-mode button, and the tour grid with a marked cell. Writes the file
// named by its argument once everything has reached the screen, then stays
// until it is ended.

#include "plugin/framework/cell_list.h"
#include "plugin/framework/image_button.h"
#include "tests/ui/sample_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

constexpr int kStrip = 9901;

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void AddPad(QWidget* window) {
    const QPoint places[] = {{30, 4}, {4, 30}, {56, 30}, {30, 56}, {4, 4},
                             {4, 56}, {56, 4}, {56, 56}, {30, 30}};
    int index = 0;
    for (QPoint place : places) {
        auto* button = new setup::CXButton(window);
        button->SetBitmap(kStrip, 26, 26, 26, 0xFF00FF, 0);
        button->SetFillBackground(index % 2 == 0);
        button->setGeometry(QRect(place + QPoint(16, 16), QSize(26, 26)));
        if (index == 3) button->setEnabled(false);
        ++index;
    }
    auto* menu = new setup::CXButton(window);
    menu->setText(QStringLiteral("MENU"));
    menu->setGeometry(120, 20, 70, 24);
    auto* labelled = new setup::CXButton(window);
    labelled->SetBitmap(kStrip, 26, 26, 26, 0xFF00FF, 0);
    labelled->setText(QStringLiteral("Z+"));
    labelled->setGeometry(120, 56, 70, 26);
}

setup::CXListCtrl* AddGrid(QWidget* window) {
    auto* grid = new setup::CXListCtrl(window);
    grid->header()->hide();
    grid->SetListFont(90, setup::CXListCtrl::kGridLines);
    for (int c = 0; c < 7; ++c)
        grid->InsertColumn(c, QString(), 85, Qt::AlignCenter);
    const QString steps[] = {QStringLiteral("001"), QStringLiteral("P02"), QStringLiteral("T03"),
                             QStringLiteral("A04"), QStringLiteral("---")};
    for (int r = 0; r < 6; ++r) {
        grid->InsertItem(r, steps[r % 5]);
        for (int c = 1; c < 7; ++c)
            grid->SetItemText(r, c, steps[(r + c) % 5]);
    }
    grid->setGeometry(16, 110, 7 * 85 + 4, 6 * grid->RowHeight() + 6);
    return grid;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Image buttons and cell list"));
    AddPad(&window);
    setup::CXListCtrl* grid = AddGrid(&window);
    window.resize(640, 110 + grid->height() + 20);
    window.show();
    guitest::WaitUntilExposed(window);

    auto* hovered = window.findChildren<setup::CXButton*>().front();
    SendMouse(hovered, QEvent::MouseMove, {13, 13}, Qt::NoButton);
    const QRect cell = grid->visualRect(grid->model()->index(2, 3));
    SendMouse(grid->viewport(), QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    SendMouse(grid->viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::LeftButton);
    guitest::MarkShown(window, argv[1]);
    return app.exec();
}
