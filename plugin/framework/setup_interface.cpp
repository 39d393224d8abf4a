#include "plugin/framework/setup_interface.h"

#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/page_edits.h"
#include "plugin/framework/unit_text.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace setup {

// ---- SetupReply ----

SetupReply::SetupReply(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator) {
    Parse(text, keySeparator, pairSeparator);
}

void SetupReply::Parse(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator) {
    map_.Parse(text, keySeparator, pairSeparator);
    raw_ = QString::fromWCharArray(text);
}

void SetupReply::NoteRead(const char* key) const {
    if (watch_ && watch_->Recording()) watch_->NoteRead(QString::fromUtf8(key));
}

QString SetupReply::Text(const char* key) const {
    NoteRead(key);
    return QString::fromStdWString(map_.Get(QString::fromUtf8(key).toStdWString()));
}

int SetupReply::Int(const char* key) const {
    return TextToInt(Text(key));
}

bool SetupReply::Has(const char* key) const {
    NoteRead(key);
    std::wstring value;
    return map_.TryGet(QString::fromUtf8(key).toStdWString(), value) != 0;
}

int TextToInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
        ++i;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ShowMessageBox(QWidget* owner, const QString& title, const QString& mainInstruction,
                   const QString& content, unsigned type) {
    ui::TaskDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.mainInstruction = mainInstruction;
    request.content = content;
    request.type = type;
    request.width = 430;
    return ui::TaskDialog(request);
}

QString QueryPair(const QString& key, const QString& value) {
    return u'&' + key + u'=' + value;
}

QString QueryPair(const char* key, const QString& value) {
    return QueryPair(QString::fromLatin1(key), value);
}

QString QueryPair(const char* key, int value) {
    return QueryPair(key, QString::number(value));
}

QString SetQuery(const QueryPairs& pairs) {
    QString query = QStringLiteral("app=set");
    for (const auto& [key, value] : pairs)
        query += QueryPair(key, value);
    return query;
}

QString FormatStreamKey(int channel, int stream, const char* suffix) {
    return QStringLiteral("ch%1_strm%2%3").arg(channel).arg(stream).arg(QString::fromUtf8(suffix));
}

QString FormatRegionKey(int index, const char* suffix) {
    return QStringLiteral("md_rgn%1%2").arg(index).arg(QString::fromUtf8(suffix));
}

QString FormatIPFilterKey(int index, const char* suffix) {
    return QStringLiteral("ipfilter%1%2").arg(index).arg(QString::fromUtf8(suffix));
}

QString FormatMaskingKey(int index, const char* suffix) {
    return QStringLiteral("masking%1%2").arg(index).arg(QString::fromUtf8(suffix));
}

// ---- CSetupInterface ----

namespace {

ui::DialogTemplate ChildTemplate(ui::DialogTemplate tpl) {
    tpl.style |= ui::kChildDialog;
    return tpl;
}

}  // namespace

CSetupInterface::CSetupInterface(int pageId, ui::DialogTemplate tpl, CMainDialog* owner)
    : ui::Dialog(ChildTemplate(std::move(tpl)), owner),
      owner_(owner),
      pageId_(pageId),
      kept_(std::make_unique<KeptValues>()) {}

CSetupInterface::~CSetupInterface() = default;

bool CSetupInterface::OnInitDialog() {
    // A laid-out page keeps its rows at the top, however tall the page area is, and takes the width its host
    // gives it, even below its template's: its rows scroll when they need more.
    if (QBoxLayout* rows = Rows()) {
        rows->addStretch(1);
        setMinimumWidth(0);
    }
    return true;
}

bool CSetupInterface::PreTranslateKey(QKeyEvent* event) {
    return event->key() == Qt::Key_Escape;
}

int CSetupInterface::Place(const QRect& rect) {
    setGeometry(rect);
    raise();
    show();
    return 1;
}

int CSetupInterface::ShowSetup(const QRect& rect) {
    const int placed = Place(rect);
    if (!Load()) owner_->ShowLoadFailure(*this);
    return placed;
}

