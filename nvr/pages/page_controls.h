#pragma once
// The controls of the NVR pages, made by hand at their template places, and
// the few rules every page applies to them:
// - check boxes and radio buttons are CColorButtons in the panel's colours
//   with a language-string caption (empty when the table lacks it), sized to
//   their text;
// - a check box loads as checked for "1" in any case and writes "1" or "0"
//   once the user changed it;
// - a list whose recorder value matches no row shows no selection and writes
//   nothing, so the value goes back as loaded until the user picks a row.

#include <QColor>
#include <QRect>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "nvr/pages/page_look.h"

class QAbstractButton;

namespace ui {
class Wnd;
class WndBase;
}  // namespace ui

namespace nvr {

class CComboBox2;
class CEdit2;
class CIPAddressCtrl2;
class CSubSetup;

enum PageEditStyle : unsigned {
    kEditCentred = 1u << 0,
    kEditNumber = 1u << 1,  // only digits can be typed
    kEditReadOnly = 1u << 2,
    kEditPassword = 1u << 3,
};

// limit 0: the edit's own limit.
CEdit2* MakePageEdit(ui::Wnd& page, int id, const QRect& place, int limit, unsigned styles = 0);
// A drop-down list whose field starts at place's corner with place's width
// (the template's height is that of the open list), filled with items in order.
CComboBox2* MakePageList(ui::Wnd& page, int id, const QRect& place, const std::vector<std::wstring>& items);
CIPAddressCtrl2* MakePageAddress(ui::Wnd& page, int id, const QRect& place);
QAbstractButton* MakePageCheck(CSubSetup& page, int id, const QRect& place, int captionId,
                               const QColor& background = kGroupPanelColor);
// A radio button; those with the same page are one group.
QAbstractButton* MakePageRadio(CSubSetup& page, int id, const QRect& place, int captionId,
                               const QColor& background = kGroupPanelColor);
// Moves field to the right of caption where caption grew to its text (a long
// translation) into the field's place, gap pixels on; its width is kept
// while the parent has room for it.
void PlaceBesideCaption(QWidget& field, const QWidget& caption, int gap = 10);
// Two radio buttons of one group: checking one unchecks the other.
void MakePageRadioPair(CSubSetup& page, int firstId, const QRect& firstPlace, int firstCaptionId,
                       int secondId, const QRect& secondPlace, int secondCaptionId,
                       const QColor& background = kGroupPanelColor);

bool IsOnValue(const std::string& value);
// The leading decimal integer of a recorder value (0 when there is none),
// clamped to int.
int IntOfValue(const std::string& value);
void LoadCheck(CSubSetup& page, int id, const char* key);
// Writes "1" / "0" when the box differs from what the key's value shows as
// (shownChecked), else leaves the value as it is.
void ApplyCheck(CSubSetup& page, int id, const char* key,
                bool (*shownChecked)(const std::string&) = IsOnValue);
// The recorder's text into an edit, and the edit's text into the key.
void LoadText(CSubSetup& page, int id, const char* key);
void ApplyText(CSubSetup& page, int id, const char* key);
// The same for an address control (see CIPAddressCtrl2).
void LoadAddress(CSubSetup& page, int id, const char* key);
void ApplyAddress(CSubSetup& page, int id, const char* key);
void EnableItems(ui::WndBase& page, std::initializer_list<int> ids, bool enable);

// Selects row (-1 or a bad row: none) without a notification.
void ShowListRow(CSubSetup& page, int id, int row);
// The row whose value equals the recorder's value, or -1.
int RowOfValue(const std::string& value, const std::vector<std::string>& rowValues);
// With a row selected, valueOf(row) into key; without one nothing is written.
void ApplyListRow(CSubSetup& page, int id, const char* key, const std::function<std::string(int)>& valueOf);
// The selected row, or -1.
int SelectedRow(const CSubSetup& page, int id);

}  // namespace nvr
