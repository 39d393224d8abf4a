#include "nvr/pages/sys_user.h"

#include <QPainter>
#include <QTreeWidgetItem>

#include <algorithm>

#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/unit_fields.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr std::array<int, 3> kUserButtonImages = {1026, 1026, 1027};
constexpr int kUsersFullString = 136;
constexpr int kNoUserChosenString = 137;
constexpr int kDeleteUserString = 141;
constexpr int kFreeSlotString = 496;

std::string UserKey(int slot, const char* field) {
    std::string key;
    FormatStringA(key, "user%d_%s", slot + 1, field);
    return key;
}

// The slot (0..9) a "user<d>_..." key belongs to, any case; -1 for another key.
int UserSlotOfKey(const std::string& key) {
    if (key.size() < 6 || !EqualsNoCase(key.substr(0, 4), "user")) return -1;
    size_t at = 4;
    int d = 0;
    while (at < key.size() && key[at] >= '0' && key[at] <= '9' && d <= kUserSlots)
        d = d * 10 + (key[at++] - '0');
    if (at == 4 || at >= key.size() || key[at] != '_' || d < 1 || d > kUserSlots) return -1;
    return d - 1;
}

// Slot d as a table holds it, the password decoded.
CUser UserOfTable(const TokenTable* table, int d) {
    CUser user;
    user.id = TokenTableGet(table, UserKey(d, "id"));
    user.password = UrlDecode(TokenTableGet(table, UserKey(d, "pw")).c_str());
    user.level = IntOfValue(TokenTableGet(table, UserKey(d, "level"))) - 1;
    user.playback = IntOfValue(TokenTableGet(table, UserKey(d, "playback_enable")));
    user.ptz = IntOfValue(TokenTableGet(table, UserKey(d, "ptz_enable")));
    user.backup = IntOfValue(TokenTableGet(table, UserKey(d, "backup_enable")));
    return user;
}

// An account's fields: one unit.
constexpr std::tuple kUserFields{&CUser::id,       &CUser::password, &CUser::level,
                                 &CUser::playback, &CUser::ptz,      &CUser::backup};

std::string UserNumberText(int value) {
    return std::to_string(value);
}

// A language string's one "%d" (or "%s") with the number, as plain text.
std::wstring FillUserCount(const std::wstring& text, int number) {
    const size_t at = text.find(L"%d");
    if (at == std::wstring::npos) return FillPlaceholder(text, std::to_wstring(number));
    return text.substr(0, at) + std::to_wstring(number) + text.substr(at + 2);
}

}  // namespace

CSysUser::CSysUser() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CSysUser::OnInitDialog() {
    list_ = new CTextLV(this);
    list_->setGeometry(30, 50, 660, 235);
    AttachControl(list_, kListId);
    ListInsertColumns(
        list_, {{LangString(37), 40}, {LangString(56), 160}, {LangString(177), 160}, {LangString(362), 294}});
    MakeTextButton(this, 1, QPoint(318, 295), kUserButtonImages, LangString(300));
    MakeTextButton(this, 2, QPoint(448, 295), kUserButtonImages, LangString(302));
    MakeTextButton(this, 3, QPoint(578, 295), kUserButtonImages, LangString(301));
    Bind(1, ui::kClicked, [this] { AddUser(); });
    Bind(2, ui::kClicked, [this] { EditUser(); });
    Bind(3, ui::kClicked, [this] { DeleteUser(); });
    return false;
}

std::intptr_t CSysUser::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

int CSysUser::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    // Every slot stays where the recorder has it; a free one (empty id) is read too, so that what is
    // written into it later is compared with what it holds.
    for (int d = 0; d < kUserSlots; ++d)
        current_[d] = UserOfTable(CurrentTable(), d);
    loaded_ = current_;
    written_ = current_;
    marked_.fill(false);
    list_->DeleteAllItems();
    for (int row = 0; row < kUserSlots; ++row)
        ShowRow(row);
    return 1;
}

int CSysUser::ApplyControls() {
    // The page keeps what the recorder wrote itself (written_).
    if (NotingShownValues()) return 1;
    // Only a field that differs from the one in the request is rewritten, so values the user left go
    // out as the recorder wrote them ("05", an empty level of a free slot).
    for (int d = 0; d < kUserSlots; ++d) {
        const CUser& user = current_[d];
        CUser& sent = written_[d];
        // A new account goes whole: its rights as numbers, not the free slot's empty texts.
        if (sent.id.empty() && !user.id.empty()) sent = CUser{"", "", -2, -1, -1, -1};
        if (user.id != sent.id) SetValue(UserKey(d, "id"), user.id);
        // The reply holds the password encoded and the request encodes it again: always the decoded text.
        SetOwnValue(UserKey(d, "pw"), user.password);
        if (user.level != sent.level) SetValue(UserKey(d, "level"), UserNumberText(user.level + 1));
        if (user.playback != sent.playback)
            SetValue(UserKey(d, "playback_enable"), UserNumberText(user.playback));
        if (user.ptz != sent.ptz) SetValue(UserKey(d, "ptz_enable"), UserNumberText(user.ptz));
        if (user.backup != sent.backup) SetValue(UserKey(d, "backup_enable"), UserNumberText(user.backup));
        sent = user;
    }
    return 1;
}

