/*
 * Fits the shared schedule page to the archive plan: the constructor passes template, read code,
 * channels and button place to the base, and Legend supplies the plan's two states.
 */
#include "nvr/pages/rec_archive.h"

#include <QPainter>

namespace nvr {

namespace {

constexpr int kArchiveNoneString = 286;
constexpr int kArchiveOnString = 270;
constexpr int kArchiveCopyButtonY = 356;

}  // namespace

CRecArchive::CRecArchive() : CRecSchedulePage(kTemplateId, kReadCode, kChannels, kArchiveCopyButtonY) {}

ScheduleLegend CRecArchive::Legend() const {
    ScheduleLegend legend;
    legend.entries[0] = {QColor(180, 180, 180), LangString(kArchiveNoneString)};
    legend.entries[1] = {QColor(2, 170, 2), LangString(kArchiveOnString)};
    // Must match the entries filled above.
    legend.count = 2;
    return legend;
}

void CRecArchive::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScheduleGroup(painter);
}

}  // namespace nvr