namespace {

// Answers every box without showing it: a page's query is built once after
// its load only to learn what its untouched controls render.
class QuietPrompts : public ui::PromptHook {
public:
    QuietPrompts() : previous_(ui::SetPromptHook(this)) {}
    ~QuietPrompts() override { ui::SetPromptHook(previous_); }
    QuietPrompts(const QuietPrompts&) = delete;
    QuietPrompts& operator=(const QuietPrompts&) = delete;
    int MessageBox(const ui::MessageBoxRequest&) override { return ui::kIdCancel; }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdCancel; }
    int FileDialog(const ui::FileDialogRequest&, QString*) override { return ui::kIdCancel; }

private:
    ui::PromptHook* previous_;
};

}  // namespace

int CSetupInterface::LoadFromDevice() {
    SetLastLoadTime(0);  // a page that skips a load within a second reads the device this time
    ReadAgainAtNextLoad();
    return Load();
}

int CSetupInterface::Load() {
    // What this load reads replaces what was kept only when it read a reply:
    // a page that reads the device once per showing keeps its first load's.
    auto reading = std::make_unique<KeptValues>();
    laterReadKeys_.clear();
    reading->BeginLoad();
    reading_ = reading.get();
    replyRefused_ = false;
    const int loaded = LoadSetup();
    reading_ = nullptr;
    reading->EndLoad();
    loadFailed_ = !loaded || replyRefused_;
    // Whatever the load left chosen is what the page shows.
    for (ShownEntry& selector : selectors_)
        if (selector.list) selector.TakeChosen();
    if (loadFailed_) {
        kept_->Forget();
        return loaded;
    }
    if (!reading->Replied()) return loaded;
    shownControls_ = PageControlValues(*this);
    kept_ = std::move(reading);
    ++loads_;
    ClearMarks();
    kept_->SendAsRendered(renderedKeys_);
    kept_->ShownOnly(shownOnly_);
    kept_->KeepLists(lists_, lineLists_);
    kept_->KeepGroups(groups_, clocks_, cells_);
    // What the controls render right after the load is what the user has not touched. A page that
    // refuses its query now (no preset chosen yet) keeps the texts: its later read makes the baseline.
    QString baseline;
    if (RenderUntouched(baseline)) kept_->SetBaseline(baseline);
    return loaded;
}

bool CSetupInterface::RenderUntouched(QString& query) {
    const QueryPairs sent = lastSent_;
    bool rendered = false;
    {
        const QuietPrompts quiet;
        renderingUntouched_ = true;
        rendered = MakeSetupQuery(query);
        renderingUntouched_ = false;
    }
    lastSent_ = sent;
    return rendered;
}

void CSetupInterface::ShowUnreadEntry() {
    kept_->DropLaterRead();
}

void CSetupInterface::KeepList(const KeptList& list, int rows) {
    lists_.push_back(list);
    if (rows) listControls_.emplace_back(list.prefix, rows);
}

void CSetupInterface::KeepNamedLines(const KeptNamedLines& lines,
                                     std::function<std::vector<int>(const QString& name)> controls) {
    lineLists_.push_back(lines);
    if (controls) lineControls_.emplace_back(lines.key, std::move(controls));
}

std::vector<int> CSetupInterface::LineControls(const QString& key, const QString& name) const {
    for (const auto& [of, controls] : lineControls_)
        if (of == key) return controls(name);
    return {};
}

void CSetupInterface::KeepGroup(const KeptGroup& group, const std::vector<int>& controls) {
    groups_.push_back(group);
    unitControls_.emplace_back(group.keys, controls);
}

void CSetupInterface::KeepGroups(const std::vector<UnitRow>& rows) {
    for (const UnitRow& row : rows)
        KeepGroup({row.keys, row.label}, row.controls);
}

void CSetupInterface::KeepCells(const KeptCells& cells) {
    cells_.push_back(cells);
}

void CSetupInterface::KeepClock(const KeptClock& clock, const std::vector<int>& controls) {
    clocks_.push_back(clock);
    unitControls_.emplace_back(clock.keys, controls);
}

namespace {

constexpr const char* kConflictMark = "corvexaConflict";
const QColor kConflictColor{0xff, 0xd8, 0xa8};

}  // namespace

void ShowConflictMark(QWidget* control, bool marked) {
    control->setProperty(kConflictMark, marked ? QVariant(true) : QVariant());
    control->setStyleSheet(marked ? QStringLiteral("background-color: %1;").arg(kConflictColor.name())
                                  : QString());
}

std::vector<QWidget*> CSetupInterface::MarkedControls() const {
    std::vector<QWidget*> controls;
    for (const QPointer<QWidget>& control : marked_)
        if (control) controls.push_back(control);
    return controls;
}

