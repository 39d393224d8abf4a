#include "nvr/core/sub_setup.h"

#include <QKeyEvent>

#include <algorithm>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

ui::DialogTemplate AsChildPage(ui::DialogTemplate tpl) {
    tpl.style |= ui::kChildDialog;
    return tpl;
}

// Sets the page's busy flag for as long as it lives.
class BusyScope {
public:
    explicit BusyScope(CSubSetup& page) : page_(page) { page_.SetBusy(1); }
    ~BusyScope() { page_.SetBusy(0); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CSubSetup& page_;
};

}  // namespace

CSubSetup::CSubSetup(ui::DialogTemplate tpl) : ui::Dialog(AsChildPage(std::move(tpl))) {}

CSubSetup::~CSubSetup() = default;

void CSubSetup::Create(CBaseMainDlg* main) {
    main_ = main;
    setParent(main);
    ui::Dialog::Create();
}

int CSubSetup::SaveSetup() {
    // A page without a write code (information, maintenance) has nothing the
    // recorder could store.
    if (writeCode_ == 0) return kReplyOk;
    if (main_ == nullptr) return kTransportFailed;
    std::string query;
    BuildQuery(query);
    std::string rawHeaders;
    std::string reply;
    int answered;
    {
        BusyScope busy(*this);
        // The answer is read also where the page does not judge it: a
        // refused credential means nothing was stored.
        answered = main_->HttpRequest(kSetupPath, query.c_str(), &rawHeaders, &reply, 1, 0);
    }
    // Unjudged, a write the recorder took without answering (it may have
    // moved to the new address) counts as saved.
    if (!answered && replyCheck_) return kTransportFailed;
    if (answered && IsCredentialRefused(rawHeaders, reply)) return kReplyRefused;
    // A reply such as 'res=200&x=1' reports 200 as well, and then the values
    // are stored: the page must not count as modified after a save it reported.
    if (replyCheck_ && !IsWriteAccepted(reply) && ReplyCode(reply) != kReplyOk) return ReplyCode(reply);
    TakeCurrentAsLoaded();
    return kReplyOk;
}

void CSubSetup::SendUnanswered() {
    if (writeCode_ == 0 || main_ == nullptr) return;
    std::string query;
    BuildQuery(query);
    BusyScope busy(*this);
    main_->HttpRequest(kSetupPath, query.c_str(), nullptr, nullptr, 0, 0);
}

void CSubSetup::TakeCurrentAsLoaded() {
    if (current_) loaded_ = std::make_unique<TokenTable>(*current_);
}

int CSubSetup::Load() {
    const int loaded = LoadSetup();
    readFailed_ = loaded == 0;
    return loaded;
}

int CSubSetup::SaveAndReload() {
    const int result = CSubSetup::SaveSetup();
    if (result == kReplyOk) {
        Load();
        update();
    }
    return result;
}

int CSubSetup::IsModified() {
    return IsModifiedExcept({});
}

int CSubSetup::IsModifiedExcept(std::initializer_list<const char*> ignoredKeys) const {
    if (!current_ || !loaded_) return 0;
    const size_t n = std::min(current_->size(), loaded_->size());
    for (size_t i = 0; i < n; ++i) {
        const CTokenA& token = (*current_)[i];
        const bool ignored = std::any_of(ignoredKeys.begin(), ignoredKeys.end(),
                                         [&token](const char* key) { return EqualsNoCase(token.key, key); });
        if (!ignored && !EqualsNoCase(token.value, (*loaded_)[i].value)) return 1;
    }
    return 0;
}

bool CSubSetup::ValueChanged(const std::string& key) const {
    return !EqualsNoCase(GetValue(key), GetLoadedValue(key));
}

void CSubSetup::BuildQuery(std::string& query) {
    FormatStringA(query, "setup_code=%d", writeCode_);
    if (current_) query += TokenQuery(*current_);
}

int CSubSetup::SplitReply(const std::string& reply, CStrListA& list, std::unique_ptr<TokenTable>& table) {
    list.Split(reply, "&");
    table = TokenTableFromList(list);
    return table ? 1 : 0;
}

int CSubSetup::ParseReply(const std::string& reply) {
    if (splitList_.Split(reply, "&") == 0) return 0;
    current_.reset();
    loaded_ = TokenTableOf(splitList_);
    if (!EqualsNoCase(loaded_->front().value, "200")) return 0;
    current_ = std::make_unique<TokenTable>(*loaded_);
    return 1;
}

const std::string& CSubSetup::GetLoadedValue(const std::string& key) const {
    return TokenTableGet(loaded_.get(), key);
}

const std::string& CSubSetup::GetValue(const std::wstring& key) const {
    return TokenTableGet(current_.get(), key);
}

const std::string& CSubSetup::GetValue(const std::string& key) const {
    return TokenTableGet(current_.get(), key);
}

int CSubSetup::SetValue(const std::wstring& key, const std::wstring& value) {
    return TokenTableSet(current_.get(), key, value);
}

int CSubSetup::SetValue(const std::wstring& key, const std::string& value) {
    return TokenTableSet(current_.get(), key, value);
}

int CSubSetup::SetValue(const std::string& key, const std::wstring& value) {
    return TokenTableSet(current_.get(), key, ToNarrow(value));
}

int CSubSetup::SetValue(const std::string& key, const std::string& value) {
    return TokenTableSet(current_.get(), key, value);
}

int CSubSetup::ReplyCode(const std::string& reply) const {
    return nvr::ReplyCode(reply);
}

void CSubSetup::ActionCodesToText(const std::string& wire, std::string& text) const {
    nvr::ActionCodesToText(wire, text);
}

void CSubSetup::ChannelListToText(const std::string& wire, std::string& text) const {
    nvr::ChannelListToText(wire, text);
}

void CSubSetup::ActionTextToCodes(const std::string& text, std::string& wire) const {
    nvr::ActionTextToCodes(text, wire);
}

void CSubSetup::ChannelTextToList(const std::string& text, std::string& wire) const {
    nvr::ChannelTextToList(text, wire);
}

int CSubSetup::CheckDwellValue(const std::string& text) {
    if (IsDwellValue(text)) return 1;
    Tell(kDwellValueString);
    return 0;
}

void CSubSetup::Tell(int stringId) {
    TellText(LangString(stringId));
}

void CSubSetup::TellText(const std::wstring& text) {
    ui::MessageBox(this, QString::fromStdWString(text), QString(), ui::kMbOk);
}

void CSubSetup::SetBusy(int busy) {
    busy_ = busy;
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

std::wstring CSubSetup::LangString(int id) const {
    return main_ != nullptr ? main_->GetString(id) : std::wstring();
}

int CSubSetup::ReadSetup(int readCode) {
    if (main_ == nullptr) return 0;
    std::string rawHeaders;
    std::string reply;
    int read;
    {
        BusyScope busy(*this);
        read = main_->HttpRequest(BuildReadPath(readCode).c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    }
    return read && ParseReply(reply) ? 1 : 0;
}

bool IsEnterOrEscape(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool CSubSetup::PreTranslateKey(QKeyEvent* event) {
    return IsEnterOrEscape(event);
}

}  // namespace nvr
