/*
 * Fills a one-combo dialog whose item positions stand for the Kind values, so the main list order
 * must stay the same in OnInitDialog and Relabel. The handlers look the combo up by its id at each
 * use and cope with its absence.
 */
#include "app/shell/views/search_filter_bar.h"

#include "app/language/lang_ini.h"
#include "platform/ui/controls.h"

#include <QComboBox>

namespace corvexa {

namespace {

ui::DialogTemplate SearchFilterTemplate() {
    return {CToolSearchFilterWnd::kTemplateId,
            QString(),
            96,
            19,
            {{CToolSearchFilterWnd::kIdKind, ui::Ctl::Combo, QString(), {3, 3, 90, 13}}},
            ui::kChildDialog};
}

}  // namespace

CToolSearchFilterWnd::CToolSearchFilterWnd(QWidget* parent) : ToolBarDialog(SearchFilterTemplate(), parent) {}

QComboBox* CToolSearchFilterWnd::List() const {
    return Item<QComboBox>(kIdKind);
}

bool CToolSearchFilterWnd::OnInitDialog() {
    QComboBox* list = List();
    if (!list) return true;
    list->setEnabled(true);
    for (const char* text : {"All Device", "IP Device Only", "Onvif Device Only"})
        ui::AddString(list, QString::fromLatin1(text));
    return true;
}

bool CToolSearchFilterWnd::SelectDefault() {
    QComboBox* list = List();
    // kIpDeviceOnly is index 1, so it can only be selected once two items exist.
    if (!list || list->count() < 2) return false;
    ui::SetCurSel(list, kIpDeviceOnly);
    return true;
}

int CToolSearchFilterWnd::GetCurSel() const {
    const QComboBox* list = List();
    return list ? ui::GetCurSel(list) : -1;
}

void CToolSearchFilterWnd::Relabel(const CLangIni& lang) {
    QComboBox* list = List();
    if (!list) return;
    // Clearing the list loses the selection, so its index is taken first and put back afterwards.
    // An index survives the change of language, while a text would not.
    const int selected = ui::GetCurSel(list);
    list->clear();
    for (const char16_t* key : {u"AllDevice", u"IPDeviceOnly", u"OnvifDeviceOnly"})
        ui::AddString(list, QString::fromStdU16String(lang.GetValue(u"ToolBar", key)));
    ui::SetCurSel(list, selected);
}

}  // namespace corvexa