std::vector<std::pair<QWidget*, int>> CSetupInterface::MarkedRows() const {
    std::vector<std::pair<QWidget*, int>> rows;
    for (const auto& [list, row] : markedRows_)
        if (list && row.isValid()) rows.emplace_back(list, row.row());
    return rows;
}

void CSetupInterface::ClearMarks() {
    for (const QPointer<QWidget>& control : marked_)
        if (control) ShowConflictMark(control, false);
    marked_.clear();
    // A row the list dropped meanwhile went with its mark.
    for (const auto& [list, row] : markedRows_)
        if (auto* view = qobject_cast<QAbstractItemView*>(list.data()); view && row.isValid())
            for (int column = 0; column < view->model()->columnCount(); ++column)
                view->model()->setData(view->model()->index(row.row(), column), QVariant(),
                                       Qt::BackgroundRole);
    markedRows_.clear();
}

void CSetupInterface::MarkConflicting(const std::vector<int>& ids) {
    for (int id : ids)
        if (QWidget* control = GetDlgItem(id); control && !control->property(kConflictMark).isValid()) {
            ShowConflictMark(control, true);
            marked_.emplace_back(control);
        }
}

void CSetupInterface::MarkConflictingRow(int listId, int row) {
    auto* list = Item<ui::ReportList>(listId);
    if (!list || row < 0 || row >= list->GetItemCount()) return;
    QAbstractItemModel* model = list->model();
    for (int column = 0; column < model->columnCount(); ++column)
        model->setData(model->index(row, column), kConflictColor, Qt::BackgroundRole);
    markedRows_.emplace_back(list, QPersistentModelIndex(model->index(row, 0)));
}

bool CSetupInterface::TakeConflicts(const std::vector<KeptConflict>& conflicts, const QString& rendered) {
    owner_->HidePopupMessage();
    // The user's edits: the controls that differ from what the load showed.
    const std::optional<ControlValues> noted = shownControls_;
    const ControlValues edits = noted ? EditedControls(*noted, PageControlValues(*this)) : ControlValues();
    // The page shows the device's values again where every edit can be put back after it (not rows or
    // lines the page keeps of its own, not an entry another pick would read).
    const bool reshow = noted && selectors_.empty() && lists_.empty() && lineLists_.empty() &&
                        std::none_of(edits.begin(), edits.end(), [](const auto& e) {
                            return qobject_cast<const QAbstractItemView*>(e.control.data()) != nullptr;
                        });
    kept_->TakeTheirs(conflicts, rendered);
    ClearMarks();
    std::vector<int> declared;
    for (const auto& [keys, controls] : unitControls_)
        declared.insert(declared.end(), controls.begin(), controls.end());
    const auto idOf = [this](QWidget* part) {
        QWidget* control = IdentifiedControl(part, *this);
        return control ? control->property("corvexaCtrlId").toInt() : 0;
    };
    // The rest of the page: the controls the device changed meanwhile, as they now show it.
    QStringList restTold;
    bool restShownOnly = false;
    int reloaded = 1;
    if (reshow) {
        reloaded = LoadFromDevice();
        owner_->NoteShownValuesNow();
        std::vector<int> told;
        for (const ControlValue& changed : EditedControls(*noted, PageControlValues(*this))) {
            const int id = idOf(changed.control.data());
            if (!id || std::find(told.begin(), told.end(), id) != told.end() ||
                std::find(declared.begin(), declared.end(), id) != declared.end())
                continue;
            told.push_back(id);
            if (const QString text = ControlNowText(GetDlgItem(id)); !text.isEmpty())
                restTold.push_back(text);
        }
        for (const ControlValue& edit : edits)
            PutBackValue(edit);
        // Another client changed only what the page shows in no control the user can change: no
        // conflict of the user's.
        const auto rest = std::find_if(conflicts.begin(), conflicts.end(),
                                       [](const KeptConflict& c) { return c.label.isEmpty(); });
        if (reloaded && rest != conflicts.end() && restTold.isEmpty() && !rest->held.empty()) {
            for (const auto& [key, value] : rest->held)
                if (!shownOnly_.contains(key)) shownOnly_.push_back(key);
            kept_->ShownOnly(shownOnly_);
            if (conflicts.size() == 1) return false;
            restShownOnly = true;
        }
    }
    QStringList told;
    for (const KeptConflict& conflict : conflicts) {
        if (conflict.label.isEmpty()) {
            if (restShownOnly) continue;
            // Named by the controls that show it; what no control shows, by its keys.
            if (restTold.isEmpty())
                for (const auto& [key, value] : conflict.held)
                    restTold.push_back(key + QStringLiteral(": now ") + value);
            told += restTold;
            std::vector<int> ids;
            for (const ControlValue& edit : edits)
                if (const int id = idOf(edit.control.data());
                    id && std::find(declared.begin(), declared.end(), id) == declared.end())
                    ids.push_back(id);
            MarkConflicting(ids);
            continue;
        }
        std::vector<int> ids;
        if (!conflict.line.isEmpty()) {
            ids = LineControls(conflict.keys.value(0),
                               conflict.shownAs.isEmpty() ? conflict.line : conflict.shownAs);
        } else {
            for (const auto& [keys, controls] : unitControls_)
                if (keys == conflict.keys) ids = controls;
        }
        // What the device holds now, as the unit's controls would show it.
        QString now = conflict.now;
        if (!conflict.held.empty() && !ids.empty()) {
            std::vector<QWidget*> controls;
            for (int id : ids)
                controls.push_back(GetDlgItem(id));
            now = UnitShownText(controls, conflict.keys, conflict.held);
        }
        told.push_back(now.isEmpty() ? conflict.label : conflict.label + QStringLiteral(": ") + now);
        MarkConflicting(ids);
        for (const auto& [prefix, rows] : listControls_)
            if (!conflict.rowOf.isEmpty() && prefix == conflict.rowOf) MarkConflictingRow(rows, conflict.row);
    }
    MessageBox(
        QStringLiteral("Message"),
        QStringLiteral("Another client changed these settings on the device meanwhile. Nothing was saved."),
        told.join(u'\n') +
            (reshow ? QStringLiteral("\n\nThe page now shows the device's settings, and your changes "
                                     "stay on it, marked. Save again to write what the page shows.")
                    : QStringLiteral("\n\nYour changes stay on the page, marked. Save again to write "
                                     "them over the device's settings.")),
        ui::kMbOk | ui::kMbIconWarning);
    if (!reloaded) owner_->ShowLoadFailure(*this);
    return true;
}

