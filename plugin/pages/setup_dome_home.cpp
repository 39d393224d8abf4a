#include "plugin/pages/setup_dome_home.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_step_kinds.h"

#include <array>
#include <optional>

namespace setup {

namespace {

const QString kHomePath = QStringLiteral("/ptz/home_function.php");

QStringList Kinds() {
    return {QStringLiteral("None"), QStringLiteral("Preset"), QStringLiteral("Pattern"),
            QStringLiteral("Tour"), QStringLiteral("Auto Scan")};
}

const std::vector<KeyedList>& HomeLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    std::vector<int> seconds;
    for (int s = 10; s <= 240; s += 5)
        seconds.push_back(s);
    static const std::vector<KeyedList> lists = {
        {"home_function", CSetupDomeHome::kIdHomeFunction, QStringLiteral("* Function"), Kinds(), {}, 0},
        {"home_waiting_time", CSetupDomeHome::kIdWaitingTime, QStringLiteral("* Waiting Time"),
         NumberTexts({{10, 240, 5}}), seconds},
        {"home_function_use", CSetupDomeHome::kIdHomeUse, QStringLiteral("* Function Use"), offOn},
        {"home_boot_function", CSetupDomeHome::kIdBootFunction, QStringLiteral("* Function"), Kinds(), {}, 0},
        {"home_boot_function_use", CSetupDomeHome::kIdBootUse, QStringLiteral("* Function Use"), offOn},
    };
    return lists;
}

constexpr const char* kHomeQueryKeys[] = {"home_function",         "home_number",
                                          "home_waiting_time",     "home_function_use",
                                          "home_boot_function",    "home_boot_function_number",
                                          "home_boot_function_use"};

ui::DialogTemplate HomeTemplate() {
    using ui::Ctl;
    const std::vector<KeyedList>& lists = HomeLists();
    ui::DialogTemplate tpl{CSetupDomeHome::kTemplateId};
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("Home Function Setting")});
    AppendListRows(tpl.controls, std::span(lists).first(1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("* Function No.")});
    tpl.controls.push_back({CSetupDomeHome::kIdHomeNumber, Ctl::Combo});
    AppendListRows(tpl.controls, std::span(lists).subspan(1, 1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("Sec")});
    AppendListRows(tpl.controls, std::span(lists).subspan(2, 1));
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("Power On Setting")});
    AppendListRows(tpl.controls, std::span(lists).subspan(3, 1));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("* Function No.")});
    tpl.controls.push_back({CSetupDomeHome::kIdBootNumber, Ctl::Combo});
    AppendListRows(tpl.controls, std::span(lists).subspan(4, 1));
    return tpl;
}

using Kind = DomeStepKind;

// The kind a function list's position stands for; null for "None" and for no selection.
const Kind* KindOf(int position) {
    return position >= 1 && position <= 4 ? &kDomeStepKinds[position - 1] : nullptr;
}

// The device's list text of a kind (empty without a kind); nothing when the
// request failed or was refused.
std::optional<QString> FetchList(CMainDialog& owner, const Kind* kind) {
    QString query = QStringLiteral("app=get&");
    if (kind) query += QStringLiteral("method=") + QLatin1String(kind->method);
    if (!owner.SendRequest(kHomePath, query, CMainDialog::kRequestTimeoutMs)) return std::nullopt;
    const SetupReply reply(owner.ReplyText());
    if (reply.Int("res") != 200) return std::nullopt;
    return kind ? reply.Text(kind->listKey) : QString();
}

// One entry per piece of "n,n,...": the number it starts with (empty pieces skipped).
void FillNumbers(QComboBox* numbers, const QString& text) {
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

const std::vector<Function>& Functions() {
    static const std::vector<Function> functions = {
        {CSetupDomeHome::kIdHomeFunction,
         CSetupDomeHome::kIdHomeNumber,
         {CSetupDomeHome::kIdHomeNumber, CSetupDomeHome::kIdWaitingTime, CSetupDomeHome::kIdHomeUse},
         "home_number"},
        {CSetupDomeHome::kIdBootFunction,
         CSetupDomeHome::kIdBootNumber,
         {CSetupDomeHome::kIdBootNumber, CSetupDomeHome::kIdBootUse},
         "home_boot_function_number"},
    };
    return functions;
}

const Function& FunctionOf(int kindId) {
    return Functions()[kindId == CSetupDomeHome::kIdHomeFunction ? 0 : 1];
}

}  // namespace

CSetupDomeHome::CSetupDomeHome(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, HomeTemplate(), owner, kHomePath, HomeLists(), kHomeQueryKeys) {
    Bind(kIdHomeFunction, ui::kSelChange, [this] { OnSelchangeHomeFunction(); });
    Bind(kIdBootFunction, ui::kSelChange, [this] { OnSelchangePowerOnFunction(); });
}

void CSetupDomeHome::OnSelchangeHomeFunction() {
    FetchNumbers(kIdHomeFunction);
}

void CSetupDomeHome::OnSelchangePowerOnFunction() {
    FetchNumbers(kIdBootFunction);
}

void CSetupDomeHome::FetchNumbers(int kindId) {
    const Function& function = FunctionOf(kindId);
    auto* numbers = Item<QComboBox>(function.numberId);
    numbers->clear();
    // A new kind has no number until one is chosen or fetched.
    ShowDeviceNumber(numbers, QString::number(kNoNumber));
    auto follow = [&](bool on) {
        for (int id : function.follows)
            EnableDlgItem(id, on);
    };
    follow(true);
    const int kind = ui::GetCurSel(Item<QComboBox>(function.kindId));
    // Refused or unanswered: the list stays empty and open.
    const std::optional<QString> list = kind == 0 ? QString() : FetchList(*Owner(), KindOf(kind));
    if (!list) return;
    if (list->isEmpty()) {
        FillNumberedEntries(numbers, {QStringLiteral("---")}, std::array{kNoNumber});
        follow(false);
    } else {
        FillNumbers(numbers, *list);
    }
    ui::SetCurSel(numbers, 0);
}

void CSetupDomeHome::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    for (const Function& function : Functions()) {
        FetchNumbers(function.kindId);
        // The stored number stays, also when its list could not be fetched.
        ShowDeviceNumber(Item<QComboBox>(function.numberId), DeviceText(reply, function.numberKey));
    }
}

QString CSetupDomeHome::KeyValue(const char* key) const {
    for (const Function& function : Functions())
        if (qstrcmp(key, function.numberKey) == 0)
            return DeviceNumberValue(Item<QComboBox>(function.numberId));
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
