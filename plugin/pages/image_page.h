#pragma once
// The image pages of the video settings (exposure, white balance, appearance,
// day/night, IR and the VA camera block): drop-down lists and check boxes that
// show one device key each, most of them above or below the live picture.

#include "plugin/framework/live_preview.h"
#include "plugin/pages/keyed_lists.h"

#include <QComboBox>

#include <optional>
#include <span>

namespace setup {

// A check box that shows one device key: ticked for any value but 0, sent as 0 or 1.
struct KeyedCheck {
    const char* key;
    int id;
    QString text;
};

// When a load blanks the picture's slot.
enum class SlotReset {
    kAfterReply,     // once the reply was accepted
    kBeforeRequest,  // first of all, also when the request then fails
};

struct ImagePageSpec {
    QString path;
    std::span<const KeyedList> lists;
    std::span<const KeyedCheck> checks;
    std::span<const char* const> queryKeys;
    std::optional<PreviewStyle> preview;  // none: the page has no picture
    SlotReset slotReset = SlotReset::kAfterReply;
};

// The lists are loaded from the keys' decimal integers (missing or not a
// number: 0); a value no entry carries shows no selection and goes back as
// that integer. Nothing is sent before a load has succeeded.
class CImagePage : public CKeyedListPage {
public:
    int LoadSetup() override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // The picture; null for a page without one.
    const LivePreview* Preview() const { return preview_ ? &*preview_ : nullptr; }

protected:
    CImagePage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, const ImagePageSpec& spec);
    bool OnInitDialog() override;
    // After the lists are filled and before the picture is made.
    virtual void PrepareControls() {}
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;

    QComboBox* Combo(int id) const { return Item<QComboBox>(id); }

private:
    std::span<const KeyedCheck> checks_;
    std::optional<LivePreview> preview_;
    SlotReset slotReset_;
};

// The styles of the pictures: "Ex2" without a menu
// (the HDV1 and appearance pages), and "Ex" with the view menu (the VA pages).
PreviewStyle AspectPreview();
PreviewStyle ViewMenuExPreview();

// Positioned template rows from (x, y) down: a label and its list per KeyedList,
// a check box per KeyedCheck. Returns the y below the last row.
int PlaceListRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedList> lists, int x, int y,
                  int labelWidth = 70);
int PlaceCheckRows(std::vector<ui::ControlSpec>& controls, std::span<const KeyedCheck> checks, int x, int y);

// The numbers first, first + step, ... up to last: the values of entries made by NumberTexts.
std::vector<int> NumberRange(int first, int last, int step = 1);

}  // namespace setup