bool CSetupInterface::RefusedMarks(const QString& query) {
    if (!query.contains(QChar::ReplacementCharacter) &&
        !query.contains(QStringLiteral("%EF%BF%BD"), Qt::CaseInsensitive))
        return false;
    ClearMarks();
    std::vector<int> ids;
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (edit->text().contains(QChar::ReplacementCharacter))
            if (QWidget* control = IdentifiedControl(edit, *this))
                ids.push_back(control->property("corvexaCtrlId").toInt());
    MarkConflicting(ids);
    MessageBox(QStringLiteral("Message"), QStringLiteral("Nothing was saved."),
               QStringLiteral("A text on this page holds characters the device sent in no known encoding "
                              "(shown as \uFFFD). Saving them would replace the device's own. Type that text "
                              "anew without them and save again."),
               ui::kMbOk | ui::kMbIconWarning);
    return true;
}

std::function<std::optional<QString>()> CSetupInterface::OwnerReadAgain(const QString& path,
                                                                        const QString& query) {
    return [this, path, query]() -> std::optional<QString> {
        SetupReply reply;
        if (!owner_->ReadAgain(path, query)) return std::nullopt;
        reply.Parse(owner_->ReplyText());
        if (!owner_->ReplyAccepted(reply)) return std::nullopt;
        return QString::fromWCharArray(owner_->ReplyText());
    };
}

void CSetupInterface::ShowLaterRead(const SetupReply& reply,
                                    const std::function<void(const SetupReply&)>& show,
                                    std::function<std::optional<QString>()> again) {
    // The owner's reply: its request is the read to make again.
    if (!again && owner_->LastQuery() && reply.Raw() == QString::fromWCharArray(owner_->ReplyText()))
        again = OwnerReadAgain(owner_->LastPath(), *owner_->LastQuery());
    SetupReply watched = reply;
    if (reading_) {
        // Read within a load: part of it.
        reading_->TakeReply(reply.Raw(), again);
        watched.WatchReads(reading_);
        show(watched);
        return;
    }
    // After a failed load, or with nothing kept, a save sends what it renders anyway.
    if (loadFailed_ || !kept_->Replied()) {
        show(reply);
        return;
    }
    KeptValues later;
    later.BeginLoad();
    later.TakeReply(reply.Raw(), again);
    watched.WatchReads(&later);
    show(watched);
    later.EndLoad();
    laterReadKeys_ = later.ReadKeys();
    QString rendered;
    const bool made = RenderUntouched(rendered);
    kept_->TakeLaterRead(later, made ? std::optional<QString>(rendered) : std::nullopt);
}