int CSysUser::SaveSetup() {
    const int result = CSubSetup::SaveSetup();
    if (result == 200) {
        loaded_ = current_;
        // Written: no row holds a conflict any more.
        marked_.fill(false);
        for (int row = 0; row < kUserSlots; ++row)
            ShowRow(row);
    }
    return result;
}

bool CSysUser::KeyEdited(size_t index) const {
    const int slot = UserSlotOfKey((*CurrentTable())[index].key);
    return slot < 0 ? CSubSetup::KeyEdited(index) : current_[slot] != loaded_[slot];
}

bool CSysUser::TakeFreshValues(const TokenTable& fresh) {
    UserSlots theirs;
    // A field the read no longer has is not another client's change: it stands as loaded (and is not sent).
    TokenTable seen = LoadedTable() != nullptr ? *LoadedTable() : TokenTable();
    for (const CTokenA& now : fresh)
        TokenTableSet(&seen, now.key, now.value);
    for (int d = 0; d < kUserSlots; ++d)
        theirs[d] = UserOfTable(&seen, d);
    // An id is taken as the user dialog's check takes it: without regard to case.
    const auto heldAt = [&theirs](const std::string& id) {
        for (int t = 0; t < kUserSlots; ++t)
            if (EqualsNoCase(theirs[t].id, id)) return t;
        return -1;
    };
    std::vector<int> clashes;  // slots, and the slot the recorder's line is about
    std::vector<int> told;
    std::vector<int> movedTo;  // the free slots added accounts moved to
    for (int d = 0; d < kUserSlots; ++d) {
        const CUser& mine = current_[d];
        const CUser& base = loaded_[d];
        if (mine == base) continue;
        const bool added = base.id.empty() && !mine.id.empty();
        if (added) {
            // Another account of that id now: the user's would be its double.
            if (const int held = heldAt(mine.id); held >= 0) {
                clashes.push_back(d);
                told.push_back(held);
                NoteConflictLead(kIdTakenString);
                continue;
            }
            if (theirs[d].id.empty()) continue;
            // Its slot was filled meanwhile: it takes one free now (one the user left, free on the recorder).
            int target = -1;
            for (int t = 0; t < kUserSlots && target < 0; ++t)
                if (current_[t] == loaded_[t] && theirs[t].id.empty()) target = t;
            if (target < 0) {
                clashes.push_back(d);
                told.push_back(d);
                NoteConflictLead(kNoFreeSlotString);
                continue;
            }
            current_[target] = mine;
            current_[d] = loaded_[d];
            movedTo.push_back(target);
            continue;
        }
        // The account is one unit: left by the recorder, or changed there as the user did, it is the
        // user's; any other change meanwhile (a delete of an account the user edited, a change of one
        // the user deleted) is a conflict.
        if (theirs[d] == base || theirs[d] == mine || (mine.id.empty() && theirs[d].id.empty())) continue;
        clashes.push_back(d);
        told.push_back(d);
    }
    TokenTable decoded(fresh);
    for (int d = 0; d < kUserSlots; ++d) {
        const std::string key = UserKey(d, "pw");
        if (const CTokenA* pw = fresh.Find(key)) TokenTableSet(&decoded, key, UrlDecode(pw->value.c_str()));
    }
    const bool moved = !movedTo.empty();
    // A slot freed meanwhile that an added account moved to: the recorder's free slot is its base.
    for (int t : movedTo)
        for (const char* field : {"id", "pw", "level", "playback_enable", "ptz_enable", "backup_enable"})
            if (const CTokenA* now = decoded.Find(UserKey(t, field))) TakeTheirValue(now->key, now->value);
    if (moved) ApplyControls();
    if (clashes.empty()) {
        if (moved)
            for (int row = 0; row < kUserSlots; ++row)
                ShowRow(row);
        return CSubSetup::TakeFreshValues(decoded);
    }
    // Nothing is written. What the recorder holds becomes the base of every slot, the user's edits stay
    // over it in the slots that clash (marked), and the list shows the recorder's accounts elsewhere.
    for (int d = 0; d < kUserSlots; ++d) {
        const bool clash = std::find(clashes.begin(), clashes.end(), d) != clashes.end();
        if (!clash && current_[d] != loaded_[d]) continue;
        // An account in conflict stays the user's whole (never theirs with the user's fields over it).
        if (clash) {
            marked_[d] = true;
        } else {
            current_[d] = theirs[d];
        }
        // An added account stays an addition over a free base: the next save looks for a free slot
        // again, and deleting it leaves the account another client put in its slot.
        if (!clash || !loaded_[d].id.empty() || current_[d].id.empty()) loaded_[d] = theirs[d];
        written_[d] = theirs[d];
        for (const char* field : {"id", "pw", "level", "playback_enable", "ptz_enable", "backup_enable"})
            if (const CTokenA* now = decoded.Find(UserKey(d, field))) TakeTheirValue(now->key, now->value);
    }
    ApplyControls();
    for (int row = 0; row < kUserSlots; ++row)
        ShowRow(row);
    std::sort(told.begin(), told.end());
    told.erase(std::unique(told.begin(), told.end()), told.end());
    for (int d : told)
        NoteConflict(AccountText(d, theirs[d]));
    return false;
}

