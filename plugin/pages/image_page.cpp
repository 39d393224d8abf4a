/*
 * Adds check boxes and an optional live picture to a page of keyed lists. The base page does the
 * request, the lists and the query; the overrides here put the check boxes into the reply and the
 * values sent, and keep the picture in step with load, show and hide. Free functions give the
 * picture styles and the positioned template rows.
 */
#include "plugin/pages/image_page.h"

#include "platform/ui/controls.h"

namespace setup {

// The check boxes are held as a span, not copied, so the array behind spec.checks must outlive the
// page.
CImagePage::CImagePage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, const ImagePageSpec& spec)
    : CKeyedListPage(pageId, std::move(tpl), owner, spec.path, spec.lists, spec.queryKeys),
      checks_(spec.checks),
      slotReset_(spec.slotReset) {
    if (spec.preview) preview_.emplace(*this, *spec.preview);
    // A brightness, a gain, a switch: each picture setting changes apart.
    std::vector<UnitRow> checks;
    // KeepListsApart adds units for lists only, so each check box has to be handed over as a group
    // of its own.
    for (const KeyedCheck& check : spec.checks)
        checks.push_back({{QString::fromLatin1(check.key)}, check.text, {check.id}});
    KeepListsApart(checks);
}

bool CImagePage::OnInitDialog() {
    CKeyedListPage::OnInitDialog();
    PrepareControls();
    if (preview_) preview_->Create();
    return true;
}

// A failed load returns before the kAfterReply reset, which leaves the picture's slot as it was.
int CImagePage::LoadSetup() {
    if (preview_ && slotReset_ == SlotReset::kBeforeRequest) preview_->ResetAtLoad();
    if (!CKeyedListPage::LoadSetup()) return 0;
    if (preview_ && slotReset_ == SlotReset::kAfterReply) preview_->ResetAtLoad();
    return 1;
}

int CImagePage::ShowSetup(const QRect& rect) {
    const int result = CKeyedListPage::ShowSetup(rect);
    return preview_ ? preview_->Show(result) : result;
}

int CImagePage::HideSetup() {
    const int result = CKeyedListPage::HideSetup();
    if (preview_) preview_->Hide();
    return result;
}

void CImagePage::ShowReply(const SetupReply& reply) {
    // A text that is no number shows no row and goes back as it came.
    for (const KeyedList& list : KeyedLists())
        ShowDeviceNumber(Combo(list.id), DeviceText(reply, list.key));
    for (const KeyedCheck& check : checks_)
        ShowCheck(check.id, reply.Text(check.key));
}

// Check box keys are looked up first; other keys fall through to the base page's lists.
QString CImagePage::KeyValue(const char* key) const {
    for (const KeyedCheck& check : checks_)
        if (qstrcmp(check.key, key) == 0) return CheckText(check.id);
    return CKeyedListPage::KeyValue(key);
}

PreviewStyle AspectPreview() {
    PreviewStyle style;
    style.menuSet = 0;
    return style;
}

PreviewStyle ViewMenuExPreview() {
    PreviewStyle style;
    style.connect = PreviewStyle::Connect::kEx;
    return style;
}

// With x 10, y 20 and labelWidth 70 the label stands at (10, 22), 66 wide, its list at (80, 20),
// and the next row starts at 36.
int PlaceListRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedList> lists, int x, int y,
                  int labelWidth) {
    for (const KeyedList& list : lists) {
        controls.push_back({-1, ui::Ctl::Static, list.label, {x, y + 2, labelWidth - 4, 10}});
        controls.push_back({list.id, ui::Ctl::Combo, QString(), {x + labelWidth, y, 100, 90}});
        y += 16;
    }
    return y;
}

int PlaceCheckRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedCheck> checks, int x, int y) {
    for (const KeyedCheck& check : checks) {
        controls.push_back({check.id, ui::Ctl::Check, check.text, {x, y, 220, 10}});
        y += 14;
    }
    return y;
}

// The step must be positive. Last is included only when a step lands on it: 0 to 10 by 4 gives 0,
// 4, 8.
std::vector<int> NumberRange(int first, int last, int step) {
    std::vector<int> numbers;
    for (int n = first; n <= last; n += step)
        numbers.push_back(n);
    return numbers;
}

}  // namespace setup