void CSetupInterface::ShownEntry::TakeChosen() {
    row = list->currentIndex();
    count = list->count();
    entry.reset();
    if (row >= 0) entry = std::pair{list->itemText(row), list->itemData(row)};
}

void CSetupInterface::DeclareReadingSelector(QComboBox* list) {
    selectors_.push_back({list, std::nullopt});
    selectors_.back().TakeChosen();
}

std::vector<QComboBox*> CSetupInterface::ReadingSelectors() const {
    std::vector<QComboBox*> lists;
    for (const ShownEntry& selector : selectors_)
        if (selector.list) lists.push_back(selector.list);
    return lists;
}

void CSetupInterface::NoteShownEntry(QComboBox* list) {
    for (ShownEntry& selector : selectors_)
        if (selector.list == list) selector.TakeChosen();
    // What a pick shows is the device's: only what the user changes after it is an edit.
    if (!reading_) {
        shownControls_ = PageControlValues(*this);
        owner_->NoteShownValues();
    }
}

int CSetupInterface::TakeBackPick(QComboBox* list, bool told) {
    int row = -1;
    for (const ShownEntry& selector : selectors_) {
        if (selector.list != list || !selector.entry) continue;
        for (int i = 0; i < list->count() && row < 0; ++i)
            if (list->itemText(i) == selector.entry->first && list->itemData(i) == selector.entry->second)
                row = i;
        // An entry the page renamed since (the analytics rule's "<n>-motion") keeps its row.
        if (row < 0 && list->count() == selector.count) row = selector.row;
    }
    ui::SetCurSel(list, row);
    if (!told) owner_->ShowLoadFailure(*this);
    return row;
}

bool CSetupInterface::ShowPickedRead(QComboBox* list, const std::optional<SetupReply>& reply,
                                     const std::function<void(const SetupReply&)>& show) {
    if (!reply) {
        TakeBackPick(list);
        return false;
    }
    ShowLaterRead(*reply, show);
    NoteShownEntry(list);
    return true;
}

const QStringList& CSetupInterface::ReadKeys() const {
    return kept_->ReadKeys();
}

const QString* CSetupInterface::ShownText(const QString& key) const {
    return kept_->ShownText(key);
}

int CSetupInterface::HideSetup() {
    hide();
    return 1;
}

bool CSetupInterface::LoadReply(SetupReply& reply) {
    return LoadReply(reply, QStringLiteral("app=get"));
}

bool CSetupInterface::LoadReply(SetupReply& reply, const QString& query) {
    // A reply read outside a load changes controls the baseline does not know.
    if (!reading_) kept_->Forget();
    if (reading_) reply.WatchReads(reading_);
    const bool accepted = owner_->SendRequest(cgiPath_, query, owner_->RequestTimeout()) &&
                          (reply.Parse(owner_->ReplyText()), owner_->ReplyAccepted(reply));
    if (reading_ && accepted)
        reading_->TakeReply(QString::fromWCharArray(owner_->ReplyText()), OwnerReadAgain(cgiPath_, query));
    if (reading_ && !accepted) replyRefused_ = true;
    return accepted;
}

namespace {

// The device's text of a switch and the state it was shown in, on its check box.
constexpr const char* kSwitchText = "corvexaSwitchText";
constexpr const char* kSwitchShown = "corvexaSwitchShown";

}  // namespace

void CSetupInterface::ShowCheck(int id, const QString& deviceValue) {
    const int ticked = TextToInt(deviceValue) != 0 ? 1 : 0;
    CheckDlgButton(id, ticked);
    // No text (often no such key on this model) keeps nothing: the box sends 0 or 1.
    if (QWidget* box = GetDlgItem(id)) {
        box->setProperty(kSwitchText, deviceValue);
        box->setProperty(kSwitchShown, deviceValue.isEmpty() ? QVariant() : QVariant(ticked));
    }
}

