/*
 * Runs a settings page from a table of keys: the constructor turns the table into units that
 * change together, OnInitDialog fills the lists and creates the picture, LoadSetup puts one reply
 * into the controls, and MakeSetupQuery reads them back through KeyValue. Derived pages step in
 * through ShowReply, BeforeQuery, KeyValue and ListName. loaded_ ties loading to showing: a
 * successful load sets it and HideSetup clears it. The picture follows the same show and hide
 * calls, and the optional keep-alive gets messages and timers before the base class does.
 */
#include "plugin/ostrel/image_page.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/ostrel/ostrel_main_dialog.h"

#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>

namespace ostrel {

setup::PreviewStyle ImagePreviewStyle(ImageGeneration generation, int menuSet, int connectOption) {
    setup::PreviewStyle style;
    style.menuSet = menuSet;
    style.option = connectOption;
    // True for kFirst and kCameraBlock. The flag only allows the reset; LoadSetup chooses its
    // moment, after the controls are filled for kFirst and before the request for kCameraBlock.
    style.resetAtLoad = generation != ImageGeneration::kSecond;
    style.channel = 1;
    style.stream = 0;
    return style;
}

// preview_ is built from spec_, so spec_ must stay declared before it in the class. The parameters
// tpl and spec are moved from by the time the body runs, which is why it reads Template() and
// spec_.
COstrelImagePage::COstrelImagePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner, Spec spec)
    : setup::CSetupInterface(pageId, std::move(tpl), owner),
      spec_(std::move(spec)),
      preview_(*this, ImagePreviewStyle(spec_.generation, spec_.menuSet, spec_.connectOption)) {
    // A brightness, a gain, a switch: each picture setting changes apart, named as the page shows it;
    // a mode and what it governs go together (the page's groups), in the place of their first key.
    std::vector<UnitRow> units;
    std::vector<const ImageGroup*> placed;
    // With keys a, b, c and a group of a and c, the units are {a, c} and {b}: a brings in the
    // whole group, b stands alone, and c is skipped because its group is already in placed.
    for (const ImageKey& key : spec_.keys) {
        const QString name = QString::fromLatin1(key.key);
        const auto group = std::find_if(spec_.groups.begin(), spec_.groups.end(),
                                        [&](const ImageGroup& g) { return g.keys.contains(name); });
        if (group == spec_.groups.end()) {
            units.push_back({{name}, ShownName(key), {key.id}});
            continue;
        }
        if (std::find(placed.begin(), placed.end(), &*group) != placed.end()) continue;
        placed.push_back(&*group);
        UnitRow row{{}, group->label, {}};
        // Walking the page's keys instead of the group's own list keeps the members in query
        // order.
        for (const ImageKey& member : spec_.keys)
            if (group->keys.contains(QString::fromLatin1(member.key))) {
                row.keys.push_back(QString::fromLatin1(member.key));
                // A member without a positive control id still belongs to the unit and is still
                // sent; it just has no control to name.
                if (member.id > 0) row.controls.push_back(member.id);
            }
        units.push_back(std::move(row));
    }
    KeepGroups(units);
    if (!spec_.keepAlive) return;
    keepAlive_ = std::make_unique<PreviewKeepAlive>(
        *this, PreviewKeepAlive::Actions{
                   [this] { return ConnectPreview(); },
                   [this](const QString& text, int seconds) { Owner()->ShowPopupMessage(text, seconds); },
                   [this] { Owner()->HidePopupMessage(); }});
}

// Depends on the template's order: label holds the last usable static seen before the control. A
// control missing from the template falls through to the raw key.
QString COstrelImagePage::ShownName(const ImageKey& key) const {
    if (const setup::KeyedList* list = ListOf(key.id)) return list->label;
    // A box's own caption, else the label before the control.
    QString label;
    for (const ui::ControlSpec& control : Template().controls) {
        if (control.id == key.id)
            return control.kind == ui::Ctl::Check && !control.text.isEmpty() ? control.text
                   : label.isEmpty()                                         ? QString::fromLatin1(key.key)
                                                                             : label;
        // A range hint ("[0 ...255]") names nothing.
        if (control.kind == ui::Ctl::Static && !control.text.isEmpty() && !control.text.startsWith(u'['))
            label = control.text;
    }
    return QString::fromLatin1(key.key);
}

