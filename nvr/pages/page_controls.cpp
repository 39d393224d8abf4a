/*
 * Builds the standard controls of the pages and moves values between them and the recorder's keys.
 * The Make functions create a child of the page, style it and attach it under its id; the Load,
 * Apply and Show functions find it again by that id, so the control has to be made first. Lists
 * work in rows while keys hold text, and RowOfValue and ApplyListRow translate between the two.
 */
#include "nvr/pages/page_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "nvr/controls/color_button.h"
#include "nvr/controls/combo_box2.h"
#include "nvr/controls/edit2.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "platform/ui/controls.h"

namespace nvr {

namespace {

const QColor kPageButtonTextColor{220, 220, 220};
// The closed field of a drop-down list, in pixels.
constexpr int kPageListFieldHeight = 22;

void DressPageButton(CSubSetup& page, QAbstractButton* button, int id, const QRect& place, int captionId,
                     const QColor& background) {
    button->setGeometry(place);
    button->setText(QString::fromStdWString(page.LangString(captionId)));
    page.AttachControl(button, id);
    CColorButton colours;
    colours.Attach(button);
    colours.SetBkColor(background);
    colours.SetTextColor(kPageButtonTextColor);
    // Comes last, since the fit depends on the caption and the place set above.
    colours.FitToText();
}

}  // namespace

CEdit2* MakePageEdit(ui::Wnd& page, int id, const QRect& place, int limit, unsigned styles) {
    auto* edit = new CEdit2(&page);
    edit->setGeometry(place);
    // A maximum length of 0 would let nothing be typed, so 0 has to skip the call.
    if (limit > 0) edit->setMaxLength(limit);
    if (styles & kEditCentred) edit->setAlignment(Qt::AlignCenter);
    // The filter answers true for a character to refuse, so a minus sign or a decimal point is
    // kept out as well.
    if (styles & kEditNumber) edit->SetFilter([](char32_t code) { return code < U'0' || code > U'9'; });
    if (styles & kEditReadOnly) edit->setReadOnly(true);
    if (styles & kEditPassword) edit->setEchoMode(QLineEdit::Password);
    page.AttachControl(edit, id);
    return edit;
}

CComboBox2* MakePageList(ui::Wnd& page, int id, const QRect& place, const std::vector<std::wstring>& items) {
    auto* list = new CComboBox2(&page);
    list->setGeometry(place.x(), place.y(), place.width(), kPageListFieldHeight);
    // Index -1 asks for the end of the list, so row numbers follow the order of items.
    for (const std::wstring& item : items)
        InsertComboStringA(ToNarrow(item).c_str(), list, -1);
    page.AttachControl(list, id);
    return list;
}

CIPAddressCtrl2* MakePageAddress(ui::Wnd& page, int id, const QRect& place) {
    auto* address = new CIPAddressCtrl2(&page);
    address->setGeometry(place);
    page.AttachControl(address, id);
    return address;
}

QAbstractButton* MakePageCheck(CSubSetup& page, int id, const QRect& place, int captionId,
                               const QColor& background) {
    auto* check = new QCheckBox(&page);
    DressPageButton(page, check, id, place, captionId, background);
    return check;
}

QAbstractButton* MakePageRadio(CSubSetup& page, int id, const QRect& place, int captionId,
                               const QColor& background) {
    auto* radio = new QRadioButton(&page);
    DressPageButton(page, radio, id, place, captionId, background);
    return radio;
}

void PlaceBesideCaption(QWidget& field, const QWidget& caption, int gap) {
    // QRect's right() is the last pixel inside, hence the + 1: a caption at x 50 with width 100
    // ends at 149, and a gap of 10 puts the field at 160.
    const int from = caption.geometry().right() + 1 + gap;
    if (field.x() >= from || field.parentWidget() == nullptr) return;
    const int room = field.parentWidget()->width() - from;
    // The width shrinks to the room left but not below 1, even if the caption fills the parent.
    // With from at 160 in a parent 300 wide, a field of 200 becomes 140.
    field.setGeometry(from, field.y(), std::max(1, std::min(field.width(), room)), field.height());
}

void MakePageRadioPair(CSubSetup& page, int firstId, const QRect& firstPlace, int firstCaptionId,
                       int secondId, const QRect& secondPlace, int secondCaptionId,
                       const QColor& background) {
    // Radio buttons with the same parent exclude each other by default; a group of its own keeps
    // this pair apart from other radio buttons on the page. The page owns the group.
    auto* group = new QButtonGroup(&page);
    for (auto [id, place, caption] : {std::tuple{firstId, firstPlace, firstCaptionId},
                                      std::tuple{secondId, secondPlace, secondCaptionId}}) {
        group->addButton(MakePageRadio(page, id, place, caption, background));
    }
}

bool IsOnValue(const std::string& value) {
    return EqualsNoCase(value, "1");
}

int IntOfValue(const std::string& value) {
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12. A number too
    // large even for long long comes back as that type's limit and is then clamped like the
    // others.
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

void LoadCheck(CSubSetup& page, int id, const char* key) {
    page.CheckDlgButton(id, IsOnValue(page.GetValue(std::string(key))) ? 1 : 0);
}

void ApplyCheck(CSubSetup& page, int id, const char* key, bool (*shownChecked)(const std::string&)) {
    // With the default rule "2" shows as unchecked: leaving the box alone keeps "2", and checking
    // it writes "1".
    const bool checked = page.IsDlgButtonChecked(id) != 0;
    // A box the user left as loaded keeps the recorder's own spelling ("2", "on").
    if (checked == shownChecked(page.GetValue(std::string(key)))) return;
    page.SetValue(std::string(key), std::string(checked ? "1" : "0"));
}

void LoadText(CSubSetup& page, int id, const char* key) {
    SetCtrlTextA(page.GetValue(std::string(key)), page, id);
}

void ApplyText(CSubSetup& page, int id, const char* key) {
    page.SetValue(std::string(key), GetCtrlTextA(page, id));
}

void LoadAddress(CSubSetup& page, int id, const char* key) {
    if (auto* address = page.Item<CIPAddressCtrl2>(id))
        address->ShowRecorderText(page.GetValue(std::string(key)));
}

void ApplyAddress(CSubSetup& page, int id, const char* key) {
    // Without an address control under this id nothing is written and the key keeps its value.
    if (auto* address = page.Item<CIPAddressCtrl2>(id))
        page.SetValue(std::string(key), address->RecorderText());
}

void EnableItems(ui::WndBase& page, std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        page.EnableDlgItem(id, enable);
}

void ShowListRow(CSubSetup& page, int id, int row) {
    // Only the upper bound needs a test: in a list of 3 rows, row 3 turns into -1, and a -1 passed
    // in goes through as no selection.
    if (auto* list = page.Item<QComboBox>(id)) ui::SetCurSel(list, row < list->count() ? row : -1);
}

int RowOfValue(const std::string& value, const std::vector<std::string>& rowValues) {
    for (size_t row = 0; row < rowValues.size(); ++row)
        if (rowValues[row] == value) return static_cast<int>(row);
    return -1;
}

void ApplyListRow(CSubSetup& page, int id, const char* key, const std::function<std::string(int)>& valueOf) {
    const int row = SelectedRow(page, id);
    // valueOf is called with rows from 0 up only, so callers may use the row as an index.
    if (row >= 0) page.SetValue(std::string(key), valueOf(row));
}

int SelectedRow(const CSubSetup& page, int id) {
    const auto* list = page.Item<QComboBox>(id);
    // A missing list counts as no selection, which makes ApplyListRow write nothing.
    return list != nullptr ? ui::GetCurSel(list) : -1;
}

}  // namespace nvr
