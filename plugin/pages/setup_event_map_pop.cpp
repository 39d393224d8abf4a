/*
 * Shows one event rule as a form and turns the user's entries into the query that adds or modifies
 * it; the caller sends that query after the dialog closes with OK. Prepare stores the device's
 * reply, OnInitDialog fills the controls from it, and Save checks the entries and builds query_.
 * For a modify, write_ holds the rule as loaded, and on a conflict the form is refilled with the
 * device's present rule under the user's own edits. The switches_ map remembers each switch's text
 * as the device sent it, so that untouched values go back unchanged. The Ostrel build uses the
 * same code with a changed template and its own set of outputs.
 */
#include "plugin/pages/setup_event_map_pop.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace setup {

namespace {

using Pop = CSetupEventMapPop;

// An Event In item carries {input id, input name}.
constexpr int kInputRole = Qt::UserRole + 1;

ui::ControlSpec Check(int id, const char* text, ui::DlgRect rect) {
    return {id, ui::Ctl::Check, QString::fromLatin1(text), rect};
}

// Labels share the id -1, so code that needs one of them must find it by its text or give it an id
// first.
ui::ControlSpec PopLabel(const char* text, ui::DlgRect rect) {
    return {-1, ui::Ctl::Static, QString::fromLatin1(text), rect};
}

ui::ControlSpec Placed(ui::ControlSpec spec, ui::DlgRect rect) {
    spec.rect = rect;
    return spec;
}

// The Ostrel build's controls: the same places, other ids and texts, its own
// outputs and lines.
void MakeOstrelPopTemplate(ui::DialogTemplate& tpl) {
    tpl.id = Pop::kOstrelTemplateId;
    auto& c = tpl.controls;
    // These four outputs have no place in this build; BuildQuery and Fields leave their keys out
    // for it as well.
    std::erase_if(c, [](const ui::ControlSpec& control) {
        return control.id == Pop::kIdEventPush || control.id == Pop::kIdLight ||
               control.id == Pop::kIdEventNoti || control.id == Pop::kIdBoost;
    });
    // Ids and texts are changed in place, so each control keeps its rectangle and its position in
    // the order.
    for (ui::ControlSpec& control : c) {
        if (control.id == Pop::kIdEmail) control.text = QStringLiteral("Email");
        if (control.id == Pop::kIdAlarmOut) control.id = Pop::kOstrelIdAlarmOut;
        if (control.id == Pop::kIdPresetLine) control.id = Pop::kOstrelIdPresetLine;
        // The label needs an id of its own here because the HTTP_NOTIFY entry of OstrelOptional
        // hides it together with its edit field.
        if (control.id == -1 && control.text == u"Message") control.id = Pop::kOstrelIdMessageLabel;
    }
    // Looked up only after the erase above, which moves elements and would leave an earlier
    // iterator pointing at the wrong one. Inserting at Save keeps the two buttons last in the
    // template.
    const auto save = std::ranges::find(c, Pop::kIdSave, &ui::ControlSpec::id);
    c.insert(save, {
                       {Pop::kOstrelIdRecordLine, ui::Ctl::Picture, {}, {7, 274, 348, 1}},
                       {Pop::kOstrelIdDayNightLine, ui::Ctl::Picture, {}, {7, 290, 348, 1}},
                       Check(Pop::kOstrelIdDayNight, "Day && Night", {14, 294, 80, 10}),
                   });
}

// Builds the common form first and then, for Ostrel, rewrites it, so a change to the layout here
// reaches both builds.
ui::DialogTemplate PopTemplate(bool ostrel) {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c = {
        PopLabel("Name", {7, 9, 60, 8}),       Placed(FilterEditSpec(Pop::kIdName), {70, 7, 150, 12}),
        PopLabel("Event In", {7, 25, 60, 8}),  {Pop::kIdEventIn, Ctl::Combo, {}, {70, 23, 150, 100}},
        PopLabel("Event Out", {7, 43, 60, 8}), Check(Pop::kIdEmail, "E-mail", {14, 56, 80, 10}),
    };
    // Eight receivers in two columns of four: n = 5 gives x = 192 and y = 70 + 1 * 14 = 84, with
    // its edit field at x = 268, y = 83. The edit fields are disabled because they only show
    // addresses; BuildQuery sends the ticks and not the texts.
    for (int n = 0; n < 8; ++n) {
        const int x = n < 4 ? 24 : 192, y = 70 + (n % 4) * 14;
        c.push_back({Pop::kIdReceiverChecks[n],
                     Ctl::Check,
                     QStringLiteral("To email address %1").arg(n + 1),
                     {x, y, 74, 10}});
        c.push_back({Pop::kIdReceiverEdits[n], Ctl::Edit, {}, {x + 76, y - 1, 86, 12}, ui::kDisabled});
    }
    const std::vector<ui::ControlSpec> rest = {
        PopLabel("Subject", {24, 130, 80, 8}),
        Placed(FilterEditSpec(Pop::kIdSubject), {108, 128, 246, 12}),
        PopLabel("Additional information", {24, 144, 80, 8}),
        Placed(FilterEditSpec(Pop::kIdInformation), {108, 142, 246, 12}),
        Check(Pop::kIdFtp, "FTP", {14, 160, 80, 10}),
        Check(Pop::kIdHttp, "HTTP server", {14, 174, 80, 10}),
        PopLabel("Message", {24, 190, 80, 8}),
        // Plain text that goes into the query as it is: the query's own characters cannot be entered.
        Placed(FilterEditSpec(Pop::kIdMessage, 0, CFilterEdit::Refused::QueryOnly), {108, 188, 246, 12}),
        {Pop::kIdAudioLine, Ctl::Picture, {}, {7, 206, 348, 1}},
        Check(Pop::kIdAlarmOut, "Alarm out", {14, 212, 80, 10}),
        Check(Pop::kIdAudio, "Audio alert", {14, 226, 80, 10}),
        {Pop::kIdAudioFile1, Ctl::Radio, QStringLiteral("Audio file 1"), {108, 226, 60, 10}, ui::kGroup},
        {Pop::kIdAudioFile1 + 1, Ctl::Radio, QStringLiteral("Audio file2"), {172, 226, 60, 10}},
        {Pop::kIdAudioFile3, Ctl::Radio, QStringLiteral("Audio file 3"), {236, 226, 60, 10}},
        {Pop::kIdPresetLine, Ctl::Picture, {}, {7, 242, 348, 1}},
        Check(Pop::kIdPreset, "PTZ preset", {14, 248, 80, 10}),
        {Pop::kIdPresetNumber, Ctl::Combo, {}, {108, 246, 80, 100}},
        Check(Pop::kIdPresetHome, "Return to home position after event", {24, 262, 200, 10}),
        Check(Pop::kIdRecord, "Record", {14, 278, 80, 10}),
        Check(Pop::kIdEventPush, "Event Push", {108, 278, 80, 10}),
        Check(Pop::kIdLight, "Light", {192, 278, 80, 10}),
        Check(Pop::kIdEventNoti, "Event Notification", {14, 292, 90, 10}),
        Check(Pop::kIdBoost, "Boost", {108, 292, 80, 10}),
        {Pop::kIdSave, Ctl::Button, QStringLiteral("Save"), {250, 310, 50, 14}, ui::kDefault},
        {Pop::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {305, 310, 50, 14}},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    ui::DialogTemplate tpl{Pop::kTemplateId, QStringLiteral("Event Map"), 362, 332, std::move(c)};
    if (ostrel) MakeOstrelPopTemplate(tpl);
    return tpl;
}

// Which controls go when the device lacks an option word.
struct OptionalOutputs {
    const char* option;
    std::vector<int> ids;
};

// kIdAudioLine stands under both AUD_ALERT and ALARM_OUT, so the line goes as soon as either
// option is lacking.
const std::vector<OptionalOutputs>& Optional() {
    static const std::vector<OptionalOutputs> table = {
        {"AUD_ALERT",
         {Pop::kIdAudioLine, Pop::kIdAudio, Pop::kIdAudioFile1, Pop::kIdAudioFile1 + 1, Pop::kIdAudioFile3}},
        {"PTZ", {Pop::kIdPresetLine, Pop::kIdPreset, Pop::kIdPresetNumber, Pop::kIdPresetHome}},
        {"ALARM_OUT", {Pop::kIdAudioLine, Pop::kIdAlarmOut}},
        {"EVENT_PUSH", {Pop::kIdEventPush}},
        {"LIGHT", {Pop::kIdLight}},
        {"RECORD", {Pop::kIdRecord}},
        {"EVENT_NOTI", {Pop::kIdEventNoti}},
        {"BOOST", {Pop::kIdBoost}},
    };
    return table;
}

// The Ostrel build's: alarm out is never hidden, HTTP notification is an option.
const std::vector<OptionalOutputs>& OstrelOptional() {
    static const std::vector<OptionalOutputs> table = {
        {"AUD_ALERT",
         {Pop::kIdAudioLine, Pop::kIdAudio, Pop::kIdAudioFile1, Pop::kIdAudioFile1 + 1, Pop::kIdAudioFile3}},
        {"PTZ", {Pop::kOstrelIdPresetLine, Pop::kIdPreset, Pop::kIdPresetNumber, Pop::kIdPresetHome}},
        {"RECORD", {Pop::kIdRecord, Pop::kOstrelIdRecordLine}},
        {"HTTP_NOTIFY", {Pop::kIdHttp, Pop::kIdMessage, Pop::kOstrelIdMessageLabel}},
    };
    return table;
}

// The event inputs that can switch day and night.
bool SwitchesDayNight(const QString& inputId) {
    return inputId == u"0500" || inputId == u"0501";
}

// The bytes live in the returned array, so constData() may be used only within the same full
// expression. "event_in_id_list" with 3 gives "event_in_id_list3".
QByteArray NumberedKey(const char* key, int n) {
    return QByteArray(key) + QByteArray::number(n);
}

}  // namespace

// The base class needs the template before any member exists, so the build is asked for there and
// again for ostrel_. The initializer of alarmOut_ reads ostrel_, which therefore has to be
// declared ahead of it.
CSetupEventMapPop::CSetupEventMapPop(CMainDialog* owner, QWidget* parent)
    : ui::Dialog(PopTemplate(owner->Build() == PluginBuild::Ostrel), parent),
      owner_(owner),
      ostrel_(owner->Build() == PluginBuild::Ostrel),
      alarmOut_(ostrel_ ? kOstrelIdAlarmOut : kIdAlarmOut) {
    Bind(kIdSave, ui::kClicked, [this] { Save(); });
    Bind(kIdCancel, ui::kClicked, [this] { OnCancel(); });
    // Only this build has the Day & Night check, whose enabled state follows the chosen input.
    if (ostrel_) Bind(kIdEventIn, ui::kSelChange, [this] { OnEventInChanged(); });
}

// Only stores its arguments and touches no control. It has to run before DoModal, because
// OnInitDialog chooses its path by mode_ and fills the form from reply_.
void CSetupEventMapPop::Prepare(Mode mode, const SetupReply& reply, const QString& text,
                                DialogReadAgain again) {
    mode_ = mode;
    reply_ = reply;
    replyText_ = text;
    again_ = std::move(again);
}

// The preset list is filled before either path, since both select a row in it. Add ends early:
// there is no earlier rule to compare with, so write_ is opened for Modify alone.
bool CSetupEventMapPop::OnInitDialog() {
    HideAbsentOutputs();
    auto* presets = Item<QComboBox>(kIdPresetNumber);
    // Row 0 is preset 1 and row 15 is preset 16, an offset that FillForModify and BuildQuery both
    // rely on. The width of 2 pads single digits with a space.
    for (int n = 1; n <= 16; ++n)
        ui::AddString(presets, QStringLiteral("Preset %1").arg(n, 2));
    if (mode_ == Mode::Add) {
        FillForAdd();
        if (ostrel_) OnEventInChanged();
        return true;
    }
    // The keys the dialog looks up: one the device left out goes unsent while untouched.
    KeptValues looked;
    looked.BeginLoad();
    looked.TakeReply(replyText_);
    reply_.WatchReads(&looked);
    FillForModify();
    // The watcher is a local variable, so reply_ must let go of it before this method returns. It
    // also keeps lookups after the fill from being recorded.
    reply_.WatchReads(nullptr);
    if (ostrel_) OnEventInChanged();
    // The second query is what the form would send if the user changed nothing, so it can be built
    // only after the controls are filled. The name is trimmed just as Save does it, or an
    // untouched name could look edited.
    write_.Open(replyText_, BuildQuery(GetDlgItemText(kIdName).trimmed()), again_, looked.ReadKeys());
    return true;
}

// Hides controls without removing them: BuildQuery still reads them, so a rule's values for an
// output the device lacks go back in the query.
void CSetupEventMapPop::HideAbsentOutputs() {
    for (const OptionalOutputs& outputs : ostrel_ ? OstrelOptional() : Optional())
        if (!owner_->HasOption(QString::fromLatin1(outputs.option)))
            for (int id : outputs.ids)
                ShowDlgItem(id, false);
    if (!ostrel_) return;
    const QString m1 = QStringLiteral("M1");
    // Either of the two model types is enough; the check and its line are shown or hidden
    // together.
    const bool dome = owner_->CheckModelType(m1, QStringLiteral("C_D")) ||
                      owner_->CheckModelType(m1, QStringLiteral("D_D"));
    ShowDlgItem(kOstrelIdDayNight, dome);
    ShowDlgItem(kOstrelIdDayNightLine, dome);
}

// Changes only whether the check can be used. Its tick stays as it is, and BuildQuery reads it in
// either state. Without a chosen input the id is empty and the check is disabled.
void CSetupEventMapPop::OnEventInChanged() {
    const QStringList input = Item<QComboBox>(kIdEventIn)->currentData(kInputRole).toStringList();
    EnableDlgItem(kOstrelIdDayNight, SwitchesDayNight(input.value(0)));
}

void CSetupEventMapPop::FillForAdd() {
    auto* inputs = Item<QComboBox>(kIdEventIn);
    const int count = reply_.Int("event_in_cnt");
    // The reply numbers its keys from 1 and the combo box its items from 0, hence i - 1:
    // "event_in_id_list1" belongs to item 0.
    for (int i = 1; i <= count; ++i) {
        const QString id = reply_.Text(NumberedKey("event_in_id_list", i).constData());
        const QString name = reply_.Text(NumberedKey("event_in_name_list", i).constData());
        inputs->addItem(name);
        inputs->setItemData(i - 1, QStringList{id, name}, kInputRole);
    }
    ui::SetCurSel(inputs, count > 0 ? 0 : -1);
    for (int n = 1; n <= 8; ++n)
        SetDlgItemText(kIdReceiverEdits[n - 1],
                       reply_.Text(NumberedKey("event_out_smtp_list", n).constData()));
    // A new rule starts with preset 1, which is row 0, and with audio file 1; the text "1" is the
    // device value that goes with each.
    ShowDeviceChoice(Item<QComboBox>(kIdPresetNumber), 0, QStringLiteral("1"));
    ShowDeviceRadio(*this, kIdAudioFile1, kIdAudioFile3, kIdAudioFile1, QStringLiteral("1"));
}

// Fills every control from reply_, both at the start and again from ShowHeld after a conflict. It
// must therefore replace old contents and not add to them.
void CSetupEventMapPop::FillForModify() {
    auto* inputs = Item<QComboBox>(kIdEventIn);
    // Without this a second fill would append the input again. A modify offers just the rule's own
    // input, so the user cannot move the rule to another one.
    inputs->clear();
    const QString id = reply_.Text("event_in_id"), name = reply_.Text("event_in_name");
    inputs->addItem(name);
    inputs->setItemData(0, QStringList{id, name}, kInputRole);
    ui::SetCurSel(inputs, 0);

    // Kept exactly as sent, spaces included, so that BuildQuery can tell an untouched name from an
    // edited one.
    loadedName_ = reply_.Text("event_name");
    SetDlgItemText(kIdName, loadedName_);
    // No control shows this value; it is held only to be sent back by BuildQuery.
    if (reply_.Has("event_out_privacy_mask")) privacyMask_ = reply_.Text("event_out_privacy_mask");
    const auto check = [this](int id, const char* key) { ShowSwitch(id, key); };
    check(kIdEmail, "event_out_smtp");
    for (int n = 1; n <= 8; ++n) {
        check(kIdReceiverChecks[n - 1], NumberedKey("event_out_smtp_en", n).constData());
        SetDlgItemText(kIdReceiverEdits[n - 1],
                       reply_.Text(NumberedKey("event_out_smtp_list", n).constData()));
    }
    SetDlgItemText(kIdSubject, reply_.Text("event_out_smtp_title"));
    SetDlgItemText(kIdInformation, reply_.Text("event_out_smtp_msg"));
    check(kIdFtp, "event_out_ftp");
    check(kIdHttp, "event_out_http");
    SetDlgItemText(kIdMessage, reply_.Text("event_out_http_msg"));
    check(alarmOut_, "event_out_alarm");
    check(kIdAudio, "event_out_audio");
    // A file number of 0 or less counts as 1; one above 3 checks no radio and goes back as it came.
    const int file = std::max(reply_.Int("event_out_audio_file"), 1);
    // A value of 2 selects kIdAudioFile1 + 1, and 0 becomes 1 and selects the first radio. A value
    // of 5 passes the id 0, with the device's own text beside it.
    ShowDeviceRadio(*this, kIdAudioFile1, kIdAudioFile3, file <= 3 ? kIdAudioFile1 + file - 1 : 0,
                    reply_.Text("event_out_audio_file"));
    check(kIdPreset, "event_out_preset");
    const int preset = reply_.Int("event_out_preset_num");
    // Preset 16 selects row 15. A number outside 1 to 16, such as 0 or 17, selects no row, and the
    // device's text is handed over in both cases.
    ShowDeviceChoice(Item<QComboBox>(kIdPresetNumber), preset >= 1 && preset <= 16 ? preset - 1 : -1,
                     reply_.Text("event_out_preset_num"));
    check(kIdPresetHome, "event_out_preset_home");
    check(kIdRecord, "event_out_record");
    // The Ostrel build never reads back the entries these four calls leave in switches_, since
    // BuildQuery returns before it reaches them.
    check(kIdEventPush, "event_out_event_push");
    check(kIdLight, "event_out_light");
    check(kIdEventNoti, "event_out_event_noti");
    check(kIdBoost, "event_out_boost");
    if (ostrel_) check(kOstrelIdDayNight, "event_out_day_night");
}

// Closes the dialog only once query_ is ready, because the caller sends Query() after OK. Each
// refusal returns with the dialog still open and the entries in place.
void CSetupEventMapPop::Save() {
    const QString name = GetDlgItemText(kIdName).trimmed();
    if (name.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Message"), QStringLiteral("Please enter a valid name"),
                       QString(), ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    if (ostrel_ && !OutputsChosen()) return;
    if (mode_ == Mode::Add) {
        // An add has no loaded rule to compare with, so the check before the write is whether the
        // chosen input is still without a rule.
        if (!InputStillFree()) return;
        query_ = BuildQuery(name);
        EndDialog(ui::kIdOk);
        return;
    }
    // The query in the result is used, not the one built here, as write_ decides what goes out
    // after comparing the form with the loaded rule and a new read.
    const DialogWrite::Result result = write_.Edit(BuildQuery(name));
    if (result.outcome == DialogWrite::Outcome::Write) {
        query_ = result.query;
        EndDialog(ui::kIdOk);
        return;
    }
    TellDialogOutcome(this, *owner_, QStringLiteral("the rule ") + loadedName_, QStringLiteral("Save"),
                      Fields(), result);
    // After any other outcome the form stays as it was. A conflict goes on to show the device's
    // present rule.
    if (result.outcome != DialogWrite::Outcome::Conflict) return;
    ShowHeld(result);
    // Has to follow ShowHeld, because the query is built from the refilled controls. The next Save
    // is then compared with the rule now on the device and not with the one first loaded.
    write_.Rebase(result, BuildQuery(GetDlgItemText(kIdName).trimmed()));
}

// Without a reader set the input counts as free. Otherwise it is free only when the read says
// Gone, meaning the list has no line for this id; a failed read stops the save, as nothing is then
// known about the input.
bool CSetupEventMapPop::InputStillFree() {
    if (!inputRead_) return true;
    const QStringList input = Item<QComboBox>(kIdEventIn)->currentData(kInputRole).toStringList();
    const DialogRead read = inputRead_(input.value(0));
    if (read.kind == DialogRead::Kind::Gone) return true;
    if (read.kind == DialogRead::Kind::Failed) {
        TellDialogOutcome(this, *owner_, QString(), QStringLiteral("Save"), {}, DialogWrite::Result{});
        return false;
    }
    // No Save can map it again: the user picks another input or changes the device's rule.
    QStringList told;
    const QueryPairs held = SplitQuery(read.pairs);
    // Takes the fields in the list's column order and skips those the read did not return; a line
    // reads like "Event Name: now Door".
    for (const DialogField& field : inputFields_)
        if (const QString* value = DialogValue(held, field.key))
            told << field.label + QStringLiteral(": now ") + *value;
    ShowMessageBox(
        this, QStringLiteral("Message"),
        QStringLiteral("Another client mapped the input %1 on the device meanwhile. Nothing was saved.")
            .arg(input.value(1)),
        told.join(u'\n') +
            QStringLiteral("\n\nYour entries stay in the dialog. Choose another input, or Cancel and "
                           "change the device's rule for this input with Modify."),
        ui::kMbOk | ui::kMbIconWarning);
    return false;
}

// Works in three steps whose order matters: collect the user's edited entries, refill the whole
// form from the device's rule, then put the entries back. The refill overwrites every field, so
// entries collected later would be lost.
void CSetupEventMapPop::ShowHeld(const DialogWrite::Result& conflict) {
    // The user's entries, by the keys the user edited, are put back over the device's rule.
    std::map<int, QVariant> kept;
    for (const DialogField& field : Fields()) {
        if (!conflict.edited.contains(field.key)) continue;
        for (QWidget* control : field.controls) {
            // Entries are stored under the control's dialog id, which GetDlgItem takes below to
            // find the same control again.
            const int id = control->property("corvexaCtrlId").toInt();
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                kept[id] = edit->text();
            else if (auto* box = qobject_cast<QComboBox*>(control))
                kept[id] = box->currentIndex();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                kept[id] = button->isChecked();
        }
    }
    // Joins the held pairs back into "key=value&key=value" text, the form in which SetupReply and
    // FillForModify take a rule, so the same fill code serves here.
    QStringList held;
    for (const auto& [key, value] : conflict.held)
        held.push_back(key + u'=' + value);
    replyText_ = held.join(u'&');
    reply_ = SetupReply(replyText_.toStdWString().c_str());
    // Dropped so that SwitchValue cannot return a text from the rule loaded before; the fill below
    // records the new ones.
    switches_.clear();
    FillForModify();
    if (ostrel_) OnEventInChanged();
    for (const auto& [id, value] : kept) {
        QWidget* control = GetDlgItem(id);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(value.toString());
        else if (auto* box = qobject_cast<QComboBox*>(control))
            box->setCurrentIndex(value.toInt());
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(value.toBool());
    }
}

// Ties each query key to the label used in messages and to the controls that edit it. The keys
// must be spelled as in BuildQuery, since ShowHeld matches them against the edited keys: a key
// missing here would lose the user's entry after a conflict. The input id and the privacy mask are
// left out because a modify gives no way to edit them.
std::vector<DialogField> CSetupEventMapPop::Fields() const {
    std::vector<DialogField> fields;
    const auto add = [&](const QString& key, const QString& label, std::vector<int> ids) {
        DialogField field{key, label, {}, {}};
        // An id without a control is skipped, so a field may end up with fewer controls than ids,
        // or with none.
        for (int id : ids)
            if (QWidget* control = GetDlgItem(id)) field.controls.push_back(control);
        fields.push_back(std::move(field));
    };
    add(QStringLiteral("event_name"), QStringLiteral("Name"), {kIdName});
    add(QStringLiteral("event_out_smtp"), QStringLiteral("E-mail"), {kIdEmail});
    for (int n = 1; n <= 8; ++n)
        add(QStringLiteral("event_out_smtp_en%1").arg(n), QStringLiteral("To email address %1").arg(n),
            {kIdReceiverChecks[n - 1]});
    add(QStringLiteral("event_out_smtp_title"), QStringLiteral("Subject"), {kIdSubject});
    add(QStringLiteral("event_out_smtp_msg"), QStringLiteral("Additional information"), {kIdInformation});
    add(QStringLiteral("event_out_ftp"), QStringLiteral("FTP"), {kIdFtp});
    add(QStringLiteral("event_out_http"), QStringLiteral("HTTP server"), {kIdHttp});
    add(QStringLiteral("event_out_http_msg"), QStringLiteral("Message"), {kIdMessage});
    add(QStringLiteral("event_out_alarm"), QStringLiteral("Alarm out"), {alarmOut_});
    add(QStringLiteral("event_out_audio"), QStringLiteral("Audio alert"), {kIdAudio});
    // One key covers all three radios, so ShowHeld saves and restores their states together.
    add(QStringLiteral("event_out_audio_file"), QStringLiteral("Audio file"),
        {kIdAudioFile1, kIdAudioFile1 + 1, kIdAudioFile3});
    add(QStringLiteral("event_out_preset"), QStringLiteral("PTZ preset"), {kIdPreset});
    add(QStringLiteral("event_out_preset_num"), QStringLiteral("Preset"), {kIdPresetNumber});
    add(QStringLiteral("event_out_preset_home"), QStringLiteral("Return to home position after event"),
        {kIdPresetHome});
    add(QStringLiteral("event_out_record"), QStringLiteral("Record"), {kIdRecord});
    if (ostrel_) {
        add(QStringLiteral("event_out_day_night"), QStringLiteral("Day & Night"), {kOstrelIdDayNight});
        return fields;
    }
    add(QStringLiteral("event_out_event_push"), QStringLiteral("Event Push"), {kIdEventPush});
    add(QStringLiteral("event_out_light"), QStringLiteral("Light"), {kIdLight});
    add(QStringLiteral("event_out_event_noti"), QStringLiteral("Event Notification"), {kIdEventNoti});
    add(QStringLiteral("event_out_boost"), QStringLiteral("Boost"), {kIdBoost});
    return fields;
}

// Run by Save for the Ostrel build only. It asks for a receiver when Email is ticked, and for at
// least one ticked output in every case. The audio file, the preset number and the return to home
// position are details of an output and do not count as one.
bool CSetupEventMapPop::OutputsChosen() {
    const auto refuse = [this](const char* content) {
        ShowMessageBox(this, QStringLiteral("Message"), QString::fromLatin1(content), QString(),
                       ui::kMbOk | ui::kMbIconWarning);
        return false;
    };
    const bool receiver = std::ranges::any_of(kIdReceiverChecks, [this](int id) { return Checked(id) == 1; });
    if (Checked(kIdEmail) && !receiver)
        return refuse("Please select at least one email address or uncheck Email.");
    const int outputs[] = {kIdEmail, kIdFtp,    kIdHttp,   kOstrelIdAlarmOut,
                           kIdAudio, kIdPreset, kIdRecord, kOstrelIdDayNight};
    if (std::ranges::none_of(outputs, [this](int id) { return Checked(id) == 1; }))
        return refuse("Please select at least one event out");
    return true;
}

// Narrows the button state to 0 or 1, so any state other than 1 counts as not ticked and the
// result can be compared with the tick stored in switches_.
int CSetupEventMapPop::Checked(int id) const {
    return IsDlgButtonChecked(id) == 1 ? 1 : 0;
}

// Shows any nonzero number as ticked and stores the device's text next to the tick it produced,
// which is what SwitchValue needs to notice a change.
void CSetupEventMapPop::ShowSwitch(int id, const char* key) {
    const QString text = reply_.Text(key);
    const int ticked = TextToInt(text) != 0 ? 1 : 0;
    CheckDlgButton(id, ticked);
    switches_[id] = {text, ticked};
}

// Returns the device's own text while the tick equals the loaded one. If the device sent "2", the
// box is ticked and an untouched save returns "2"; unticking gives "0", and ticking it again gives
// "2" once more. A switch with no text, or one never loaded as in Add, gives plain "0" or "1".
QString CSetupEventMapPop::SwitchValue(int id) const {
    const auto loaded = switches_.find(id);
    if (loaded != switches_.end() && !loaded->second.first.isEmpty() && loaded->second.second == Checked(id))
        return loaded->second.first;
    return QString::number(Checked(id));
}

// Reads the controls as they stand and changes nothing, so it serves both for the starting state
// in OnInitDialog and for each Save. The two must be built alike, or an untouched field would look
// edited.
QString CSetupEventMapPop::BuildQuery(const QString& name) const {
    const auto* inputs = Item<QComboBox>(kIdEventIn);
    const QStringList input = inputs->currentData(kInputRole).toStringList();
    QString receivers;
    for (int n = 1; n <= 8; ++n)
        receivers +=
            QueryPair(NumberedKey("event_out_smtp_en", n).constData(), SwitchValue(kIdReceiverChecks[n - 1]));
    // The file number is the distance from kIdAudio, so the three radio ids have to follow it
    // directly: the second radio, at kIdAudio + 2, gives "2".
    const QString audioFile = DeviceRadioValue(*this, kIdAudioFile1, kIdAudioFile3,
                                               [](int id) { return QString::number(id - kIdAudio); });
    // Turns a row back into its preset number: row 0 gives "1" and row 15 gives "16".
    const QString presetNumber =
        DeviceChoiceValue(Item<QComboBox>(kIdPresetNumber), [](int row) { return QString::number(row + 1); });
    // An untouched name goes back as loaded, outer spaces included; once the text differs, the
    // trimmed name passed in is sent. Each QueryPair brings its own leading "&", so the pairs are
    // simply added after "app=set".
    QString query =
        QStringLiteral("app=set") +
        QueryPair("method", mode_ == Mode::Add ? QStringLiteral("add") : QStringLiteral("modify")) +
        QueryPair("event_name", GetDlgItemText(kIdName) == loadedName_ ? loadedName_ : name) +
        QueryPair("event_in_id", input.value(0)) + QueryPair("event_out_smtp", SwitchValue(kIdEmail)) +
        receivers + QueryPair("event_out_smtp_title", GetDlgItemText(kIdSubject)) +
        QueryPair("event_out_smtp_msg", GetDlgItemText(kIdInformation)) +
        QueryPair("event_out_ftp", SwitchValue(kIdFtp)) + QueryPair("event_out_http", SwitchValue(kIdHttp));
    query += QueryPair("event_out_http_msg", GetDlgItemText(kIdMessage)) +
             QueryPair("event_out_alarm", SwitchValue(alarmOut_)) +
             QueryPair("event_out_audio", SwitchValue(kIdAudio)) +
             QueryPair("event_out_audio_file", audioFile) +
             QueryPair("event_out_preset", SwitchValue(kIdPreset)) +
             QueryPair("event_out_preset_num", presetNumber) +
             QueryPair("event_out_preset_home", SwitchValue(kIdPresetHome)) +
             QueryPair("event_out_record", SwitchValue(kIdRecord));
    // Ends here for Ostrel with its Day & Night switch; the keys below belong to the other build
    // alone.
    if (ostrel_) return query + QueryPair("event_out_day_night", SwitchValue(kOstrelIdDayNight));
    // The mask goes back with the value last loaded, as no control can change it.
    query += QueryPair("event_out_privacy_mask", privacyMask_) +
             QueryPair("event_out_event_push", SwitchValue(kIdEventPush)) +
             QueryPair("event_out_light", SwitchValue(kIdLight)) +
             QueryPair("event_out_event_noti", SwitchValue(kIdEventNoti)) +
             QueryPair("event_out_boost", SwitchValue(kIdBoost));
    return query;
}

}  // namespace setup