bool COstrelImagePage::OnInitDialog() {
    setup::CSetupInterface::OnInitDialog();
    for (const setup::KeyedList& list : spec_.lists) {
        QComboBox* combo = Combo(list.id);
        setup::FillNumberedEntries(combo, list.entries, list.values);
        ui::SetCurSel(combo, list.startPosition);
    }
    // Size and rectangles are taken together as the base for ApplyAnchors. Until then initialSize_
    // is invalid, so resize events that come earlier move nothing.
    initialSize_ = size();
    for (const ResizeAnchor& anchor : spec_.anchors)
        if (const QWidget* control = GetDlgItem(anchor.id))
            anchored_.emplace_back(anchor.id, control->geometry());
    preview_.Create();
    return true;
}

void COstrelImagePage::resizeEvent(QResizeEvent* event) {
    setup::CSetupInterface::resizeEvent(event);
    ApplyAnchors();
}

void COstrelImagePage::ApplyAnchors() {
    if (!initialSize_.isValid()) return;
    // Growth is measured from the initial size, not the last one, so repeated resizes do not add
    // up and shrinking back restores the layout. A control spanning 10 to 109 with left 0 and
    // right 1 spans 10 to 209 once the page is 100 wider.
    const int dx = width() - initialSize_.width();
    const int dy = height() - initialSize_.height();
    for (const ResizeAnchor& anchor : spec_.anchors) {
        QWidget* control = GetDlgItem(anchor.id);
        const auto at = std::find_if(anchored_.begin(), anchored_.end(),
                                     [&](const auto& placed) { return placed.first == anchor.id; });
        if (!control || at == anchored_.end()) continue;
        const QRect r = at->second;
        const QRect moved(QPoint(r.left() + anchor.left * dx, r.top() + anchor.top * dy),
                          QPoint(r.right() + anchor.right * dx, r.bottom() + anchor.bottom * dy));
        control->setGeometry(moved);
    }
}

int COstrelImagePage::LoadSetup() {
    if (spec_.loadOncePerShowing && loaded_) return 1;
    // A camera block's picture waits for its next key frame, whatever the load gives.
    if (spec_.generation == ImageGeneration::kCameraBlock) preview_.ResetAtLoad();
    SetCgiPath(spec_.path);
    setup::SetupReply reply;
    // A failed read leaves the controls and loaded_ as they were, so a page that loads once per
    // showing tries again at the next call.
    if (!LoadReply(reply)) return 0;
    for (const ImageKey& key : spec_.keys) {
        switch (key.kind) {
            case ImageKey::Kind::kList:
                SelectValue(key.id, setup::DeviceText(reply, key.key));
                break;
            case ImageKey::Kind::kCheck:
                CheckDlgButton(key.id, reply.Int(key.key) != 0 ? 1 : 0);
                break;
            case ImageKey::Kind::kText:
            case ImageKey::Kind::kNumber:
                SetDlgItemText(key.id, reply.Text(key.key));
                break;
            case ImageKey::Kind::kOwnList:
            case ImageKey::Kind::kOwnValue:
                break;
        }
    }
    // Runs after the loop so that a page's rules find the other controls already filled; kOwnList
    // and kOwnValue keys are filled here or not at all.
    ShowReply(reply);
    if (spec_.generation == ImageGeneration::kFirst) preview_.ResetAtLoad();
    loaded_ = true;
    return 1;
}

int COstrelImagePage::ShowSetup(const QRect& rect) {
    const int placed = setup::CSetupInterface::ShowSetup(rect);
    if (keepAlive_) keepAlive_->SetShown(placed != 0);
    return preview_.Show(placed);
}

int COstrelImagePage::HideSetup() {
    const int result = setup::CSetupInterface::HideSetup();
    // The next showing reads the device again.
    loaded_ = false;
    // Switched off before the picture is closed, so that it has no reason to reopen it.
    if (keepAlive_) keepAlive_->SetShown(false);
    preview_.Hide();
    return result;
}

std::intptr_t COstrelImagePage::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // A page that overrides OnMessage or OnTimer must pass on what it does not handle, or the
    // keep-alive misses its events.
    if (keepAlive_ && keepAlive_->OnMessage(msg, lParam)) return 0;
    return setup::CSetupInterface::OnMessage(msg, wParam, lParam);
}

void COstrelImagePage::OnTimer(int id) {
    if (keepAlive_ && keepAlive_->OnTimer(id)) return;
    setup::CSetupInterface::OnTimer(id);
}

const setup::KeyedList* COstrelImagePage::ListOf(int id) const {
    for (const setup::KeyedList& list : spec_.lists)
        if (list.id == id) return &list;
    return nullptr;
}

