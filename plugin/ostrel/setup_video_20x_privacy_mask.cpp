/*
 * Edits the camera's masks one request at a time, from a cached copy in masks_ and a write state
 * in writes_, both under the same index. TakeMask sets the two together, so they describe the same
 * device state. A load fills them through ShowReply; choosing a mask reads it again and then turns
 * the camera. Changes go through SendChange, which ends in SendMask when the change may go and in
 * TellMask when it may not. Both put the controls back to the cached state with ShowMask.
 */
#include "plugin/ostrel/setup_video_20x_privacy_mask.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/unit_text.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

namespace ostrel {

namespace {

using Mask20x = CSetupVideo20xPrivacyMask;

const QString kMask20xPath = QStringLiteral("/video/masking.php");

// Mask20xTemplate pairs entry i with row i and separator i, so a new or moved entry needs the same
// change there.
const std::vector<setup::KeyedList>& Mask20xLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"masking_number", Mask20x::kIdMask, QStringLiteral("Privacy Mask ID"),
         setup::NumberTexts({{1, Mask20x::kMasks, 1}})},
        {"masking_enable", Mask20x::kIdEnable, QStringLiteral("Enable"), {"Off", "On"}},
        {"masking_color", Mask20x::kIdColor, QStringLiteral("Color"), {"Black", "Gray"}},
    };
    return lists;
}

ui::DialogTemplate Mask20xTemplate() {
    constexpr int kControlTop = 318, kRow = kControlTop + 16;
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 310}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 292}},
        {-1, ui::Ctl::Group, QStringLiteral("Privacy Mask Control"), {4, kControlTop, 413, 46}},
    };
    const auto& lists = Mask20xLists();
    const struct { int labelX, labelWidth, listWidth; } rows[] = {{12, 60, 40}, {134, 28, 56}, {236, 24, 60}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        c.push_back({-1, ui::Ctl::Static, lists[i].label, {r.labelX, kRow + 2, r.labelWidth, 8}});
        c.push_back(
            {lists[i].id, ui::Ctl::Combo, QString(), {r.labelX + r.labelWidth + 4, kRow, r.listWidth, 120}});
        // The 12 is the gap of 4 between label and list plus 8 after the list. In the first row
        // the list starts at 12 + 60 + 4 = 76 and ends at 116, and the line stands at 124, before
        // the next label at 134.
        const int lineX = r.labelX + r.labelWidth + r.listWidth + 12;
        c.push_back({Mask20x::kIdSeparators[i], ui::Ctl::Picture, QString(), {lineX, kRow - 6, 1, 24}});
    }
    c.push_back({Mask20x::kIdSet, ui::Ctl::Button, QStringLiteral("Set"), {340, kRow - 1, 70, 14}});
    return {Mask20x::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

// A mask's values keyed as a change sends them.
QString MaskPairs(const QString& enable, const QString& color) {
    return QStringLiteral("masking_enable=%1&masking_color=%2").arg(enable, color);
}

// Mask index's values in reply, keyed as a change sends them, each as the device wrote it.
QString Mask20xValues(const setup::SetupReply& reply, int index) {
    QStringList pairs;
    for (const char* field : {"enable", "color"}) {
        // The reply numbers its keys from 1 while a change names the mask apart, in
        // masking_number: index 0 reads "masking1_enable" and yields "masking_enable=...".
        const QByteArray key = "masking" + QByteArray::number(index + 1) + '_' + field;
        // A key the reply lacks is left out instead of written as 0, which lets TakeMask keep the
        // value it had.
        if (reply.Has(key.constData()))
            pairs << QStringLiteral("masking_") + QLatin1String(field) + u'=' + reply.Text(key.constData());
    }
    return pairs.join(u'&');
}

// The same while the mask is made; none while it is not.
std::optional<QString> Mask20xFields(const setup::SetupReply& reply, int index) {
    // No value means the mask is not made; a made mask whose values are missing gives an empty
    // string instead, so callers must test the optional and not the text.
    const QByteArray made = "masking" + QByteArray::number(index + 1) + "_set";
    if (reply.Int(made.constData()) == 0) return std::nullopt;
    return Mask20xValues(reply, index);
}

}  // namespace

