/*
 * Runs a page on which a function is chosen by kind and by the number of the stored sequence it
 * starts. The tables at the top hand the keyed list base its lists, query keys and layout for one
 * of two builds; the number lists are left out of the list tables and are worked here. After a
 * load the base shows the kinds first, then the numbers of each kind are fetched from the device
 * and the stored number is put over them. KeyValue answers for the number keys and passes the
 * others on to the base.
 */
#include "plugin/pages/setup_dome_home.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_step_kinds.h"

#include <array>
#include <optional>

namespace setup {

namespace {

using HomePage = CSetupDomeHome;

const QString kPardeenHomePath = QStringLiteral("/ptz/home_function.php");
const QString kOstrelHomePath = QStringLiteral("/ptz/home.php");

const QString& HomePath(bool ostrel) {
    return ostrel ? kOstrelHomePath : kPardeenHomePath;
}

// The order is part of the protocol between this list and KindOf: position 0 is no kind, positions
// 1 to 4 pick entries 0 to 3 of kDomeStepKinds.
QStringList Kinds() {
    return {QStringLiteral("None"), QStringLiteral("Preset"), QStringLiteral("Pattern"),
            QStringLiteral("Tour"), QStringLiteral("Auto Scan")};
}

// One value for each text of the waiting time list, so the range and step must match the {10, 240,
// 5} given beside it in HomeLists. Position 0 is 10 and position 4 is 30 in both.
std::vector<int> WaitingSeconds() {
    std::vector<int> seconds;
    for (int s = 10; s <= 240; s += 5)
        seconds.push_back(s);
    return seconds;
}

// HomeTemplate cuts these tables by position, so a list added or moved here moves on the page too.
// The tables are static, which keeps the returned reference valid after the call.
const std::vector<KeyedList>& HomeLists(bool ostrel) {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> pardeen = {
        {"home_function", HomePage::kIdHomeFunction, QStringLiteral("* Function"), Kinds(), {}, 0},
        {"home_waiting_time", HomePage::kIdWaitingTime, QStringLiteral("* Waiting Time"),
         NumberTexts({{10, 240, 5}}), WaitingSeconds()},
        {"home_function_use", HomePage::kIdHomeUse, QStringLiteral("* Function Use"), offOn},
        {"home_boot_function", HomePage::kIdBootFunction, QStringLiteral("* Function"), Kinds(), {}, 0},
        {"home_boot_function_use", HomePage::kIdBootUse, QStringLiteral("* Function Use"), offOn},
    };
    static const std::vector<KeyedList> ostrelLists = {
        {"home_function", HomePage::kOstrelIdHomeFunction, QStringLiteral("* Function"), Kinds(), {}, 0},
        {"home_waiting_time", HomePage::kOstrelIdWaitingTime, QStringLiteral("* Waiting Time"),
         NumberTexts({{10, 240, 5}}), WaitingSeconds()},
        {"home_function_use", HomePage::kIdHomeUse, QStringLiteral("* Function Use"), offOn},
    };
    return ostrel ? ostrelLists : pardeen;
}

// home_number and home_boot_function_number have no entry in HomeLists; KeyValue reads them from
// the number lists instead.
constexpr const char* kPardeenHomeKeys[] = {"home_function",         "home_number",
                                            "home_waiting_time",     "home_function_use",
                                            "home_boot_function",    "home_boot_function_number",
                                            "home_boot_function_use"};
constexpr const char* kOstrelHomeKeys[] = {"home_function", "home_number", "home_waiting_time",
                                           "home_function_use"};

// The arrays differ in length, seven keys against four, so each one becomes a span in its own
// return statement.
std::span<const char* const> HomeKeys(bool ostrel) {
    if (ostrel) return kOstrelHomeKeys;
    return kPardeenHomeKeys;
}

ui::DialogTemplate HomeTemplate(bool ostrel) {
    using ui::Ctl;
    const std::vector<KeyedList>& lists = HomeLists(ostrel);
    ui::DialogTemplate tpl{ostrel ? HomePage::kOstrelTemplateId : HomePage::kTemplateId};
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("Home Function Setting")});
    // The lists go in one at a time because the number list, which is in no table, has to stand
    // between the function and its waiting time, and "Sec" right after the time.
    AppendListRows(tpl.controls, std::span(lists).first(1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("* Function No.")});
    tpl.controls.push_back({ostrel ? HomePage::kOstrelIdHomeNumber : HomePage::kIdHomeNumber, Ctl::Combo});
    AppendListRows(tpl.controls, std::span(lists).subspan(1, 1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("Sec")});
    AppendListRows(tpl.controls, std::span(lists).subspan(2, 1));
    // The Ostrel table ends after three lists, so the cuts at 3 and 4 below would run past its
    // end.
    if (ostrel) return tpl;
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("Power On Setting")});
    AppendListRows(tpl.controls, std::span(lists).subspan(3, 1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("* Function No.")});
    tpl.controls.push_back({HomePage::kIdBootNumber, Ctl::Combo});
    AppendListRows(tpl.controls, std::span(lists).subspan(4, 1));
    return tpl;
}