QString COstrelImagePage::KeyValue(const ImageKey& key) const {
    switch (key.kind) {
        case ImageKey::Kind::kList:
        case ImageKey::Kind::kOwnList:
            return setup::DeviceNumberValue(Combo(key.id));
        case ImageKey::Kind::kCheck:
            return CheckText(key.id);
        case ImageKey::Kind::kText:
            return GetDlgItemText(key.id);
        case ImageKey::Kind::kNumber: {
            // Untouched, the device's text goes back as it came ("12.5", "300").
            const auto* edit = Item<QLineEdit>(key.id);
            if (edit && ui::ShowsProgramText(edit)) return edit->text();
            // Once edited, only the leading integer goes out: "12.7" is sent as "12", and text
            // without a number as "0".
            return QString::number(setup::TextToInt(GetDlgItemText(key.id)));
        }
        case ImageKey::Kind::kOwnValue:
            // A page with kOwnValue keys has to override KeyValue, otherwise they are sent empty.
            return QString();
    }
    return QString();
}

QString COstrelImagePage::ListName(const ImageKey& key) const {
    const setup::KeyedList* list = ListOf(key.id);
    return list ? list->label : QString::fromLatin1(key.key);
}

bool COstrelImagePage::MakeSetupQuery(QString& query) {
    for (const ImageKey& key : spec_.keys) {
        // Only lists can refuse the save here. One with no value passes if the last load read its
        // key, and is refused if the reply lacked it.
        const bool list = key.kind == ImageKey::Kind::kList || key.kind == ImageKey::Kind::kOwnList;
        // A key the load read goes back as the device had it (empty) or not at all.
        if (!list || !KeyValue(key).isEmpty() || ReadKeys().contains(QString::fromLatin1(key.key))) continue;
        MessageBox(QStringLiteral("Warning"), QStringLiteral("Select a value for %1.").arg(ListName(key)),
                   QString(), ui::kMbOk | ui::kMbIconWarning);
        return false;
    }
    if (!BeforeQuery()) return false;
    setup::QueryPairs pairs;
    // Values are read after BeforeQuery, so whatever that hook changes in the controls is part of
    // the query. A refusal above leaves query untouched.
    for (const ImageKey& key : spec_.keys)
        pairs.emplace_back(QString::fromLatin1(key.key), KeyValue(key));
    query = setup::SetQuery(pairs);
    if (spec_.trailingAmpersand) query += u'&';
    return true;
}

std::optional<int> COstrelImagePage::SelectedValue(int id) const {
    QComboBox* combo = Combo(id);
    const int row = ui::GetCurSel(combo);
    // No selection stays distinct from an entry whose value is 0.
    if (row < 0) return std::nullopt;
    return static_cast<int>(ui::GetItemData(combo, row));
}

void COstrelImagePage::SelectValue(int id, int value) {
    SelectValue(id, QString::number(value));
}

void COstrelImagePage::SelectValue(int id, const QString& deviceValue) {
    setup::ShowDeviceNumber(Combo(id), deviceValue);
}

void COstrelImagePage::ShowPtzControl(int show, int actionCommand) {
    if (auto* window = dynamic_cast<COstrelMainDialog*>(Owner())) window->ShowPTZControl(show, actionCommand);
}

void COstrelImagePage::EnableAll(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableDlgItem(id, on);
}

QString LabelText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void AddListRow(std::vector<ui::ControlSpec>& c, const setup::KeyedList& list, int x, int y, int width) {
    c.push_back({-1, ui::Ctl::Static, LabelText(list.label), {x, y + 2, 80, 8}});
    c.push_back({list.id, ui::Ctl::Combo, QString(), {x + 85, y, width, 120}});
}

void AddEditRow(std::vector<ui::ControlSpec>& c, ui::ControlSpec edit, const QString& label,
                const QString& hint, int x, int y) {
    // The order label, edit, hint matters to ShownName, which takes the static before the control.
    // A hint that does not start with "[" would pass for the label of a following control that has
    // none. With x at 10 the label spans 10 to 90, the edit 95 to 135, and the hint starts at 140.
    c.push_back({-1, ui::Ctl::Static, label, {x, y + 2, 80, 8}});
    edit.rect = {x + 85, y, 40, 12};
    c.push_back(std::move(edit));
    c.push_back({-1, ui::Ctl::Static, hint, {x + 130, y + 2, 50, 8}});
}

// From 8 to 10 with 9 marked and a width of 2, the texts are " 8", " 9 [Default]" and "10". A
// first above last gives an empty list, and a marked number outside the range marks nothing.
QStringList DefaultMarkedNumbers(int first, int last, int marked, int fieldWidth) {
    QStringList texts;
    for (int n = first; n <= last; ++n) {
        QString text = QStringLiteral("%1").arg(n, fieldWidth);
        if (n == marked) text += QStringLiteral(" [Default]");
        texts << text;
    }
    return texts;
}

}  // namespace ostrel