CSetupVideo20xPrivacyMask::CSetupVideo20xPrivacyMask(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, Mask20xTemplate(), owner,
                       {kMask20xPath, Mask20xLists(), {}, ImageGeneration::kCameraBlock, {}}) {
    Bind(kIdMask, ui::kSelChange, [this] { OnSelchangeMaskId(); });
    Bind(kIdEnable, ui::kSelChange, [this] { OnSelchangeEnable(); });
    Bind(kIdColor, ui::kSelChange, [this] { OnSelchangeColor(); });
    Bind(kIdSet, ui::kClicked, [this] { OnClickedSet(); });
}

// Closes the remote for a page destroyed while still shown, when HideSetup has not run.
CSetupVideo20xPrivacyMask::~CSetupVideo20xPrivacyMask() {
    setup::CloseDomeRemote(remote_);
}

bool CSetupVideo20xPrivacyMask::MakeSetupQuery(QString& query) {
    query.clear();
    return true;
}

int CSetupVideo20xPrivacyMask::ShowSetup(const QRect& rect) {
    const int result = COstrelImagePage::ShowSetup(rect);
    setup::ToggleDomeRemote(remote_, nullptr, *this);
    return result;
}

int CSetupVideo20xPrivacyMask::HideSetup() {
    const int result = COstrelImagePage::HideSetup();
    setup::CloseDomeRemote(remote_);
    return result;
}

// Replaces the cached state of the twelve masks and goes back to the first one. A mask not made is
// taken as Gone but with the values the reply has for it, so the greyed lists show these and a
// create starts from them.
void CSetupVideo20xPrivacyMask::ShowReply(const setup::SetupReply& reply) {
    for (int n = 1; n <= kMasks; ++n) {
        const std::optional<QString> fields = Mask20xFields(reply, n - 1);
        TakeMask(n - 1, fields
                            ? setup::DialogRead{setup::DialogRead::Kind::Held, *fields}
                            : setup::DialogRead{setup::DialogRead::Kind::Gone, Mask20xValues(reply, n - 1)});
    }
    ui::SetCurSel(Combo(kIdMask), 0);
    ShowMask(0);
}

// The one place that changes masks_ and opens writes_; setting either elsewhere would let the page
// show one state and judge changes against another.
void CSetupVideo20xPrivacyMask::TakeMask(int index, const setup::DialogRead& held) {
    const setup::QueryPairs pairs = setup::SplitQuery(held.pairs);
    // A value the read left out (a mask not made reads as none) stays as the page had it.
    const auto value = [&](const char* key, int kept) {
        const QString* text = setup::DialogValue(pairs, QString::fromLatin1(key));
        return text ? setup::TextToInt(*text) : kept;
    };
    const bool made = held.kind == setup::DialogRead::Kind::Held;
    // The right side is complete before the assignment, so the old values are still there to fall
    // back on. With enable 1 and color 0 cached, pairs of only "masking_color=1" give enable 1 and
    // color 1.
    masks_[index] = {value("masking_enable", masks_[index].enable),
                     value("masking_color", masks_[index].color), made ? 1 : 0};
    // Built by MaskPairs, as Rendered() builds the text later given to Edit, so both have the same
    // keys in the same form. held.pairs keeps the device's own spelling.
    const QString rendered =
        MaskPairs(QString::number(masks_[index].enable), QString::number(masks_[index].color));
    // A mask not made has no values to judge a change against: the next change is its create.
    writes_[index].Open(made ? held.pairs : QString(), made ? rendered : QString(), MaskRead(index));
}

// Sends nothing itself: it returns a callable that fetches the page's settings when called and
// picks this mask out of them. The index is captured by value because writes_ keeps the callable
// after this call has returned.
setup::DialogReadAgain CSetupVideo20xPrivacyMask::MaskRead(int index) {
    return setup::OwnerRowRead(*Owner(), kMask20xPath, QStringLiteral("app=get"),
                               [index](const QString& text) -> std::optional<QString> {
                                   return Mask20xFields(setup::SetupReply(text.toStdWString().c_str()),
                                                        index);
                               });
}

QString CSetupVideo20xPrivacyMask::Rendered() const {
    return MaskPairs(setup::DevicePositionValue(Combo(kIdEnable)),
                     setup::DevicePositionValue(Combo(kIdColor)));
}

// The result indexes masks_ and writes_ without another check, so both bounds matter: an empty
// selection is negative.
std::optional<int> CSetupVideo20xPrivacyMask::ChosenMask() const {
    const int index = ui::GetCurSel(Combo(kIdMask));
    if (index < 0 || index >= kMasks) return std::nullopt;
    return index;
}