std::wstring CSysUser::AccountText(int slot, const CUser& user) const {
    std::wstring text = LangString(56) + L" " + std::to_wstring(slot + 1) + L": ";
    if (user.id.empty()) return text + LangString(kFreeSlotString);
    text += ToWide(user.id);
    if (user.level >= 0 && user.level <= 2)
        text += L" (" + UserLevelName(MainDialog()->Lang(), user.level) + L"; " + RightsText(user) + L")";
    return text;
}

int CSysUser::IsModified() {
    return current_ != loaded_ ? 1 : 0;
}

std::wstring CSysUser::RightsText(const CUser& user) const {
    std::wstring text = LangString(78);
    if (user.level == 2) text += L", " + LangString(359) + L", " + LangString(272);
    if (user.playback != 0) text += L", " + LangString(360);
    if (user.ptz != 0) text += L", PTZ";
    if (user.backup != 0) text += L", " + LangString(50);
    return text;
}

void CSysUser::ShowRow(int row) {
    if (list_->GetItemCount() <= row) ListInsertRow(list_, row, {std::to_wstring(row + 1)});
    // A row whose edits met another client's change is marked until saved.
    list_->SetItemText(row, 0, QString::number(row + 1) + (marked_[row] ? QStringLiteral(" *") : QString()));
    const CUser& user = current_[row];
    const bool shown = !user.id.empty() && user.level >= 0 && user.level <= 2;
    list_->SetItemText(row, 1, shown ? QString::fromStdWString(ToWide(user.id)) : QString());
    list_->SetItemText(
        row, 2, shown ? QString::fromStdWString(UserLevelName(MainDialog()->Lang(), user.level)) : QString());
    const QString rights = shown ? QString::fromStdWString(RightsText(user)) : QString();
    list_->SetItemText(row, 3, rights);
    // The rights may run past their column in a long language: the whole text shows on hover.
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setToolTip(3, rights);
}

int CSysUser::SelectedUser() {
    const std::vector<int> rows = ListGetSelectedRows(list_, 1);
    if (!rows.empty() && rows[0] < kUserSlots && !current_[rows[0]].id.empty()) return rows[0];
    Tell(kNoUserChosenString);
    return -1;
}

void CSysUser::AddUser() {
    // A new user takes the first free slot.
    const auto free =
        std::find_if(current_.begin(), current_.end(), [](const CUser& u) { return u.id.empty(); });
    if (free == current_.end()) return TellText(FillUserCount(LangString(kUsersFullString), kUserSlots));
    const int slot = static_cast<int>(free - current_.begin());
    CDlgEditUser dialog(MainDialog()->Lang(), MainDialog()->logoBitmapId, &current_, this);
    if (dialog.DoModal() != ui::kIdOk) return;
    current_[slot] = dialog.user;
    ShowRow(slot);
}

void CSysUser::EditUser() {
    const int row = SelectedUser();
    if (row < 0) return;
    CDlgEditUser dialog(MainDialog()->Lang(), MainDialog()->logoBitmapId, nullptr, this);
    dialog.user = current_[row];
    if (dialog.DoModal() != ui::kIdOk) return;
    current_[row] = dialog.user;
    ShowRow(row);
}

void CSysUser::DeleteUser() {
    const int row = SelectedUser();
    if (row < 0) return;
    if (ui::MessageBox(this, QString::fromStdWString(LangString(kDeleteUserString)), QString(),
                       ui::kMbOkCancel) != ui::kIdOk)
        return;
    // The slot is freed in place: the users after it keep their slots.
    current_[row] = CUser{};
    ShowRow(row);
}

void CSysUser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kPageBackground);
    Rect frame{0, 20, width(), 330};
    DrawGroupCaption(painter, kGroupPanelColor, LangString(361), frame);
}

std::vector<UnitDecl> CSysUser::Units() const {
    return {{"user#", {"user#_*"}}};
}

}  // namespace nvr