using Kind = DomeStepKind;

// The kind a function list's position stands for; null for "None" and for no selection.
const Kind* KindOf(int position) {
    // Position 1 gives entry 0 and position 4 gives entry 3; the two bounds keep the index from
    // leaving that range.
    return position >= 1 && position <= 4 ? &kDomeStepKinds[position - 1] : nullptr;
}

// The device's list text of a kind (empty without a kind); nothing when the
// request failed or, when res counts, was refused.
std::optional<QString> FetchList(CMainDialog& owner, const QString& path, const Kind* kind, bool resCounts) {
    // Without a kind the query stays at the bare "app=get&", and only the success of the request
    // matters.
    QString query = QStringLiteral("app=get&");
    if (kind) query += QStringLiteral("method=") + QLatin1String(kind->method);
    if (!owner.SendRequest(path, query, CMainDialog::kRequestTimeoutMs)) return std::nullopt;
    const SetupReply reply(owner.ReplyText());
    // With resCounts the parsed reply is judged; without it CommandAccepted is handed a blank one,
    // so a refusal in the parsed reply is not looked at here.
    if (resCounts ? !owner.ReplyAccepted(reply) : !owner.CommandAccepted(SetupReply())) return std::nullopt;
    // An accepted request without a kind gives an empty text, not an empty optional: FetchNumbers
    // shows "---" for the first and stops at the second.
    return kind ? reply.Text(kind->listKey) : QString();
}

// One entry per piece of "n,n,...": the number it starts with (empty pieces skipped).
void FillNumbers(QComboBox* numbers, const QString& text) {
    // "1,3,,7" gives the entries 1, 3 and 7 with the same three values. The entry text is written
    // back from the parsed number, so what is shown and what is sent cannot differ.
    QStringList entries;
    std::vector<int> values;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        values.push_back(TextToInt(piece));
        entries << QString::number(values.back());
    }
    FillNumberedEntries(numbers, entries, values);
}

// A function list, its number list, the lists that are off while it has no
// number, and the key that sends the number.
struct Function {
    int kindId;
    int numberId;
    std::vector<int> follows;
    const char* numberKey;
};

// The Ostrel build has the home function only, and greys its number list alone.
std::span<const Function> Functions(bool ostrel) {
    // The home function must stay first: OnSelchangeHomeFunction and the fallback of FunctionOf
    // both take the front entry.
    static const std::vector<Function> pardeen = {
        {HomePage::kIdHomeFunction,
         HomePage::kIdHomeNumber,
         {HomePage::kIdHomeNumber, HomePage::kIdWaitingTime, HomePage::kIdHomeUse},
         "home_number"},
        {HomePage::kIdBootFunction,
         HomePage::kIdBootNumber,
         {HomePage::kIdBootNumber, HomePage::kIdBootUse},
         "home_boot_function_number"},
    };
    static const std::vector<Function> ostrelFunctions = {
        {HomePage::kOstrelIdHomeFunction,
         HomePage::kOstrelIdHomeNumber,
         {HomePage::kOstrelIdHomeNumber},
         "home_number"},
    };
    return ostrel ? ostrelFunctions : pardeen;
}

// An id that is not in the build's table falls back to the home function, so callers must pass an
// id of their own build.
const Function& FunctionOf(bool ostrel, int kindId) {
    for (const Function& function : Functions(ostrel))
        if (function.kindId == kindId) return function;
    return Functions(ostrel).front();
}

}  // namespace

