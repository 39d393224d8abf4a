/*
 * Gives the pages a shared way to read and write one device path and to send back list values they
 * could not show. LoadPage fetches the reply, ShowTextChoice or ShowTextOption puts it into a list
 * and marks it, and the matching value method later reads those marks to decide what a save may
 * carry. AccountSetQuery and PostToDevice then build and send the save. The marks live as
 * properties on the list itself, so show must run before value.
 */
#include "plugin/wistra/wistra_page.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/option_tables.h"

#include <QComboBox>

namespace wistra {

namespace {

// Set on a list whose key the last reply lacked.
constexpr const char* kKeyAbsent = "wistraKeyAbsent";
// The reply key the list was last filled from; TextChoiceValue looks it up in ReadKeys().
constexpr const char* kKey = "wistraKey";

}  // namespace

CWistraPage::CWistraPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner, const char* name)
    : setup::CSetupInterface(pageId, std::move(tpl), owner),
      path_(QStringLiteral("/admin/%1.html").arg(QString::fromLatin1(name))) {
    SetCgiPath(path_);
}

bool CWistraPage::LoadPage(setup::SetupReply& reply, const QString& extra) {
    // PostToDevice sends to CgiPath(), not path_, so a path changed since the last load stays in
    // force for posts until this line restores it.
    SetCgiPath(path_);
    const setup::DeviceConnection& c = Owner()->Connection();
    QString query = QStringLiteral("app=get&user=%1&pwd=%2").arg(c.user, c.password);
    // The test is against -1, not zero: channel 0 is a real channel and goes out as a "ch" pair.
    // The caller's extra text is appended as it is, so it must bring its own leading "&".
    if (channel_ != kNoChannel) query += setup::QueryPair("ch", channel_);
    return LoadReply(reply, query + extra);
}

QString CWistraPage::AccountSetQuery(const setup::QueryPairs& pairs) const {
    const setup::DeviceConnection& c = Owner()->Connection();
    setup::QueryPairs all = {{QStringLiteral("user"), c.user}, {QStringLiteral("pwd"), c.password}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    return setup::SetQuery(all);
}

// False covers both a request that failed and a reply the owner dialog refused; the caller cannot
// tell them apart.
bool CWistraPage::PostToDevice(const QString& query) {
    if (!Owner()->SendRequest(CgiPath(), query, setup::CMainDialog::kRequestTimeoutMs)) return false;
    return Owner()->ReplyAccepted(setup::SetupReply(Owner()->ReplyText()));
}

void CWistraPage::ShowTextChoice(QComboBox* list, int row, const setup::SetupReply& reply, const char* key) {
    if (!list) return;
    setup::ShowDeviceChoice(list, row, reply.Text(key));
    // Written on every show, present or absent, so that a mark from an earlier reply cannot
    // outlive a reload.
    list->setProperty(kKeyAbsent, !reply.Has(key));
    list->setProperty(kKey, QString::fromUtf8(key));
}

// Three outcomes to tell apart: a text to send, an empty text for a missing list or a key left out
// of the save, and nullopt, after the user was warned, which means there is no value to go on
// with.
std::optional<QString> CWistraPage::TextChoiceValue(QComboBox* list, const QString& label,
                                                    const std::function<QString(int)>& valueOf, bool inSave) {
    if (!list) return QString();
    // No selected row alone is not enough: with the key present it means a device text that
    // matches no row, and that kept text is still sent back below.
    if (ui::GetCurSel(list) < 0 && list->property(kKeyAbsent).toBool()) {
        // While the page holds what its load read, a key the device left out that the
        // user did not pick is left out of the save (kept_values.h): the other edits go.
        if (inSave && ReadKeys().contains(list->property(kKey).toString())) return QString();
        MessageBox(QStringLiteral("Message"), QString(),
                   QStringLiteral("Select a value for \"%1\": the device sent none.").arg(label),
                   ui::kMbOk | ui::kMbIconWarning);
        return std::nullopt;
    }
    return setup::DeviceChoiceValue(list, valueOf);
}

void CWistraPage::ShowTextOption(int id, const setup::SetupReply& reply, const char* key) {
    auto* list = Item<QComboBox>(id);
    if (!list) return;
    setup::ShowDeviceOption(list, reply.Text(key));
    list->setProperty(kKeyAbsent, !reply.Has(key));
    list->setProperty(kKey, QString::fromUtf8(key));
}

std::optional<QString> CWistraPage::TextOptionValue(int id, const QString& label, bool inSave) {
    auto* list = Item<QComboBox>(id);
    if (!list) return QString();
    // The empty valueOf is never called: TextChoiceValue tests the same two conditions again and
    // returns before it would use it.
    if (ui::GetCurSel(list) < 0 && list->property(kKeyAbsent).toBool())
        return TextChoiceValue(list, label, {}, inSave);
    return setup::DeviceOptionValue(list);
}

QString NumberText(const setup::SetupReply& reply, const char* key) {
    // A key that is present with an empty value stays empty; only a missing key becomes "0".
    return reply.Has(key) ? reply.Text(key) : QStringLiteral("0");
}

uint64_t UnsignedFromText(const QString& text) {
    bool ok = false;
    // Base 0 lets the prefix choose: "0x1F" gives 31, "010" gives 8 and " 42 " gives 42. An empty
    // text or "12ab" fails and gives 0, the same as a real zero.
    const qulonglong value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

ui::ControlSpec FreeTextSpec(int id, unsigned style) {
    return setup::FilterEditSpec(id, style, setup::CFilterEdit::Refused::QueryOnly);
}

ui::ControlSpec DigitsSpec(int id) {
    return {id, ui::Ctl::Edit, {}, {}, ui::kNumber};
}

}  // namespace wistra