// Works from the cache alone, which also makes it the way to take back a choice that was not
// applied.
void CSetupVideo20xPrivacyMask::ShowMask(int index) {
    const Mask& mask = masks_[index];
    setup::ShowDevicePosition(Combo(kIdEnable), QString::number(mask.enable));
    setup::ShowDevicePosition(Combo(kIdColor), QString::number(mask.color));
    UpdateSetButton(mask.created);
}

// The caption is also state: OnClickedSet compares it with "Create" to pick the method, so a
// change of the text here must be made there too.
void CSetupVideo20xPrivacyMask::UpdateSetButton(int created) {
    SetDlgItemText(kIdSet, created ? QStringLiteral("Delete") : QStringLiteral("Create"));
    EnableAll({kIdEnable, kIdColor}, created != 0);
}

// Does not look at the device first; SendChange has to have done so. A create of index 2 with
// enable 1 and color 0 sends
// "app=set&method=create&masking_number=3&masking_enable=1&masking_color=0&".
bool CSetupVideo20xPrivacyMask::SendMask(int index, const QString& method, const QString& enable,
                                         const QString& color) {
    const QString query = QStringLiteral("app=set&method=%1&masking_number=%2&").arg(method).arg(index + 1) +
                          MaskPairs(enable, color) + u'&';
    if (setup::ConfirmedReply(*Owner(), kMask20xPath, query)) {
        // What was sent is what the device holds now, shown (a value another client set kept) and the
        // base of the next change.
        const bool made = method != u"delete";
        // A deleted mask keeps the values just sent in the cache, so they stay on the greyed lists
        // and a new create offers them again.
        TakeMask(index, {made ? setup::DialogRead::Kind::Held : setup::DialogRead::Kind::Gone,
                         MaskPairs(enable, color)});
        ShowMask(index);
        return true;
    }
    // Showing the refused choice would look applied.
    ShowMask(index);
    Owner()->ShowPopupMessage(Owner()->SaveFailedText(), 1);
    return false;
}

// A create makes its own read, since a mask not made was opened with empty texts and gives writes_
// nothing to compare. Delete and modify leave the decision to writes_. In the three branches only
// a clear result reaches SendMask and returns; whatever is left falls through to TellMask.
void CSetupVideo20xPrivacyMask::SendChange(int index, const QString& method) {
    using Outcome = setup::DialogWrite::Outcome;
    const QString enable = setup::DevicePositionValue(Combo(kIdEnable));
    const QString color = setup::DevicePositionValue(Combo(kIdColor));
    setup::DialogWrite::Result result;
    if (method == u"create") {
        // A mask another client made meanwhile is one the user would create again over it.
        const std::optional<setup::DialogRead> read = [&]() -> std::optional<setup::DialogRead> {
            const setup::DialogRead now = MaskRead(index)();
            // A failed or garbled read must not pass for Gone, or the create would go out without
            // knowing whether the mask exists. It becomes ReadFailed below.
            if (now.kind == setup::DialogRead::Kind::Failed || setup::ReplyGarbled(now.pairs))
                return std::nullopt;
            return now;
        }();
        if (read && read->kind == setup::DialogRead::Kind::Gone) {
            SendMask(index, method, enable, color);
            return;
        }
        result.outcome = read ? Outcome::Conflict : Outcome::ReadFailed;
        if (read) {
            // Only a mask that is made gets here with a read. Its values go along for TellMask to
            // cache and show, and both keys count as changed because the whole mask is new to the
            // user.
            result.held = setup::SplitQuery(read->pairs);
            result.changed = {QStringLiteral("masking_enable"), QStringLiteral("masking_color")};
        }
    } else if (method == u"delete") {
        result = writes_[index].Delete();
        if (result.outcome == Outcome::Write) {
            SendMask(index, method, enable, color);
            return;
        }
    } else {
        result = writes_[index].Edit(Rendered());
        if (result.outcome == Outcome::Write) {
            // The merged query can differ from the controls. If the page had enable 1 and color 0,
            // the user picks color 1 and another client has set enable 0, then enable 0 and color
            // 1 are sent. A key missing from the merge takes the control's value.
            const setup::QueryPairs merged = setup::SplitQuery(result.query);
            const QString* mergedEnable = setup::DialogValue(merged, QStringLiteral("masking_enable"));
            const QString* mergedColor = setup::DialogValue(merged, QStringLiteral("masking_color"));
            SendMask(index, method, mergedEnable ? *mergedEnable : enable,
                     mergedColor ? *mergedColor : color);
            return;
        }
    }
    TellMask(index, method, result);
}

