/*
 * Shows the imaging settings of a media profile's video source and writes the user's changes back.
 * ShowProfile reads settings and options, keeps both and fills the controls group by group; a
 * group lacking something it needs is emptied and greyed, and shown_ remembers the outcome.
 * SaveSetup takes the shown controls into a copy of the kept settings, reads the device again, and
 * either reports a conflict or sends the merged result. Units gives that merge its members. The
 * constant tables tie control ids, members, ranges and names together by position.
 */
#include "plugin/dravent/imaging_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "plugin/dravent/float_edit.h"
#include "plugin/dravent/fresh_merge.h"

#include <QComboBox>
#include <QLineEdit>

#include <span>
#include <vector>

namespace dravent {

namespace {

using ImagePage = OnvifImageSetup;
using ImagingField = OnvifImageSetup::Field;

// This table and the three after it are indexed by the enumeration's value: for the cut filter 0
// reads On, 1 Off and 2 Auto. ShowImagingChoice fills the lists from them and ChoiceShown names
// values in conflict lines, so an entry moved here would show one mode under another's name.
constexpr const char* kAutoManualTexts[] = {"Auto", "Manual"};
constexpr const char* kIrCutFilterTexts[] = {"On", "Off", "Auto"};
constexpr const char* kOffOnTexts[] = {"Off", "On"};
constexpr const char* kPriorityTexts[] = {"Low Noise", "Framerate"};
// MinExposureTime ... Iris, as the elements of the exposure name them.
constexpr const char* kExposureElements[] = {"Exposure.MinExposureTime",
                                             "Exposure.MaxExposureTime",
                                             "Exposure.MinGain",
                                             "Exposure.MaxGain",
                                             "Exposure.MinIris",
                                             "Exposure.MaxIris",
                                             "Exposure.ExposureTime",
                                             "Exposure.Gain",
                                             "Exposure.Iris"};
// MinExposureTime ... Iris, as the page names them.
constexpr const char* kExposureNames[] = {"Min Exp. Time", "Max Exp. Time", "Min Gain",
                                          "Max Gain",      "Min Iris",      "Max Iris",
                                          "Exposure Time", "Gain",          "Iris"};

// Builds the template row by row in two columns.
class ImagingLayout {
public:
    std::vector<ui::ControlSpec> controls;