QString CSetupInterface::CheckText(int id) const {
    const int ticked = IsDlgButtonChecked(id) == 1 ? 1 : 0;
    const QWidget* box = GetDlgItem(id);
    if (box && box->property(kSwitchShown).isValid() && box->property(kSwitchShown).toInt() == ticked)
        return box->property(kSwitchText).toString();
    return QString::number(ticked);
}

QString CSetupInterface::NumberEditText(int id) const {
    const QString text = GetDlgItemText(id);
    const auto* edit = Item<QLineEdit>(id);
    if (edit && ui::ShowsProgramText(edit) && !text.isEmpty()) return text;
    return QString::number(TextToInt(text));
}

bool CSetupInterface::RefusedBeforeLoad() {
    if (loaded_) return false;
    owner_->ShowLoadFailure(*this);
    return true;
}

void CSetupInterface::KeepLoadedPairs(const SetupReply& reply, const QueryPairs& shown) {
    loadedPairs_.clear();
    for (const auto& [key, value] : shown)
        loadedPairs_.push_back({key, {value, reply.Has(key.toUtf8().constData())}});
}

QueryPairs CSetupInterface::SentPairs(const QueryPairs& pairs) {
    QueryPairs sent;
    for (const auto& pair : pairs) {
        const auto loaded = std::find_if(loadedPairs_.begin(), loadedPairs_.end(),
                                         [&pair](const auto& l) { return l.first == pair.first; });
        const bool unreported = loaded != loadedPairs_.end() && !loaded->second.sentByDevice;
        if (!unreported || loaded->second.value != pair.second) sent.push_back(pair);
    }
    lastSent_ = sent;
    return sent;
}

bool CSetupInterface::ChangedSinceLoad(const QString& key, const QString& value) const {
    const auto loaded = std::find_if(loadedPairs_.begin(), loadedPairs_.end(),
                                     [&key](const auto& l) { return l.first == key; });
    return loaded == loadedPairs_.end() || loaded->second.value != value;
}

bool CSetupInterface::EditedSinceLoad(const QString& key, const QString& value) const {
    if (renderingUntouched_) return false;
    const QString* base = kept_->BaselineValue(key);
    return !base || *base != value;
}

bool CSetupInterface::PortAccepted(const QString& key, const QString& sent, int id, const QString& label) {
    if (!ChangedSinceLoad(key, sent)) return true;
    bool number = false;
    const int value = GetDlgItemText(id).toInt(&number);
    if (number && value >= 1 && value <= 65535) return true;
    MessageBox(QStringLiteral("Message"), QString(),
               QStringLiteral("The %1 must be a number from 1 to 65535.").arg(label),
               ui::kMbOk | ui::kMbIconWarning);
    if (QWidget* edit = GetDlgItem(id)) edit->setFocus();
    return false;
}