void CSetupVideo20xPrivacyMask::TellMask(int index, const QString& method,
                                         const setup::DialogWrite::Result& result) {
    using Outcome = setup::DialogWrite::Outcome;
    // The mask shows as the device holds it now; the user's choice, made again, is judged against that.
    if (result.outcome == Outcome::Gone) {
        // With empty pairs TakeMask keeps both cached values and only marks the mask as not made.
        TakeMask(index, {setup::DialogRead::Kind::Gone, {}});
    } else if (result.outcome == Outcome::Conflict) {
        // TakeMask wants query text, so the split pairs are joined again.
        QStringList pairs;
        for (const auto& [key, value] : result.held)
            pairs << key + u'=' + value;
        TakeMask(index, {setup::DialogRead::Kind::Held, pairs.join(u'&')});
    }
    // For the remaining outcomes the cache is untouched, and this puts back the values last
    // confirmed. It also comes before the silent return below, so the button already reads
    // "Create" by then.
    ShowMask(index);
    const bool deleting = method == u"delete";
    if (result.outcome == Outcome::Gone && deleting) return;  // gone already: nothing to tell
    const QString mask = QStringLiteral("privacy mask %1").arg(index + 1);
    const std::vector<setup::DialogField> fields = {
        {QStringLiteral("masking_enable"), QStringLiteral("Enable"), {GetDlgItem(kIdEnable)}, {}},
        {QStringLiteral("masking_color"), QStringLiteral("Color"), {GetDlgItem(kIdColor)}, {}},
    };
    // A create has no earlier values of the user's to set against the device's, so it gets its own
    // message, listing just the fields the other client's mask was read with.
    if (result.outcome == Outcome::Conflict && method == u"create") {
        QStringList told;
        for (const setup::DialogField& field : fields)
            if (const QString* held = setup::DialogValue(result.held, field.key))
                told << field.label + QStringLiteral(": now ") +
                            setup::ShownValueText({}, field.controls.front(), *held);
        MessageBox(QStringLiteral("Message"),
                   QStringLiteral("Another client created %1 on the device meanwhile. Nothing was created.")
                       .arg(mask),
                   told.join(u'\n') + QStringLiteral("\n\nThe page shows it now: change or delete it as it "
                                                     "stands."),
                   ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    setup::TellDialogOutcome(
        this, *Owner(), mask, QString(), fields, result, deleting,
        result.outcome == Outcome::Gone
            ? QStringLiteral("The page shows it as not made now; to keep your values, "
                             "create it again.")
            : QStringLiteral("The page shows the device's values now; choose yours again "
                             "to write them over the device's."));
}

void CSetupVideo20xPrivacyMask::OnSelchangeMaskId() {
    const std::optional<int> index = ChosenMask();
    if (!index) return;
    // Shows the cached values before the read, so the previous mask's values do not stand under
    // the new number meanwhile.
    ShowMask(*index);
    // The camera turns to the mask once its values are read: the page shows them as the device holds them.
    const setup::DialogRead read = MaskRead(*index)();
    if (read.kind == setup::DialogRead::Kind::Failed || setup::ReplyGarbled(read.pairs)) {
        // A Result left at its defaults stands for the failed read, and "move" is neither "create"
        // nor "delete", so TellMask takes its general path. The camera is not turned in this case.
        setup::DialogWrite::Result failed;
        TellMask(*index, QStringLiteral("move"), failed);
        return;
    }
    TakeMask(*index, read);
    ShowMask(*index);
    // The answer is not used: a move changes no mask value, so the cache stays as just read.
    Owner()->SendRequest(kMask20xPath,
                         QStringLiteral("app=set&method=move&masking_number=%1").arg(*index + 1),
                         setup::CMainDialog::kRequestTimeoutMs);
}

// Enable and Color are greyed while the mask is not made, so a choice here is a change of an
// existing one.
void CSetupVideo20xPrivacyMask::OnSelchangeEnable() {
    if (const std::optional<int> index = ChosenMask()) SendChange(*index, QStringLiteral("modify"));
}

void CSetupVideo20xPrivacyMask::OnSelchangeColor() {
    if (const std::optional<int> index = ChosenMask()) SendChange(*index, QStringLiteral("modify"));
}

void CSetupVideo20xPrivacyMask::OnClickedSet() {
    const std::optional<int> index = ChosenMask();
    if (!index) return;
    SendChange(*index,
               GetDlgItemText(kIdSet) == u"Create" ? QStringLiteral("create") : QStringLiteral("delete"));
}

}  // namespace ostrel