    // Starts at the top of a new column. Each row method then moves y_ down by its own height, so
    // ImagingTemplate must make its calls in the order the rows appear.
    void Column(int x) {
        x_ = x;
        y_ = 4;
    }
    void Caption(const char* text) {
        controls.push_back({-1, ui::Ctl::Static, QString::fromLatin1(text), {x_, y_ + 2, 200, 8}});
        y_ += 12;
    }
    // A row of its own for a control placed by hand (no caption over it).
    void Row() { y_ += 12; }
    // In the first column, at x 4, the label starts at 10, the edit at 74 and the range text at
    // 128; that text ends at 204, just before the second column at 208.
    void Number(const char* text, ImagingField field) {
        Label(text);
        controls.push_back(FloatEditSpec(field.edit, {x_ + 70, y_, 50, 12}));
        controls.push_back({field.label, ui::Ctl::Static, {}, {x_ + 124, y_ + 2, 76, 8}});
        y_ += 14;
    }
    void Choice(const char* text, int id) {
        Label(text);
        controls.push_back({id, ui::Ctl::Combo, {}, {x_ + 70, y_, 80, 100}});
        y_ += 14;
    }
    // The edits are 30 wide and 32 apart: in the column at 208 they start at 278, 310, 342 and 374
    // and end at 404, inside the template's width of 410.
    void Window(const std::array<int, 4>& ids) {
        Label("Window");
        for (int i = 0; i < 4; ++i)
            controls.push_back(FloatEditSpec(ids[i], {x_ + 70 + 32 * i, y_, 30, 12}));
        y_ += 14;
    }

private:
    // Labels and captions share the id -1, as the page does not address them again; a text that
    // changes later, like a field's range, needs an id of its own.
    void Label(const char* text) {
        controls.push_back({-1, ui::Ctl::Static, QString::fromLatin1(text), {x_ + 6, y_ + 2, 62, 8}});
    }
    int x_ = 0;
    int y_ = 0;
};

ui::DialogTemplate ImagingTemplate() {
    ImagingLayout l;
    l.Column(4);
    l.Caption("Media Profile");
    // The caption moved the position from 4 to 16, which is the y given here by hand. Row then
    // steps over the list, so Brightness starts at 28.
    l.controls.push_back({ImagePage::kIdProfile, ui::Ctl::Combo, {}, {74, 16, 126, 100}});
    l.Row();
    l.Number("Brightness", ImagePage::kBrightness);
    l.Number("Color Saturation", ImagePage::kColorSaturation);
    l.Number("Constrast", ImagePage::kContrast);
    l.Number("Sharpness", ImagePage::kSharpness);
    l.Caption("White Balance");
    l.Choice("Mode", ImagePage::kIdWhiteBalanceMode);
    l.Number("Cb Gain", ImagePage::kCbGain);
    l.Number("Cr Gain", ImagePage::kCrGain);
    l.Caption("Ir Cut Filter");
    l.Choice("Mode", ImagePage::kIdIrCutFilter);
    l.Caption("Wide Dynamic Range");
    l.Choice("Mode", ImagePage::kIdWdrMode);
    l.Number("Level", ImagePage::kWdrLevel);
    l.Column(208);
    l.Caption("Focus");
    l.Choice("Mode", ImagePage::kIdFocusMode);
    l.Number("Speed", ImagePage::kFocusSpeed);
    l.Number("Near Limit", ImagePage::kNearLimit);
    l.Number("Far Limit", ImagePage::kFarLimit);
    l.Caption("Exposure");
    l.Choice("Mode", ImagePage::kIdExposureMode);
    l.Choice("Priority", ImagePage::kIdExposurePriority);
    l.Window(ImagePage::kIdWindow);
    // The names are paired with the fields by index. A value added to kExposureValues also needs
    // its place in kExposureNames, kExposureElements, kExposureMembers and kExposureRanges.
    for (size_t i = 0; i < ImagePage::kExposureValues.size(); ++i)
        l.Number(kExposureNames[i], ImagePage::kExposureValues[i]);
    return ui::DialogTemplate{ImagePage::kTemplateId, QString(), 410, 330, std::move(l.controls)};
}

// The label goes with its edit, so that greying a field also empties the range text and no old
// range stays beside an empty edit.
std::vector<int> FieldIds(std::initializer_list<ImagingField> fields) {
    std::vector<int> ids;
    for (const ImagingField& f : fields)
        ids.insert(ids.end(), {f.edit, f.label});
    return ids;
}

// The controls of each group, by Group.
std::vector<int> GroupIds(ImagePage::Group group) {
    switch (group) {
        case ImagePage::kGroupBrightness:
            return FieldIds({ImagePage::kBrightness});
        case ImagePage::kGroupColorSaturation:
            return FieldIds({ImagePage::kColorSaturation});
        case ImagePage::kGroupContrast:
            return FieldIds({ImagePage::kContrast});
        case ImagePage::kGroupSharpness:
            return FieldIds({ImagePage::kSharpness});
        case ImagePage::kGroupWhiteBalance: {
            std::vector<int> ids = FieldIds({ImagePage::kCbGain, ImagePage::kCrGain});
            ids.push_back(ImagePage::kIdWhiteBalanceMode);
            return ids;
        }
        case ImagePage::kGroupFocus: {
            std::vector<int> ids =
                FieldIds({ImagePage::kFocusSpeed, ImagePage::kNearLimit, ImagePage::kFarLimit});
            ids.push_back(ImagePage::kIdFocusMode);
            return ids;
        }
        case ImagePage::kGroupIrCutFilter:
            return {ImagePage::kIdIrCutFilter};
        case ImagePage::kGroupWideDynamicRange:
            return {ImagePage::kIdWdrMode, ImagePage::kWdrLevel.edit, ImagePage::kWdrLevel.label};
        // The exposure group lands here. A new enumerator without a case of its own would land
        // here too, and greying it would empty the exposure controls.
        default: {
            std::vector<int> ids = {ImagePage::kIdExposureMode, ImagePage::kIdExposurePriority};
            ids.insert(ids.end(), ImagePage::kIdWindow.begin(), ImagePage::kIdWindow.end());
            for (const ImagingField& f : ImagePage::kExposureValues)
                ids.insert(ids.end(), {f.edit, f.label});
            return ids;
        }
    }
}

// One row per offered value that has a text, in the options' order; the
// current value's row chosen, none when it is not offered.
template <class Value>
void ShowImagingChoice(QComboBox* list, const std::vector<Value>& offered, std::span<const char* const> texts,
                       int current) {
    // Row numbers and values can differ, so each row carries its value as item data. A cut filter
    // offering 0 and 2 gets the rows On and Auto; with 2 as the current value row 1 is chosen, and
    // TakeImagingChoice reads 2 back from it.
    list->clear();
    int selected = -1;
    for (Value value : offered) {
        // A value beyond the table gets no row. If it is the current one, the list stays without a
        // choice and a save keeps it, instead of replacing it with a mode the user never picked.
        if (value < 0 || static_cast<size_t>(value) >= texts.size()) continue;
        const int row = ui::AddString(list, QString::fromLatin1(texts[value]), value);
        if (value == current) selected = row;
    }
    ui::SetCurSel(list, selected);
}

// The chosen row's value into member; without a row it stays as loaded.
template <class Value>
void TakeImagingChoice(const QComboBox* list, Value& member) {
    if (list->currentIndex() >= 0) member = static_cast<Value>(ui::GetItemData(list, list->currentIndex()));
}

// MinExposureTime ... Iris, in the order of kExposureValues.
constexpr std::optional<float> tt__Exposure20::*kExposureMembers[] = {&tt__Exposure20::MinExposureTime,
                                                                      &tt__Exposure20::MaxExposureTime,
                                                                      &tt__Exposure20::MinGain,
                                                                      &tt__Exposure20::MaxGain,
                                                                      &tt__Exposure20::MinIris,
                                                                      &tt__Exposure20::MaxIris,
                                                                      &tt__Exposure20::ExposureTime,
                                                                      &tt__Exposure20::Gain,
                                                                      &tt__Exposure20::Iris};
// Keep this in the order of kExposureMembers: ShowExposure pairs the two by index. The entries
// share one type, so a swap would still compile and put one value's range on another's edit.
constexpr std::optional<tt__FloatRange> tt__ExposureOptions20::*kExposureRanges[] = {
    &tt__ExposureOptions20::MinExposureTime,
    &tt__ExposureOptions20::MaxExposureTime,
    &tt__ExposureOptions20::MinGain,
    &tt__ExposureOptions20::MaxGain,
    &tt__ExposureOptions20::MinIris,
    &tt__ExposureOptions20::MaxIris,
    &tt__ExposureOptions20::ExposureTime,
    &tt__ExposureOptions20::Gain,
    &tt__ExposureOptions20::Iris};

// The four single values: their settings member and options range, by Group.
struct SingleValue {
    ImagingField field;
    std::optional<float> tt__ImagingSettings20::*setting;
    std::optional<tt__FloatRange> tt__ImagingOptions20::*range;
};
// A Group enumerator is used directly as the index, so the entries must stand in the order of the
// enumerators, with kGroupBrightness as 0. ShowProfile and SaveSetup both run over them up to
// kGroupSharpness.
constexpr SingleValue kSingleValues[] = {
    {ImagePage::kBrightness, &tt__ImagingSettings20::Brightness, &tt__ImagingOptions20::Brightness},
    {ImagePage::kColorSaturation, &tt__ImagingSettings20::ColorSaturation,
     &tt__ImagingOptions20::ColorSaturation},
    {ImagePage::kContrast, &tt__ImagingSettings20::Contrast, &tt__ImagingOptions20::Contrast},
    {ImagePage::kSharpness, &tt__ImagingSettings20::Sharpness, &tt__ImagingOptions20::Sharpness},
};

}  // namespace

namespace {

QString FloatShown(const std::optional<float>& value) {
    return value ? QString::number(*value, 'g', 9) : QString();
}

// A choice as the page names it, or the device's own text for one outside its list.
template <size_t N>
QString ChoiceShown(int value, const char* const (&texts)[N], const std::string& own) {
    // With two texts, value 1 reads from the table and value 2 gives the device's own text. Two
    // modes outside the list thus still compare as different when their texts differ.
    return value >= 0 && static_cast<size_t>(value) < N ? QString::fromLatin1(texts[value]) : FromAnsi(own);
}

using Imaging = tt__ImagingSettings20;

// A member of an optional part: its text, empty without the part.
template <class Part>
std::function<QString(const Imaging&)> InPart(std::optional<Part> Imaging::*part,
                                              std::function<QString(const Part&)> shown) {
    // A missing part reads like a part with missing values, so a part the device dropped since the
    // load counts as a change of each member that had a text. Both part and shown are captured by
    // copy, because the returned function outlives this call.
    return [part, shown](const Imaging& s) { return s.*part ? shown(*(s.*part)) : QString(); };
}

UnitMember<Imaging> Member(const char* unit, const char* setting, const char* element,
                           std::function<QString(const Imaging&)> shown) {
    return ShownMember<Imaging>(QString::fromLatin1(unit), QString::fromLatin1(setting), std::move(shown),
                                {QString::fromLatin1(element)});
}

}  // namespace

// The first argument of each entry decides what is judged together. If the user changed the focus
// mode and another client changed the near limit, the Focus unit is in conflict; if that client
// changed Brightness instead, both changes go through, since Brightness is a unit of its own.
const std::vector<UnitMember<Imaging>>& OnvifImageSetup::Units() {
    using W = tt__WhiteBalance20;
    using F = tt__FocusConfiguration20;
    using D = tt__WideDynamicRange20;
    using E = tt__Exposure20;
    // Built on the first call and shared by later ones. The entries work on the settings passed to
    // them and hold nothing of a page, so one list can serve several pages.
    static const std::vector<UnitMember<Imaging>> members = [] {
        std::vector<UnitMember<Imaging>> m = {
            Member("Brightness", "Brightness", "Brightness",
                   [](const Imaging& s) { return FloatShown(s.Brightness); }),
            Member("Color Saturation", "Color Saturation", "ColorSaturation",
                   [](const Imaging& s) { return FloatShown(s.ColorSaturation); }),
            Member("Contrast", "Contrast", "Contrast",
                   [](const Imaging& s) { return FloatShown(s.Contrast); }),
            Member("Sharpness", "Sharpness", "Sharpness",
                   [](const Imaging& s) { return FloatShown(s.Sharpness); }),
            Member("Ir Cut Filter", "Ir Cut Filter", "IrCutFilter",
                   [](const Imaging& s) {
                       return s.IrCutFilter
                                  ? ChoiceShown(*s.IrCutFilter, kIrCutFilterTexts, s.IrCutFilterText)
                                  : QString();
                   }),
            Member("White Balance", "White Balance Mode", "WhiteBalance.Mode",
                   InPart<W>(&Imaging::WhiteBalance,
                             [](const W& w) { return ChoiceShown(w.Mode, kAutoManualTexts, w.ModeText); })),
            Member("White Balance", "Cb Gain", "WhiteBalance.CbGain",
                   InPart<W>(&Imaging::WhiteBalance, [](const W& w) { return FloatShown(w.CbGain); })),
            Member("White Balance", "Cr Gain", "WhiteBalance.CrGain",
                   InPart<W>(&Imaging::WhiteBalance, [](const W& w) { return FloatShown(w.CrGain); })),
            Member("Wide Dynamic Range", "Wide Dynamic Range Mode", "WideDynamicRange.Mode",
                   InPart<D>(&Imaging::WideDynamicRange,
                             [](const D& d) { return ChoiceShown(d.Mode, kOffOnTexts, d.ModeText); })),
            Member("Wide Dynamic Range", "Wide Dynamic Range Level", "WideDynamicRange.Level",
                   InPart<D>(&Imaging::WideDynamicRange, [](const D& d) { return FloatShown(d.Level); })),
            Member("Focus", "Focus Mode", "Focus.AutoFocusMode",
                   InPart<F>(&Imaging::Focus,
                             [](const F& f) {
                                 return ChoiceShown(f.AutoFocusMode, kAutoManualTexts, f.AutoFocusModeText);
                             })),
            Member("Focus", "Focus Speed", "Focus.DefaultSpeed",
                   InPart<F>(&Imaging::Focus, [](const F& f) { return FloatShown(f.DefaultSpeed); })),
            Member("Focus", "Near Limit", "Focus.NearLimit",
                   InPart<F>(&Imaging::Focus, [](const F& f) { return FloatShown(f.NearLimit); })),
            Member("Focus", "Far Limit", "Focus.FarLimit",
                   InPart<F>(&Imaging::Focus, [](const F& f) { return FloatShown(f.FarLimit); })),
            Member("Exposure", "Exposure Mode", "Exposure.Mode",
                   InPart<E>(&Imaging::Exposure,
                             [](const E& e) { return ChoiceShown(e.Mode, kAutoManualTexts, e.ModeText); })),
            Member("Exposure", "Priority", "Exposure.Priority",
                   InPart<E>(&Imaging::Exposure,
                             [](const E& e) {
                                 return e.Priority ? ChoiceShown(*e.Priority, kPriorityTexts, e.PriorityText)
                                                   : QString();
                             })),
            Member("Exposure", "Window", "Exposure.Window",
                   InPart<E>(&Imaging::Exposure,
                             [](const E& e) {
                                 // The page has one setting for the window, so its edges form one
                                 // text and a conflict line shows the whole window. An edge the
                                 // device left out leaves its place in the text empty.
                                 if (!e.Window) return QString();
                                 const tt__Rectangle& w = *e.Window;
                                 return QStringLiteral("bottom %1, top %2, right %3, left %4")
                                     .arg(FloatShown(w.bottom), FloatShown(w.top), FloatShown(w.right),
                                          FloatShown(w.left));
                             })),
        };
        // The member pointer is captured by copy, as the function stored in the list is called
        // long after this loop has ended.
        for (size_t i = 0; i < std::size(kExposureMembers); ++i) {
            std::optional<float> E::*value = kExposureMembers[i];
            m.push_back(
                Member("Exposure", kExposureNames[i], kExposureElements[i],
                       InPart<E>(&Imaging::Exposure, [value](const E& e) { return FloatShown(e.*value); })));
        }
        return m;
    }();
    return members;
}

OnvifImageSetup::OnvifImageSetup(int pageId, setup::CMainDialog* owner)
    : CProfileChoicePage(pageId, ImagingTemplate(), owner) {}

// With settings_ and options_ empty, SaveSetup refuses to save. shown_ may keep its old flags,
// because SaveSetup tests these two before it reads any flag.
void OnvifImageSetup::Forget() {
    source_.clear();
    settings_.reset();
    options_.reset();
}

// Call this after the group's controls were filled: a shown group is just enabled, with its
// content left as it is, while one not shown is emptied here.
void OnvifImageSetup::ShowGroup(Group group, bool shown) {
    for (int id : GroupIds(group)) {
        EnableDlgItem(id, shown);
        if (shown) continue;
        // A greyed group shows nothing: no value of another profile's source stays in it.
        QWidget* control = GetDlgItem(id);
        // CFloatEdit is a QLineEdit, so the second cast finds the number edits; the range texts
        // match neither cast and take the last branch.
        if (auto* list = qobject_cast<QComboBox*>(control))
            list->clear();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->clear();
        else
            SetDlgItemText(id, QString());
    }
    // SaveSetup takes this flag as proof that the group's optional part is present and
    // dereferences it without another test, so pass true only when settings_ holds that part.
    shown_[group] = shown;
}

void OnvifImageSetup::ShowFloat(Field field, const tt__FloatRange& range, const std::optional<float>& value) {
    // A range from 0 to 100 reads "[0.000...100.000]".
    SetDlgItemText(field.label, QString::asprintf("[%.3f...%.3f]", range.Min, range.Max));
    auto* edit = Item<CFloatEdit>(field.edit);
    edit->SetRange(range.Min, range.Max);
    // A value the source lacks shows none (it is not written either), never another source's.
    if (value)
        edit->SetValue(*value);
    else
        edit->clear();
}

void OnvifImageSetup::TakeFloat(Field field, std::optional<float>& member) const {
    // The edit of a value the source lacks was emptied, and an empty edit reads as 0. Without this
    // test a save would send a 0 that neither the device nor the user gave.
    if (member) member = Item<CFloatEdit>(field.edit)->Value();
}

bool OnvifImageSetup::ShowProfile(const tt__Profile& profile) {
    const std::string& source = profile.VideoSourceConfiguration->SourceToken;
    _timg__GetImagingSettingsResponse* settings = nullptr;
    if (Onvif().GetImagingSettings(source.c_str(), settings) != 0 || !settings) return false;
    _timg__GetOptionsResponse* options = nullptr;
    if (Onvif().GetOptions(source.c_str(), options) != 0 || !options) return false;
    // Nothing kept is replaced until both reads have succeeded, so source_, settings_ and options_
    // always belong to the same source, and a failed read cannot pair new settings with old
    // options.
    source_ = source;
    settings_ = settings->ImagingSettings;
    options_ = options->ImagingOptions;
    for (int group = kGroupBrightness; group <= kGroupSharpness; ++group) {
        const SingleValue& single = kSingleValues[group];
        const std::optional<float>& value = (*settings_).*single.setting;
        const std::optional<tt__FloatRange>& range = (*options_).*single.range;
        if (value && range) ShowFloat(single.field, *range, value);
        ShowGroup(static_cast<Group>(group), value && range);
    }
    // The call inside fills the controls before ShowGroup runs. These five methods return false
    // before touching a control when something they need is missing, and ShowGroup then clears
    // what an earlier profile left there.
    ShowGroup(kGroupWhiteBalance, ShowWhiteBalance());
    ShowGroup(kGroupFocus, ShowFocus());
    ShowGroup(kGroupIrCutFilter, ShowIrCutFilter());
    ShowGroup(kGroupWideDynamicRange, ShowWideDynamicRange());
    ShowGroup(kGroupExposure, ShowExposure());
    return true;
}

bool OnvifImageSetup::ShowWhiteBalance() {
    const auto& options = options_->WhiteBalance;
    // Both gain ranges are needed to bound the edits. The list of modes may be empty: the choice
    // then has no row and the mode goes back as loaded.
    if (!settings_->WhiteBalance || !options || !options->YrGain || !options->YbGain) return false;
    const tt__WhiteBalance20& wb = *settings_->WhiteBalance;
    ShowImagingChoice(Item<QComboBox>(kIdWhiteBalanceMode), options->Mode, kAutoManualTexts, wb.Mode);
    // The options call the ranges YbGain and YrGain where the settings say CbGain and CrGain; Yb
    // goes with Cb and Yr with Cr.
    ShowFloat(kCbGain, *options->YbGain, wb.CbGain);
    ShowFloat(kCrGain, *options->YrGain, wb.CrGain);
    return true;
}

bool OnvifImageSetup::ShowFocus() {
    const auto& options = options_->Focus;
    if (!settings_->Focus || !options || !options->DefaultSpeed || !options->NearLimit || !options->FarLimit)
        return false;
    const tt__FocusConfiguration20& focus = *settings_->Focus;
    ShowImagingChoice(Item<QComboBox>(kIdFocusMode), options->AutoFocusModes, kAutoManualTexts,
                      focus.AutoFocusMode);
    ShowFloat(kFocusSpeed, *options->DefaultSpeed, focus.DefaultSpeed);
    ShowFloat(kNearLimit, *options->NearLimit, focus.NearLimit);
    ShowFloat(kFarLimit, *options->FarLimit, focus.FarLimit);
    return true;
}

bool OnvifImageSetup::ShowIrCutFilter() {
    // The offered modes are a plain list and not an optional part, so an empty list is what tells
    // that the source has no choice to show.
    if (!settings_->IrCutFilter || options_->IrCutFilterModes.empty()) return false;
    ShowImagingChoice(Item<QComboBox>(kIdIrCutFilter), options_->IrCutFilterModes, kIrCutFilterTexts,
                      *settings_->IrCutFilter);
    return true;
}

bool OnvifImageSetup::ShowWideDynamicRange() {
    const auto& options = options_->WideDynamicRange;
    if (!settings_->WideDynamicRange || !options || !options->Level) return false;
    const tt__WideDynamicRange20& wdr = *settings_->WideDynamicRange;
    ShowImagingChoice(Item<QComboBox>(kIdWdrMode), options->Mode, kOffOnTexts, wdr.Mode);
    ShowFloat(kWdrLevel, *options->Level, wdr.Level);
    return true;
}

bool OnvifImageSetup::ShowExposure() {
    const auto& options = options_->Exposure;
    if (!settings_->Exposure || !settings_->Exposure->Window || !options) return false;
    // One missing range greys the whole exposure, modes and window included. A missing value does
    // not: ShowFloat leaves its edit empty and TakeFloat skips it.
    for (auto range : kExposureRanges)
        if (!((*options).*range)) return false;
    const tt__Exposure20& exposure = *settings_->Exposure;
    ShowImagingChoice(Item<QComboBox>(kIdExposureMode), options->Mode, kAutoManualTexts, exposure.Mode);
    // A missing priority does not grey the group. TakeExposure tests the same member before it
    // reads the list, so the emptied list is not taken for a choice.
    if (exposure.Priority)
        ShowImagingChoice(Item<QComboBox>(kIdExposurePriority), options->Priority, kPriorityTexts,
                          *exposure.Priority);
    else
        Item<QComboBox>(kIdExposurePriority)->clear();
    const tt__Rectangle& w = *exposure.Window;
    // The ids in kIdWindow are filled as bottom, top, right, left, and TakeExposure reads them
    // back in the same order. A change in one place alone would write one edge as another.
    const std::optional<float> edges[] = {w.bottom, w.top, w.right, w.left};
    for (int i = 0; i < 4; ++i) {
        auto* edit = Item<CFloatEdit>(kIdWindow[i]);
        edit->SetUnbounded();
        // A window the device gave only in part shows nothing; no earlier load's edge stays.
        if (w.bottom && w.top && w.right && w.left)
            edit->SetValue(*edges[i]);
        else
            edit->clear();
    }
    for (size_t i = 0; i < kExposureValues.size(); ++i)
        ShowFloat(kExposureValues[i], *((*options).*kExposureRanges[i]), exposure.*kExposureMembers[i]);
    return true;
}

// Meant for an exposure group that is shown: ShowExposure returns true only with a window present,
// and the dereference of Window below depends on that.
void OnvifImageSetup::TakeExposure(tt__Exposure20& exposure) const {
    TakeImagingChoice(Item<QComboBox>(kIdExposureMode), exposure.Mode);
    if (exposure.Priority) TakeImagingChoice(Item<QComboBox>(kIdExposurePriority), *exposure.Priority);
    // A whole window goes back as the edits hold it; one given in part (not shown) as it came.
    tt__Rectangle& w = *exposure.Window;
    std::optional<float>* edges[] = {&w.bottom, &w.top, &w.right, &w.left};
    if (w.bottom && w.top && w.right && w.left)
        for (int i = 0; i < 4; ++i)
            *edges[i] = Item<CFloatEdit>(kIdWindow[i])->Value();
    for (size_t i = 0; i < kExposureValues.size(); ++i)
        TakeFloat(kExposureValues[i], exposure.*kExposureMembers[i]);
}

int OnvifImageSetup::SaveSetup() {
    if (!settings_ || !options_) return RefuseUnloaded();
    // The copy starts as loaded, so whatever no control changes stays equal to settings_, and the
    // merge then takes it from the fresh read.
    tt__ImagingSettings20 s = *settings_;
    // An edit the user left gives back the exact value set, not its rounded text: 0.12346 is shown
    // as 0.1235 but still reads as 0.12346. Looking at a value therefore does not count as
    // changing it.
    for (int group = kGroupBrightness; group <= kGroupSharpness; ++group)
        if (shown_[group])
            s.*kSingleValues[group].setting = Item<CFloatEdit>(kSingleValues[group].field.edit)->Value();
    if (shown_[kGroupWhiteBalance]) {
        TakeImagingChoice(Item<QComboBox>(kIdWhiteBalanceMode), s.WhiteBalance->Mode);
        TakeFloat(kCbGain, s.WhiteBalance->CbGain);
        TakeFloat(kCrGain, s.WhiteBalance->CrGain);
    }
    if (shown_[kGroupFocus]) {
        TakeImagingChoice(Item<QComboBox>(kIdFocusMode), s.Focus->AutoFocusMode);
        TakeFloat(kFocusSpeed, s.Focus->DefaultSpeed);
        TakeFloat(kNearLimit, s.Focus->NearLimit);
        TakeFloat(kFarLimit, s.Focus->FarLimit);
    }
    if (shown_[kGroupIrCutFilter]) TakeImagingChoice(Item<QComboBox>(kIdIrCutFilter), *s.IrCutFilter);
    if (shown_[kGroupWideDynamicRange]) {
        TakeImagingChoice(Item<QComboBox>(kIdWdrMode), s.WideDynamicRange->Mode);
        TakeFloat(kWdrLevel, s.WideDynamicRange->Level);
    }
    if (shown_[kGroupExposure]) TakeExposure(*s.Exposure);
    // What the user left goes as the device holds it now.
    _timg__GetImagingSettingsResponse* now = nullptr;
    // A read can return 0 and still hand over no settings. Its status would then name no failure,
    // so kOnvifBadReply is passed in its place.
    if (const int read = Onvif().GetImagingSettings(source_.c_str(), now); read != 0 || !now)
        return RefuseUnread(read != 0 ? read : static_cast<int>(kOnvifBadReply));
    QStringList conflicts;
    // This has to come before MergeEdited, which works member by member and by itself could join
    // the user's focus mode to another client's near limit. Once no unit is in conflict, each
    // member of a unit the user changed is either as loaded or already equal to the user's value
    // on the device, so that merge cannot mix the two. On a conflict nothing is sent.
    if (!MergeUnits(s, *settings_, now->ImagingSettings, Units(), conflicts).isEmpty())
        return TakeProfileConflict(conflicts);
    // The fresh read is the base of what is sent, so settings of groups that are greyed here go
    // back as the device holds them now.
    return FinishSave(
        Onvif().SetImagingSettings(source_.c_str(), MergeEdited(s, *settings_, now->ImagingSettings)) == 0);
}

}  // namespace dravent