int CSetupInterface::SaveSetup() {
    // After a failed load the controls hold no device's values: nothing to send.
    if (loadFailed_) {
        owner_->ShowLoadFailure(*this);
        return 0;
    }
    QString query;
    lastSent_.clear();
    // A page that refused its values has said why; nothing goes to the device.
    if (!MakeSetupQuery(query)) return 0;
    const QString rendered = query;
    query = kept_->Untouched(rendered);
    if (RefusedMarks(query)) return 0;
    // Such a page sends its own requests, or has nothing to send: nothing is left waiting.
    if (std::optional<int> shortcut = owner_->SaveShortcut(*this, query)) {
        TakeSave();
        return *shortcut;
    }

    owner_->ShowPopupMessage(QStringLiteral("Saving..."), 0);
    // What the user left goes as the device holds it now: another client may have changed it since
    // the load. Unread, nothing is written. (A change between this read and the write is still lost:
    // the device has no lock.)
    if (!kept_->ReadAgainNow(rendered)) {
        // Given up by the user: nothing was sent and the page keeps its edits (CMainDialog::SaveShownPage).
        if (ui::WaitGivenUp(this)) {
            NoteStoppedBeforeWrite();
            owner_->HidePopupMessage();
            return 0;
        }
        owner_->ShowPopupMessage(owner_->SaveFailedText(), 1);
        return 0;
    }
    std::vector<KeptConflict> conflicts;
    query = kept_->Untouched(rendered, &conflicts);
    if (!conflicts.empty()) return TakeConflicts(conflicts, rendered) ? 0 : SaveSetup();
    // A page that no longer shows what the device holds shows it again once the save is taken; so
    // does a page with a clock, whose base is then the device's clock, not the one it sent.
    const bool stale = kept_->KeptTheirs(rendered, query) || !clocks_.empty();
    const int sent = owner_->SendRequest(cgiPath_, query, owner_->RequestTimeout());
    if (!sent && !owner_->Client().RequestSent()) NoteStoppedBeforeWrite();
    const SetupReply reply(sent ? owner_->ReplyText() : L"");
    // Every failure is told. Once the request reached the device (a close or time-out before the
    // whole reply, a refusing status or body) the page shows again what the device holds; a device
    // that could not be reached at all leaves the input for another try.
    if (!sent || !owner_->ReplyAccepted(reply)) {
        // The user gave the wait up: the device may still take the save. The page keeps its edits (a
        // reload now would fail at once and leave the page unsavable), and the window tells the user that
        // the save was not confirmed (CMainDialog::SaveShownPage).
        if (!sent && ui::WaitGivenUp(this)) {
            owner_->HidePopupMessage();
            return 0;
        }
        owner_->ShowPopupMessage(owner_->SaveFailedText(), 1);
        if (!owner_->Client().RequestSent()) return 0;
        // The device kept its own values: the page shows them, not what the refused save sent.
        LoadFromDevice();
        OnSaveFailed(owner_->SaveFailureCode(reply));
        return sent;
    }
    // The device now holds what was sent.
    TakeSave();
    TakeSavedAddresses(*this);
    OnSaveTaken();
    kept_->TakeSent(rendered, query);
    shownControls_ = PageControlValues(*this);
    for (const auto& [key, value] : lastSent_)
        for (auto& [loadedKey, loaded] : loadedPairs_)
            if (loadedKey == key) loaded = {value, true};
    ClearMarks();
    const int loads = loads_;
    const QPointer<CSetupInterface> alive(this);
    owner_->RunSaveFollowUp(*this, query, reply);
    owner_->InvokeHostCallback(0, sent, cgiPath_, query);
    if (alive && stale && loads == loads_ && isVisible()) {
        if (!LoadFromDevice()) owner_->ShowLoadFailure(*this);
        owner_->NoteShownValues();
    }
    return sent;
}

int CSetupInterface::Save() {
    saveTaken_ = false;
    stoppedBeforeWrite_ = false;
    return SaveSetup();
}

int CSetupInterface::ApplyAllSetup() {
    if (loadFailed_) {
        owner_->ShowLoadFailure(*this);
        return 0;
    }
    QString query;
    if (!MakeSetupQuery(query)) return 0;
    query = kept_->Untouched(query);
    owner_->InvokeHostCallback(1, 1, cgiPath_, query);
    return 1;
}

// ---- CSetupHideCover ----

namespace {

constexpr char kCoverFollowerName[] = "corvexaCoverFollower";

// Keeps a cover over its frame wherever the page's layout later moves or sizes the frame.
class HideCoverFollower : public QObject {
public:
    HideCoverFollower(QWidget* cover, const QWidget* frame) : QObject(cover), cover_(cover), frame_(frame) {}
    void Place() {
        if (frame_) cover_->setGeometry(frame_->geometry().adjusted(-5, -3, 5, 7));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (watched == frame_ && placed) Place();
        return false;
    }

private:
    QWidget* cover_;
    QPointer<const QWidget> frame_;
};

}  // namespace

CSetupHideCover::CSetupHideCover(QWidget* page)
    : ui::Dialog(ui::DialogTemplate{3514, QString(), 437, 163, {}, ui::kChildDialog}, page) {
    setAutoFillBackground(true);
}

void CSetupHideCover::Cover(const QWidget* frame) {
    setEnabled(false);
    // Beside the frame, so that it moves with it when the page scrolls.
    if (frame->parentWidget() && parentWidget() != frame->parentWidget()) setParent(frame->parentWidget());
    delete findChild<QObject*>(QString::fromLatin1(kCoverFollowerName), Qt::FindDirectChildrenOnly);
    auto* follower = new HideCoverFollower(this, frame);
    follower->setObjectName(QString::fromLatin1(kCoverFollowerName));
    // Watching changes nothing in the frame.
    const_cast<QWidget*>(frame)->installEventFilter(follower);
    follower->Place();
    raise();
    show();
}

}  // namespace setup