// The build is asked of the owner again for each base argument, since ostrel_ is set only after
// the base has been constructed.
CSetupDomeHome::CSetupDomeHome(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, HomeTemplate(OstrelWindow(owner)), owner, HomePath(OstrelWindow(owner)),
                     HomeLists(OstrelWindow(owner)), HomeKeys(OstrelWindow(owner))),
      ostrel_(OstrelWindow(owner)) {
    Bind(ostrel_ ? kOstrelIdHomeFunction : kIdHomeFunction, ui::kSelChange,
         [this] { OnSelchangeHomeFunction(); });
    // Bound in both builds; the handler itself turns the Ostrel build away.
    Bind(kIdBootFunction, ui::kSelChange, [this] { OnSelchangePowerOnFunction(); });
    // A function goes with the number of what it runs.
    std::vector<UnitRow> groups = {
        {{QStringLiteral("home_function"), QStringLiteral("home_number")},
         QStringLiteral("Home function"),
         {ostrel_ ? kOstrelIdHomeFunction : kIdHomeFunction, ostrel_ ? kOstrelIdHomeNumber : kIdHomeNumber}}};
    if (!ostrel_)
        groups.push_back({{QStringLiteral("home_boot_function"), QStringLiteral("home_boot_function_number")},
                          QStringLiteral("Power-on function"),
                          {kIdBootFunction, kIdBootNumber}});
    KeepListsApart(groups);
}

void CSetupDomeHome::OnSelchangeHomeFunction() {
    FetchNumbers(Functions(ostrel_).front().kindId);
}

void CSetupDomeHome::OnSelchangePowerOnFunction() {
    // In the Ostrel build FunctionOf would answer this id with the home function, and the wrong
    // number list would be emptied and fetched again.
    if (!ostrel_) FetchNumbers(kIdBootFunction);
}

// Empties the number list, asks the device what the chosen kind offers and selects the first
// entry. The stored number is not known here; ShowReply puts it back afterwards.
void CSetupDomeHome::FetchNumbers(int kindId) {
    const Function& function = FunctionOf(ostrel_, kindId);
    auto* numbers = Item<QComboBox>(function.numberId);
    numbers->clear();
    // A new kind has no number until one is chosen or fetched.
    ShowDeviceNumber(numbers, QString::number(kNoNumber));
    auto follow = [&](bool on) {
        for (int id : function.follows)
            EnableDlgItem(id, on);
    };
    // Enabled before the request, because the return on a missing answer leaves things as they are
    // at that point. Lists greyed for an earlier "None" would otherwise stay grey.
    follow(true);
    const int kind = ui::GetCurSel(Item<QComboBox>(function.kindId));
    // Unanswered (or, in the Pardeen build, refused): the list stays empty and open.
    const std::optional<QString> list =
        kind == 0 ? QString() : FetchList(*Owner(), HomePath(ostrel_), KindOf(kind), !ostrel_);
    if (!list) return;
    if (list->isEmpty()) {
        // The single entry carries 255, so the number key still has a value to send. A Pardeen
        // "Tour" without any tours shows "---" and greys the number, waiting time and use lists;
        // the Ostrel build leaves its number list open in that case.
        FillNumberedEntries(numbers, {QStringLiteral("---")}, std::array{kNoNumber});
        // The Ostrel build greys the list for "None" only.
        follow(ostrel_ && kind != 0);
    } else {
        FillNumbers(numbers, *list);
    }
    ui::SetCurSel(numbers, 0);
    numbers->update();
}

void CSetupDomeHome::ShowReply(const SetupReply& reply) {
    // The base has to go first: FetchNumbers reads the kind from the function list, which must
    // already show the one in this reply.
    CKeyedListPage::ShowReply(reply);
    for (const Function& function : Functions(ostrel_)) {
        FetchNumbers(function.kindId);
        // The stored number stays, also when its list could not be fetched.
        ShowDeviceNumber(Item<QComboBox>(function.numberId), DeviceText(reply, function.numberKey));
    }
}

QString CSetupDomeHome::KeyValue(const char* key) const {
    // A number key is matched against the build's own table, so "home_number" reads a different
    // control in each build. Keys that match no entry belong to the base's lists.
    for (const Function& function : Functions(ostrel_))
        if (qstrcmp(key, function.numberKey) == 0)
            return DeviceNumberValue(Item<QComboBox>(function.numberId));
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
