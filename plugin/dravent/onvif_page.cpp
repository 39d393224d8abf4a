/*
 * Carries device pages between their controls and the ONVIF session. A save goes through the
 * page's own MakeSetupQuery, and the host hears of it only when that returns true. When another
 * client's change stops a save, the controls are compared with the snapshot of the last reading to
 * pick out the user's edits, the page is read again and the edits are put back on top. That works
 * only if each reading that succeeds ends by renewing the snapshot. The tab host keeps its
 * selected page fitted to its size, and the closing helpers turn session results into readable
 * sentences.
 */
#include "plugin/dravent/onvif_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/dravent/dravent_main_dialog.h"
#include "plugin/protocol/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <QResizeEvent>
#include <algorithm>

namespace dravent {

std::string ToAnsi(const QString& text) {
    return protocol::WideToAnsi(text.toStdWString());
}

QString FromAnsi(const std::string& text) {
    return QString::fromStdWString(protocol::AnsiToWide(text));
}

int AddTokenRow(QComboBox* combo, const QString& text, const std::string& token) {
    // Bytes, so a token in the legacy encoding comes back as it was.
    combo->addItem(text, QByteArray::fromStdString(token));
    // addItem appends, so the new row is the last one: added to a list of three, it gets index 3.
    return combo->count() - 1;
}

std::string RowToken(const QComboBox* combo, int row) {
    // SelectedToken passes -1 here when nothing is chosen, which gives an empty token.
    if (row < 0 || row >= combo->count()) return {};
    return combo->itemData(row).toByteArray().toStdString();
}

std::string SelectedToken(const QComboBox* combo) {
    return RowToken(combo, combo->currentIndex());
}

int FindTokenRow(const QComboBox* combo, const std::string& token) {
    // RowToken gives an empty string both for a row without data and for an empty token; isValid
    // keeps a search for an empty token from stopping at a row that has no data.
    for (int row = 0; row < combo->count(); ++row)
        if (combo->itemData(row).isValid() && RowToken(combo, row) == token) return row;
    return -1;
}

COnvifPage::COnvifPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner)
    : setup::CSetupInterface(pageId, std::move(tpl), owner) {}

int COnvifPage::SaveSetup() {
    QString query;
    // The device is written inside this call, so a false return must leave before TakeSave and the
    // host callback.
    if (!MakeSetupQuery(query)) return 0;
    TakeSave();
    Owner()->InvokeHostCallback(0, 1, CgiPath(), query);
    return 1;
}

COnvifManage& COnvifPage::Onvif() const {
    // The cast is unchecked: the owner has to be a DraventMainDialog, and its session must exist
    // before a page calls this.
    return *static_cast<DraventMainDialog*>(Owner())->Onvif();
}

int COnvifPage::RefuseUnloaded() {
    Owner()->ShowLoadFailure(*this);
    return 0;
}

void COnvifPage::ShowUpdateResult(bool success, const QString& detail) {
    MessageBox(QStringLiteral("Message"),
               success ? QStringLiteral("Update Success") : QStringLiteral("Update Fail"), detail, ui::kMbOk);
}

void COnvifPage::NoteReloaded() {
    Owner()->NoteShownValues();
}

void COnvifPage::ShowConflict(const QStringList& lines, const QString& next,
                              const std::vector<int>& controls) {
    // Marks left by an earlier conflict go first, so only the controls of this one stand out.
    ClearMarks();
    MarkConflicting(controls);
    const QString then = next.isEmpty()
                             ? QStringLiteral(
                                   "The page now shows the device's settings where you changed nothing; "
                                   "your changes stay on it, marked where the device holds something "
                                   "else. Save again to write what the page shows.")
                             : next;
    MessageBox(QStringLiteral("Message"),
               QStringLiteral("Not saved: another client changed these meanwhile."),
               lines.join(u'\n') + QStringLiteral("\n\n") + then, ui::kMbOk | ui::kMbIconWarning);
}

