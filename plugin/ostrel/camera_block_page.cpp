#include "plugin/ostrel/camera_block_page.h"

#include "plugin/framework/main_dialog.h"

namespace ostrel {

std::vector<ui::ControlSpec> CameraBlockControls(const QString& title) {
    return {
        {-1, ui::Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 413, 192}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 174}},
        {kIdCameraBlockGroup,
         ui::Ctl::Group,
         title,
         {4, kCameraBlockSettingsTop, 413, kCameraBlockHeight - kCameraBlockSettingsTop - 4}},
    };
}

void AddCameraListRow(std::vector<ui::ControlSpec>& c, int id, const QString& label, int x, int y,
                      int width) {
    c.push_back({-1, ui::Ctl::Static, LabelText(label), {x, y + 2, 90, 8}});
    c.push_back({id, ui::Ctl::Combo, QString(), {x + 95, y, width, 120}});
}

bool Is18xModule(const setup::CMainDialog* owner) {
    return owner->CheckModelType(QStringLiteral("M1"), QStringLiteral("C_D"));
}

QStringList DssLimitEntries(const QString& text) {
    QStringList entries;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString piece = line.trimmed();
        const qsizetype bar = piece.indexOf(u'|');
        entries << (bar < 0 ? QString() : piece.left(bar));
    }
    return entries;
}

}  // namespace ostrel
