/*
 * Supplies a placeholder page: the shared base gets a template without caption or controls, and
 * painting draws just the common background.
 */
#include "nvr/pages/empty_page.h"

#include <QPainter>

#include "nvr/pages/page_look.h"

namespace nvr {

CEmptyPage::CEmptyPage()
    : CSubSetup(ui::DialogTemplate{kTemplateId, QString(), kPageUnitsWide, kPageUnitsHigh, {}, 0}) {}

void CEmptyPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
}

}  // namespace nvr