COnvifPage::ControlValues COnvifPage::ControlsNow() const {
    ControlValues values;
    for (const ui::ControlSpec& spec : Template().controls) {
        // A negative id is not looked up. The null pointer then fails each cast below, so the
        // control adds no value, just as a read-only edit does.
        QWidget* control = spec.id < 0 ? nullptr : GetDlgItem(spec.id);
        if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && !edit->isReadOnly())
            values.emplace_back(spec.id, edit->text());
        else if (const auto* list = qobject_cast<const QComboBox*>(control))
            values.emplace_back(spec.id, list->currentText());
        else if (const auto* address = qobject_cast<const ui::IpAddressCtrl*>(control))
            values.emplace_back(spec.id, address->Text());
        else if (const auto* box = qobject_cast<const QAbstractButton*>(control); box && box->isCheckable())
            values.emplace_back(spec.id, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return values;
}

void COnvifPage::ShowControls(const ControlValues& values) {
    for (const auto& [id, text] : values) {
        QWidget* control = GetDlgItem(id);
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            const int row = list->findText(text, Qt::MatchExactly);
            // A text the list no longer offers is dropped, and the reloaded choice stays. A row
            // that is already current is skipped too, so its pick is not replayed.
            if (row < 0 || row == list->currentIndex()) continue;
            list->setCurrentIndex(row);
            // Qt emits activated only for a user's pick, not for setCurrentIndex, so it is raised
            // here to run what hangs on the pick.
            Q_EMIT list->activated(row);
        } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
            // click() toggles the box and emits clicked as a user's press would; setChecked would
            // leave clicked handlers out.
            if (box->isChecked() != (text == u'1')) box->click();
        } else if (auto* address = qobject_cast<ui::IpAddressCtrl*>(control)) {
            address->SetText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(text);
        }
    }
}

void COnvifPage::TakeConflict(const QStringList& lines, const std::function<bool()>& reload) {
    // Must be taken before reload, which overwrites the controls and may renew loadedControls_. A
    // pair counts as an edit when its id and text are not in the old snapshot.
    const ControlValues now = ControlsNow();
    ControlValues edits;
    for (const auto& value : now)
        if (std::find(loadedControls_.begin(), loadedControls_.end(), value) == loadedControls_.end())
            edits.push_back(value);
    // A failed reload is reported, but the edits are still put back and the conflict is still
    // shown.
    if (!reload()) Owner()->ShowLoadFailure(*this);
    ShowControls(edits);
    // The second comparison runs against the snapshot the reload left. Loaded 25, edited to 30: if
    // the device now holds 20, the 30 stays and is marked; if it now holds 30 as well, nothing is
    // marked.
    std::vector<int> marked;
    for (const auto& value : edits)
        if (std::find(loadedControls_.begin(), loadedControls_.end(), value) == loadedControls_.end())
            marked.push_back(value.first);
    ShowConflict(lines, QString(), marked);
}

COnvifTabDialog::COnvifTabDialog(setup::CMainDialog* owner) : setup::CBaseTabDialog(0, kTemplateId, owner) {}

int COnvifTabDialog::ShowSetup(const QRect& rect) {
    // The base call can resize this window, and resizeEvent would then show the selected page a
    // second time; the flag makes it ignore those events.
    placing_ = true;
    const int placed = setup::CBaseTabDialog::ShowSetup(rect);
    placing_ = false;
    return placed;
}

void COnvifTabDialog::resizeEvent(QResizeEvent* event) {
    setup::CBaseTabDialog::resizeEvent(event);
    if (placing_ || !isVisible()) return;
    setup::CSetupInterface* selected = SelectedPage();
    // The other pages are hidden before the selected one is shown in the new placeholder area; the
    // selected page itself is not hidden first.
    for (int i = 0; i < TabCount(); ++i)
        if (TabPage(i) && TabPage(i) != selected) TabPage(i)->HideSetup();
    if (selected) selected->ShowSetup(PlaceholderRect());
}

namespace {

QString OnvifSentence(QString text) {
    // Trimming comes first so that trailing blanks don't hide a closing mark: "No reply " becomes
    // "No reply.", "Retry?" stays, and an empty text stays empty rather than turning into a lone
    // full stop.
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) text += u'.';
    return text;
}

}  // namespace

QString FailureSentences(int result, const QString& detail) {
    // The outer trim removes the joining space when either sentence is empty.
    return (OnvifSentence(FromAnsi(COnvifManage::ErrorText(result))) + u' ' + OnvifSentence(detail))
        .trimmed();
}

void soapMessageBox(setup::CSetupInterface& page, int result) {
    if (result == 0) return;
    COnvifManage* onvif = static_cast<DraventMainDialog*>(page.Owner())->Onvif();
    // Without a session the box still appears, with the result's text and an empty detail.
    setup::ShowMessageBox(&page, QStringLiteral("Error"), FromAnsi(COnvifManage::ErrorText(result)),
                          onvif ? OnvifSentence(FromAnsi(onvif->GetLastErrorText())) : QString(),
                          ui::kMbOk | ui::kMbIconError);
}

}  // namespace dravent
