#include "plugin/framework/kept_values.h"

#include "plugin/framework/kept_rows.h"

#include "plugin/framework/device_clock.h"
#include "plugin/protocol/codecs.h"

#include <QDateTime>
#include <QRegularExpression>

#include <QUrl>

#include <algorithm>
#include <map>
#include <vector>

namespace setup {

QueryPairs SplitQuery(const QString& query) {
    // One pass, each text copied once, the pairs' room made at once: a reply may be as long as the limit.
    QueryPairs pairs;
    pairs.reserve(static_cast<size_t>(query.count(u'&')) + 1);
    for (qsizetype from = 0; from < query.size();) {
        qsizetype end = query.indexOf(u'&', from);
        if (end < 0) end = query.size();
        const qsizetype at = end > from ? QStringView(query).sliced(from, end - from).indexOf(u'=') : 0;
        if (end == from) {
            // An empty piece: none.
        } else if (at < 0) {
            pairs.emplace_back(query.mid(from, end - from), QString());
        } else {
            pairs.emplace_back(query.mid(from, at), query.mid(from + at + 1, end - from - at - 1));
        }
        from = end + 1;
    }
    return pairs;
}

bool ReplyGarbled(const QString& text) {
    // One pass, no piece copied: a reply may be as long as the limit.
    for (const QStringView piece : QStringView(text).tokenize(u'&', Qt::SkipEmptyParts)) {
        const qsizetype at = piece.indexOf(u'=');
        if (at <= 0) return true;
        const QStringView key = piece.first(at).trimmed();
        if (key.isEmpty()) return true;
        for (QChar c : key)
            if (c.isSpace() || c == QChar::ReplacementCharacter) return true;
    }
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\r' && c != u'\n' && c != u'\t';
    });
}

void KeptValues::BeginLoad() {
    Forget();
    recording_ = true;
}

void KeptValues::Forget() {
    recording_ = false;
    replied_ = false;
    device_.Clear();
    shown_.Clear();
    read_.clear();
    readSet_.clear();
    baseline_.reset();
    baselineAt_.clear();
    sources_.clear();
    origin_.clear();
    shownMs_.clear();
    deviceMs_.clear();
    changedMeanwhile_ = false;
    laterAgain_ = {};
    laterKeys_.clear();
    laterSet_.clear();
}

void KeptValues::TakeReply(const QString& text, ReadAgain again) {
    replied_ = true;
    sources_.push_back(std::move(again));
    shownMs_.push_back(SteadyMs());
    deviceMs_.push_back(shownMs_.back());
    QueryPairs pairs = SplitQuery(text);
    device_.Reserve(pairs.size());
    for (auto& [key, value] : pairs)
        if (device_.Add(key, std::move(value))) NoteOrigin(key, sources_.size() - 1);
    shown_ = device_;
}

void KeptValues::NoteOrigin(const QString& key, size_t source) {
    // One lookup: a key not held yet is added, then given its source.
    const qsizetype before = origin_.size();
    size_t& at = origin_[key];
    if (origin_.size() != before) at = source;
}

void KeptValues::NoteRead(const QString& key) {
    if (!recording_) return;
    const qsizetype before = readSet_.size();
    readSet_.insert(key);
    if (readSet_.size() != before) read_.push_back(key);
    // A key the device left out is asked of the reply the page was reading.
    if (!sources_.empty()) NoteOrigin(key, sources_.size() - 1);
}

namespace {

// Row number and suffix of a key of list; none for another key.
std::optional<std::pair<int, QString>> KeptRowKey(const KeptList& list, const QString& key) {
    if (!key.startsWith(list.prefix)) return std::nullopt;
    qsizetype at = list.prefix.size();
    while (at < key.size() && key[at].isDigit())
        ++at;
    if (at == list.prefix.size() || at == key.size()) return std::nullopt;
    return std::make_pair(key.mid(list.prefix.size(), at - list.prefix.size()).toInt(), key.mid(at));
}

// Whether key is one of list's rows' (numbered from 1).
bool KeptRowOf(const KeptList& list, const QString& key) {
    const auto parsed = KeptRowKey(list, key);
    return parsed && parsed->first > 0;
}

// Each key's values in pairs, in turn, at one lookup a value: Next(key) gives the key's first value,
// then its second, ... (null once none is left), and how many it gave before.
class KeptValuesInTurn {
public:
    explicit KeptValuesInTurn(const QueryPairs& pairs) : pairs_(pairs), next_(pairs.size(), 0) {
        cursor_.reserve(static_cast<qsizetype>(pairs.size()));
        // From the last, so that each key's cursor ends on its first value (places from 1; 0: none).
        for (size_t i = pairs.size(); i-- > 0;) {
            size_t& first = cursor_[pairs[i].first].place;
            next_[i] = first;
            first = i + 1;
        }
    }
    const QString* Next(const QString& key, int* before) {
        Cursor& at = cursor_[key];
        *before = at.given++;
        if (!at.place) return nullptr;
        const size_t place = at.place - 1;
        at.place = next_[place];
        return &pairs_[place].second;
    }

private:
    struct Cursor {
        size_t place = 0;
        int given = 0;
    };
    const QueryPairs& pairs_;
    std::vector<size_t> next_;
    QHash<QString, Cursor> cursor_;
};

}  // namespace

std::vector<KeptRow> KeptValues::Rows(const KeptList& list, const QueryPairs& pairs, bool device) const {
    const auto parse = [&](const QString& key) { return KeptRowKey(list, key); };
    std::vector<int> numbers;
    std::map<int, KeptRow> rows;
    for (const auto& [key, value] : pairs) {
        const auto parsed = parse(key);
        if (!parsed || parsed->first <= 0) continue;
        if (device && !list.suffixes.contains(parsed->second)) continue;
        // Past the rows a count lets the page show: never read.
        if (device && !list.countKey.isEmpty() && parsed->first > list.maxRows) continue;
        if (!rows.contains(parsed->first)) numbers.push_back(parsed->first);
        KeptRow& row = rows[parsed->first];
        if (!KeptFindPair(row.values, parsed->second)) row.values.emplace_back(parsed->second, value);
    }
    if (device) {
        // The device's rows are its count's, in its numbering, each in the order the page writes, as
        // many as the page shows.
        const QString* count = list.countKey.isEmpty() ? nullptr : KeptFindPair(pairs, list.countKey);
        numbers.clear();
        if (count) {
            const int rowCount = std::min(TextToInt(*count), list.maxRows);
            for (int n = 1; n <= rowCount && rows.contains(n); ++n)
                numbers.push_back(n);
        } else {
            for (const auto& [n, row] : rows)
                if (static_cast<int>(numbers.size()) < list.maxRows) numbers.push_back(n);
        }
    }
    std::vector<KeptRow> ordered;
    for (int n : numbers) {
        KeptRow row = rows[n];
        if (device) {
            QueryPairs inOrder;
            for (const QString& suffix : list.suffixes)
                if (const QString* value = KeptFindPair(row.values, suffix))
                    inOrder.emplace_back(suffix, *value);
            row.values = std::move(inOrder);
        }
        if (!list.idSuffix.isEmpty())
            if (const QString* id = KeptFindPair(row.values, list.idSuffix)) row.id = *id;
        ordered.push_back(std::move(row));
    }
    return ordered;
}

bool KeptValues::InList(const QString& key) const {
    for (const KeptList& list : lists_) {
        if (!list.countKey.isEmpty() && key == list.countKey) return true;
        if (KeptRowOf(list, key)) return true;
    }
    return false;
}

const QString* KeptValues::Find(const QString& key) const {
    return device_.Find(key);
}

const QString* KeptValues::Shown(const QString& key) const {
    return shown_.Find(key);
}

bool KeptValues::ReadAgainNow(const QString& rendered) {
    if (!Active()) return true;
    // Only the reads that gave a key the save may send as the device's are made again.
    std::vector<bool> needed(sources_.size(), false);
    bool laterNeeded = false;
    for (const auto& [key, value] : SplitQuery(rendered)) {
        if (!readSet_.contains(key) || rendered_.contains(key)) continue;
        if (laterSet_.contains(key)) {
            laterNeeded = laterNeeded || bool(laterAgain_);
        } else if (const auto at = origin_.constFind(key); at != origin_.cend() && sources_[*at]) {
            needed[*at] = true;
        }
    }
    std::vector<std::optional<QueryPairs>> fresh(sources_.size());
    std::vector<std::int64_t> readMs = deviceMs_;
    for (size_t s = 0; s < sources_.size(); ++s) {
        if (!needed[s]) continue;
        const std::optional<QString> text = sources_[s]();
        if (!text || ReplyGarbled(*text)) return false;
        fresh[s] = SplitQuery(*text);
        readMs[s] = SteadyMs();
    }
    std::optional<IndexedPairs> later;
    if (laterNeeded) {
        const std::optional<QString> text = laterAgain_();
        if (!text || ReplyGarbled(*text)) return false;
        later = IndexedPairs(SplitQuery(*text));
    }
    const auto readAgain = [&](const QString& key) {
        if (laterSet_.contains(key)) return later.has_value();
        const auto at = origin_.constFind(key);
        return at != origin_.cend() && fresh[*at].has_value();
    };
    // The texts of the reads not made again stay; the others are the new replies' (first occurrence).
    IndexedPairs now;
    for (const auto& [key, value] : device_.Pairs())
        if (!readAgain(key)) now.Add(key, value);
    for (size_t s = 0; s < fresh.size(); ++s) {
        if (!fresh[s]) continue;
        for (const auto& [key, value] : *fresh[s]) {
            if ((!laterSet_.isEmpty() && laterSet_.contains(key)) || now.Contains(key)) continue;
            // Not a text this program can send back as the device holds it: as if left out.
            if (value.contains(QChar::ReplacementCharacter)) continue;
            // A key another reply gave first keeps that reply's text.
            auto origin = origin_.find(key);
            if (origin == origin_.end()) origin = origin_.insert(key, s);
            if (*origin == s) now.Add(key, value);
        }
    }
    if (later)
        for (const QString& key : laterKeys_)
            if (const QString* text = later->Find(key)) now.Add(key, *text);
    device_ = std::move(now);
    deviceMs_ = std::move(readMs);
    // Whether another client changed a key the page read (a clock's running on aside).
    QStringList running;
    for (const KeptClock& clock : clocks_)
        running << clock.dateKey << clock.timeKey;
    changedMeanwhile_ = std::any_of(clocks_.begin(), clocks_.end(),
                                    [this](const KeptClock& clock) { return ClockSetMeanwhile(clock); });
    for (const QString& key : read_) {
        if (running.contains(key) || !readAgain(key)) continue;
        const QString *was = Shown(key), *held = Find(key);
        changedMeanwhile_ =
            changedMeanwhile_ || (was == nullptr) != (held == nullptr) || (was && *was != *held);
    }
    return true;
}

bool KeptValues::KeptTheirs(const QString& rendered, const QString& sent) const {
    if (!changedMeanwhile_) return false;
    const auto ofRead = [this](const QString& query) {
        QueryPairs pairs;
        for (const auto& pair : SplitQuery(query))
            if (readSet_.contains(pair.first)) pairs.push_back(pair);
        return pairs;
    };
    return ofRead(rendered) != ofRead(sent);
}

std::int64_t KeptValues::ReadMs(const QString& key, bool theirs) const {
    const auto at = origin_.constFind(key);
    if (at == origin_.cend() || *at >= shownMs_.size()) return 0;
    return theirs ? deviceMs_[*at] : shownMs_[*at];
}

const KeptNamedLines* KeptValues::LineList(const QString& key) const {
    for (const KeptNamedLines& list : lineLists_)
        if (list.key == key) return &list;
    return nullptr;
}

namespace {

// A device's clock text as a time; invalid when it does not read as one.
QDateTime KeptClockTime(const QString* date, const QString* time) {
    static const QRegularExpression three(QStringLiteral("^\\s*(\\d+)\\s*[-:]\\s*(\\d+)\\s*[-:]\\s*(\\d+)"));
    if (!date || !time) return {};
    const QRegularExpressionMatch d = three.match(*date), t = three.match(*time);
    if (!d.hasMatch() || !t.hasMatch()) return {};
    const QDate day(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
    const QTime moment(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
    if (!day.isValid() || !moment.isValid()) return {};
    return QDateTime(day, moment, Qt::UTC);
}

// Sets key's first value in pairs (adds it; none: removes it).
void KeptPut(QueryPairs& pairs, const QString& key, const QString* value) {
    const auto at = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
    if (!value) {
        if (at != pairs.end()) pairs.erase(at);
    } else if (at != pairs.end()) {
        at->second = *value;
    } else {
        pairs.emplace_back(key, *value);
    }
}

QString KeptPairsText(const QueryPairs& pairs) {
    QStringList texts;
    for (const auto& [key, value] : pairs)
        texts.push_back(key + u'=' + value);
    return texts.join(QStringLiteral(", "));
}

// A device's text a request cannot carry as the device holds it: bytes in no encoding (read as
// U+FFFD), and on a page that sends texts as they stand what the device would decode ("%41", "&").
bool KeptCannotCarry(const QString& text, bool encoded) {
    static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
    if (text.contains(QChar::ReplacementCharacter)) return true;
    return !encoded && (text.contains(u'&') || text.contains(escape));
}

// A text rendered for a query stands for the device's text as it is, or percent-encoded.
bool KeptSameText(const QString& rendered, const QString& held) {
    return rendered == held || QUrl::fromPercentEncoding(rendered.toUtf8()) == held;
}

}  // namespace

const QString* KeptValues::BaseText(const QString& key) const {
    if (const QString* base = BaselineValue(key)) return base;
    return readSet_.contains(key) ? Shown(key) : nullptr;
}

std::optional<KeptConflict> KeptValues::UnitConflict(const QStringList& keys, const QString& label,
                                                     const IndexedPairs& rendered) const {
    bool mine = false, clash = false;
    QueryPairs now;
    for (const QString& key : keys) {
        const QString* base = BaseText(key);
        const QString* value = rendered.Find(key);
        const bool edited = value && (!base || *base != *value);
        // Only what the save writes of the unit is judged; a key the read leaves out goes unsent.
        const QString *was = Shown(key), *held = Find(key);
        const bool changed = value && held && (!was || *was != *held);
        mine = mine || edited;
        // Theirs differs from mine: a key they changed that the user left, or set otherwise.
        clash = clash || (changed && !(edited && KeptSameText(*value, *held)));
        if (held && (label.isEmpty() ? changed : true)) now.emplace_back(key, *held);
    }
    if (!mine || !clash) return std::nullopt;
    return KeptConflict{label, keys, {}, {}, KeptPairsText(now), now};
}

std::optional<QString> MergeCells(const QString& base, const QString& mine, const QString& theirs) {
    const auto bits = [](const QString& text) -> std::optional<qulonglong> {
        bool ok = false;
        const qulonglong value = text.trimmed().toULongLong(&ok, 0);
        return ok ? std::optional<qulonglong>(value) : std::nullopt;
    };
    const std::optional<qulonglong> b = bits(base), m = bits(mine), t = bits(theirs);
    if (!b || !m || !t) return std::nullopt;
    const qulonglong flipped = *m ^ *b;
    const qulonglong merged = (*t & ~flipped) | (*m & flipped);
    if (merged == *m) return mine;
    if (merged == *t) return theirs;
    const QString trimmed = mine.trimmed();
    if (!trimmed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) return QString::number(merged);
    return trimmed.left(2) +
           QStringLiteral("%1").arg(merged, static_cast<int>(trimmed.size() - 2), 16, QChar(u'0'));
}

QStringList KeptValues::RestOfPage(const QueryPairs& rendered) const {
    QSet<QString> declared;
    for (const KeptGroup& group : groups_)
        declared.unite(QSet<QString>(group.keys.begin(), group.keys.end()));
    for (const KeptClock& clock : clocks_)
        declared.unite(QSet<QString>(clock.keys.begin(), clock.keys.end()));
    for (const KeptNamedLines& lines : lineLists_)
        declared.insert(lines.key);
    for (const KeptCells& cells : cells_)
        declared.insert(cells.key);
    QStringList rest;
    for (const auto& [key, value] : rendered)
        if (readSet_.contains(key) && BaselineValue(key) && !laterSet_.contains(key) &&
            !rendered_.contains(key) && !shownOnly_.contains(key) && !InList(key)) {
            // A key once: inserting it into declared marks it taken.
            const qsizetype before = declared.size();
            declared.insert(key);
            if (declared.size() != before) rest.push_back(key);
        }
    return rest;
}

bool KeptValues::ClockSetMeanwhile(const KeptClock& clock) const {
    // Off from the base's clock run on, while the device keeps it by hand.
    const QString* heldMode = Find(clock.modeKey);
    if (!heldMode || *heldMode != clock.manualMode) return false;
    const QDateTime was = KeptClockTime(Shown(clock.dateKey), Shown(clock.timeKey));
    const QDateTime held = KeptClockTime(Find(clock.dateKey), Find(clock.timeKey));
    if (was.isValid() && held.isValid()) {
        const qint64 ran = (ReadMs(clock.dateKey, true) - ReadMs(clock.dateKey, false)) / 1000;
        return std::abs(was.addSecs(ran).secsTo(held)) > kClockSlackSeconds;
    }
    const auto text = [](const QString* t) { return t ? *t : QString(); };
    return text(Shown(clock.dateKey)) != text(Find(clock.dateKey)) ||
           text(Shown(clock.timeKey)) != text(Find(clock.timeKey));
}

std::optional<QueryPairs> KeptValues::MergeClock(const KeptClock& clock, const QueryPairs& rendered,
                                                 std::vector<KeptConflict>* conflicts) const {
    const QString* mode = KeptFindPair(rendered, clock.modeKey);
    const QString* baseMode = BaselineValue(clock.modeKey);
    // This computer's time is what that mode sends at every save: no edit while the mode stays.
    const bool computer = mode && baseMode && *mode == *baseMode && *mode == clock.computerMode;
    QStringList edited, changed;
    for (const QString& key : clock.keys) {
        const bool running = key == clock.dateKey || key == clock.timeKey;
        const QString* value = KeptFindPair(rendered, key);
        const QString* base = value ? BaseText(key) : BaselineValue(key);
        if ((value != nullptr) != (base != nullptr) || (value && *value != *base))
            if (!(running && computer)) edited.push_back(key);
        if (running || !value) continue;
        const QString *was = Shown(key), *held = Find(key);
        if (held && (!was || *was != *held)) changed.push_back(key);
    }
    // A clock the user set is its date and time together: it goes as set, whatever the device's clock did.
    if (edited.contains(clock.dateKey) || edited.contains(clock.timeKey)) {
        if (!edited.contains(clock.dateKey)) edited << clock.dateKey;
        if (!edited.contains(clock.timeKey)) edited << clock.timeKey;
    }
    const QString* heldMode = Find(clock.modeKey);
    const QDateTime held = KeptClockTime(Find(clock.dateKey), Find(clock.timeKey));
    if (ClockSetMeanwhile(clock) &&
        (KeptFindPair(rendered, clock.dateKey) || KeptFindPair(rendered, clock.timeKey)))
        changed << clock.dateKey << clock.timeKey;
    QueryPairs out;
    if (!edited.isEmpty()) {
        // The user's clock goes whole, unless the device changed a part the user left, or a setting
        // of it (not its running date and time) otherwise.
        for (const QString& key : changed)
            if (!edited.contains(key) || (key != clock.dateKey && key != clock.timeKey &&
                                          !KeptSameText(*KeptFindPair(rendered, key), *Find(key)))) {
                QueryPairs now;
                for (const QString& k : clock.keys)
                    if (const QString* text = Find(k)) now.emplace_back(k, *text);
                if (conflicts)
                    conflicts->push_back({clock.label, clock.keys, {}, {}, KeptPairsText(now), now});
                return std::nullopt;
            }
        for (const auto& pair : rendered)
            if (clock.keys.contains(pair.first)) out.push_back(pair);
        return out;
    }
    // Untouched. This computer's time goes while both keep that mode.
    if (computer && heldMode && *heldMode == clock.computerMode) {
        for (const auto& pair : rendered)
            if (clock.keys.contains(pair.first)) out.push_back(pair);
        return out;
    }
    if (clock.untouchedUnsent) return out;
    // The device's own clock, run on since the read; a mode that keeps no date and time sends none.
    for (const auto& [key, value] : rendered) {
        if (!clock.keys.contains(key)) continue;
        const bool running = key == clock.dateKey || key == clock.timeKey;
        if (!running) {
            // A key the device never reports (a mode's parameter) goes with its mode as rendered.
            if (const QString* text = Find(key))
                out.emplace_back(key, *text);
            else if (!Shown(key) && mode && heldMode && *mode == *heldMode)
                out.emplace_back(key, value);
            continue;
        }
        if (!heldMode || *heldMode != clock.manualMode) continue;
        if (held.isValid()) {
            const QDateTime on = held.addSecs((SteadyMs() - ReadMs(clock.dateKey, true)) / 1000);
            out.emplace_back(key, key == clock.dateKey ? on.toString(QStringLiteral("yyyy-MM-dd"))
                                                       : on.toString(QStringLiteral("HH:mm:ss")));
        } else if (const QString* text = Find(key)) {
            out.emplace_back(key, *text);
        }
    }
    return out;
}

QString KeptValues::Untouched(const QString& rendered, std::vector<KeptConflict>* conflicts) const {
    if (!Active()) return rendered;
    const QueryPairs renderedPairs = SplitQuery(rendered);
    const IndexedPairs renderedAt(renderedPairs);
    std::vector<KeptConflict> found;
    for (const KeptGroup& group : groups_)
        if (std::optional<KeptConflict> conflict = UnitConflict(group.keys, group.label, renderedAt))
            found.push_back(*conflict);
    if (std::optional<KeptConflict> conflict = UnitConflict(RestOfPage(renderedPairs), {}, renderedAt))
        found.push_back(*conflict);
    // Each clock's keys: the pairs to send in place of the rendered ones.
    std::map<QString, std::optional<QString>> clockPairs;
    for (const KeptClock& clock : clocks_) {
        const std::optional<QueryPairs> merged = MergeClock(clock, renderedPairs, &found);
        for (const QString& key : clock.keys)
            clockPairs[key] = std::nullopt;
        if (merged)
            for (const auto& [key, value] : *merged)
                clockPairs[key] = value;
    }
    // Only the pairs that change are rewritten: the rest of the query (empty
    // pieces, a closing "&") stays as the page wrote it.
    KeptValuesInTurn baseOf(*baseline_);
    QStringList pieces = rendered.split(u'&');
    std::vector<bool> dropped(static_cast<size_t>(pieces.size()), false);
    bool changed = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const qsizetype at = pieces[i].indexOf(u'=');
        if (pieces[i].isEmpty() || at < 0) continue;
        const QString key = pieces[i].left(at);
        const QString value = pieces[i].mid(at + 1);
        // The n-th pair of a key is matched with the baseline's n-th of that key.
        int n = 0;
        const QString* base = baseOf.Next(key, &n);
        // A key the page rendered only later (a server shown only in its mode): the device's text it showed.
        if (!base && n == 0) base = BaseText(key);
        // A list's rows and count are written below.
        if (InList(key)) continue;
        if (const auto clock = clockPairs.find(key); clock != clockPairs.end()) {
            if (!clock->second || n > 0) {
                dropped[static_cast<size_t>(i)] = true;
            } else if (*clock->second != value) {
                pieces[i] = key + u'=' + *clock->second;
            }
            changed = true;
            continue;
        }
        // Not the device's, or worked out anew at every save.
        if (!base || !readSet_.contains(key) || rendered_.contains(key)) continue;
        const QString* device = Find(key);
        if (*base != value) {
            // Edited: named lines keep the device's lines the user left.
            const KeptNamedLines* lines = n == 0 && device ? LineList(key) : nullptr;
            const bool cells =
                n == 0 && device &&
                std::any_of(cells_.begin(), cells_.end(), [&](const KeptCells& c) { return c.key == key; });
            if (cells) {
                // The cells the user left as the device holds them now.
                if (const std::optional<QString> merged = MergeCells(*base, value, *device);
                    merged && *merged != value) {
                    pieces[i] = key + u'=' + *merged;
                    changed = true;
                }
            } else if (lines) {
                std::vector<KeptLineConflict> both;
                pieces[i] = key + u'=' + MergeNamedLines(*base, value, *device, lines->name, &both);
                for (const KeptLineConflict& line : both)
                    found.push_back(LineConflict(*lines, line));
                changed = true;
            }
            continue;
        }
        if (!device) {
            // Looked for, not reported, not edited: the page has no value of the device's to send.
            dropped[static_cast<size_t>(i)] = true;
            changed = true;
            continue;
        }
        // A page that sends a text percent-encoded sends the device's text that way.
        const QString* shown = Shown(key);
        const bool encoded = shown && value != *shown && QUrl::fromPercentEncoding(value.toUtf8()) == *shown;
        if (KeptCannotCarry(*device, encoded)) {
            dropped[static_cast<size_t>(i)] = true;
            changed = true;
            continue;
        }
        const QString text =
            !encoded ? *device
            : *device == *shown
                ? value
                : QString::fromStdWString(protocol::PercentEncodeW(device->toStdWString().c_str()));
        if (n == 0 && value != text) {
            pieces[i] = key + u'=' + text;
            changed = true;
        }
    }
    // Each list the page writes whole: its rows merged, in place of the rendered ones.
    for (const KeptList& list : lists_) {
        KeptRowSides sides{Rows(list, *baseline_, false), Rows(list, renderedPairs, false),
                           Rows(list, shown_.Pairs(), true), Rows(list, device_.Pairs(), true)};
        std::vector<KeptRowConflict> both;
        const std::vector<KeptRow> merged = MergeRows(sides, list, &both);
        for (const KeptRowConflict& row : both)
            found.push_back(RowConflict(list, sides, row));
        const std::vector<KeptRow>& held = sides.theirs;
        // The device's rows as they are, or as many: its count goes as it holds it (left out: not at all).
        const QString* count = list.countKey.isEmpty() ? nullptr : Find(list.countKey);
        const bool asHeld =
            std::equal(merged.begin(), merged.end(), held.begin(), held.end(),
                       [](const KeptRow& a, const KeptRow& b) { return a.values == b.values; });
        QStringList text;
        for (size_t row = 0; row < merged.size(); ++row)
            for (const auto& [suffix, value] : merged[row].values)
                text.push_back(list.prefix + QString::number(row + 1) + suffix + u'=' + value);
        qsizetype at = -1;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (pieces[i].isEmpty() || dropped[static_cast<size_t>(i)]) continue;
            const QString key = pieces[i].left(pieces[i].indexOf(u'='));
            if (!list.countKey.isEmpty() && key == list.countKey) {
                if (asHeld && !count)
                    dropped[static_cast<size_t>(i)] = true;
                else
                    pieces[i] = key + u'=' +
                                (asHeld || (count && TextToInt(*count) == static_cast<int>(merged.size()))
                                     ? *count
                                     : QString::number(merged.size()));
                if (at < 0) at = i + 1;
            } else if (KeptRowOf(list, key)) {
                if (at < 0 || at == i) at = i;
                dropped[static_cast<size_t>(i)] = true;
            }
        }
        if (at < 0) at = pieces.size();
        if (!text.isEmpty()) {
            pieces.insert(at, text.join(u'&'));
            dropped.insert(dropped.begin() + at, false);
        }
        changed = true;
    }
    if (!found.empty()) {
        // Nothing of a page with a conflict goes.
        if (conflicts) *conflicts = std::move(found);
        return rendered;
    }
    if (!changed) return rendered;
    // Rows and counts are rewritten above: the query's own pieces (an empty one, a closing "&") stay.
    QStringList kept;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!dropped[static_cast<size_t>(i)]) kept.push_back(pieces[i]);
    return kept.join(u'&');
}

const QString* KeptValues::BaselineValue(const QString& key) const {
    const auto at = baselineAt_.constFind(key);
    return at == baselineAt_.cend() ? nullptr : &(*baseline_)[*at - 1].second;
}

void KeptValues::SetBaselinePairs(QueryPairs pairs) {
    baseline_ = std::move(pairs);
    IndexBaseline();
}

void KeptValues::IndexBaseline() {
    baselineAt_.clear();
    if (!baseline_) return;
    baselineAt_.reserve(static_cast<qsizetype>(baseline_->size()));
    for (size_t i = baseline_->size(); i-- > 0;)
        baselineAt_.insert((*baseline_)[i].first, i + 1);
}

void KeptValues::TakeLaterRead(const KeptValues& later, const std::optional<QString>& rendered) {
    const QSet<QString>& covered = later.readSet_;
    QSet<QString> leftOut;
    for (const QString& key : later.read_) {
        // This reply's text, or none when it left the key out (removed at once below).
        if (const QString* text = later.Find(key))
            device_.Put(key, text);
        else
            leftOut.insert(key);
        if (!readSet_.contains(key)) {
            read_.push_back(key);
            readSet_.insert(key);
        }
        if (!laterSet_.contains(key)) {
            laterKeys_.push_back(key);
            laterSet_.insert(key);
        }
    }
    if (!leftOut.isEmpty()) device_.Remove(leftOut);
    laterAgain_ = later.sources_.empty() ? ReadAgain() : later.sources_.front();
    shown_ = device_;
    replied_ = true;
    // A key's values, in order: the later rendering's for a covered key, else the earlier baseline's.
    std::map<QString, QStringList> values;
    const QueryPairs now = rendered ? SplitQuery(*rendered) : QueryPairs();
    for (const auto& [key, value] : now)
        if (covered.contains(key) || !baseline_) values[key].push_back(value);
    if (baseline_)
        for (const auto& [key, value] : *baseline_)
            if (!covered.contains(key)) values[key].push_back(value);
    QueryPairs merged;
    if (rendered) {
        std::map<QString, int> seen;
        for (const auto& pair : now) {
            const QStringList& of = values[pair.first];
            const int n = seen[pair.first]++;
            if (n < of.size()) merged.emplace_back(pair.first, of[n]);
        }
    } else if (baseline_) {
        // The page refused: a covered key has no untouched rendering, so it goes as rendered.
        for (const auto& pair : *baseline_)
            if (!covered.contains(pair.first)) merged.push_back(pair);
    }
    if (rendered || baseline_) SetBaselinePairs(std::move(merged));
}

void KeptValues::TakeTheirs(const std::vector<KeptConflict>& conflicts, const QString& rendered) {
    if (!baseline_) return;
    const IndexedPairs mine(SplitQuery(rendered));
    for (const KeptConflict& conflict : conflicts) {
        TakeTheirsOf(conflict, mine);
        // The next conflict looks its keys up in the changed baseline.
        IndexBaseline();
    }
}

void KeptValues::TakeTheirsOf(const KeptConflict& conflict, const IndexedPairs& mine) {
    if (!conflict.rowOf.isEmpty()) {
        for (const KeptList& list : lists_)
            if (list.prefix == conflict.rowOf) TakeTheirRow(list, conflict);
        return;
    }
    if (const KeptNamedLines* lines = conflict.line.isEmpty() ? nullptr : LineList(conflict.keys.value(0))) {
        // The device's line takes the place of the base's line of that name (one the user renamed
        // or edited; none: the device deleted it) or joins after its lines: the user's line then is
        // an edit of it.
        const QString key = lines->key;
        const QString* base = BaselineValue(key);
        QStringList baseLines = base ? SplitLines(*base) : QStringList();
        const auto same = std::find_if(baseLines.begin(), baseLines.end(), [&](const QString& line) {
            return lines->name(KeptLineText(line)) == conflict.line;
        });
        if (same != baseLines.end() && conflict.theirs) {
            *same = KeptLineText(*conflict.theirs) + same->mid(KeptLineText(*same).size());
        } else if (same != baseLines.end()) {
            baseLines.erase(same);
        } else if (conflict.theirs) {
            if (!baseLines.isEmpty() && baseLines.constLast() == KeptLineText(baseLines.constLast()))
                baseLines.last() += QStringLiteral("\r\n");
            baseLines.push_back(*conflict.theirs);
        }
        const QString value = baseLines.join(QString());
        KeptPut(*baseline_, key, &value);
        shown_.Put(key, &value);
        return;
    }
    // A unit of many keys (the rest of the page) costs a pass: each key found by the index.
    QSet<QString> gone;
    for (const QString& key : conflict.keys) {
        const QString* held = Find(key);
        // A key the user left stays untouched, so it goes as the device holds it, though a page that
        // keeps its controls still shows the load's value there.
        const QString* value = mine.Find(key);
        const QString* base = BaseText(key);
        const QString* put = value && base && *value == *base ? value : held;
        if (!put) {
            gone.insert(key);
        } else if (const auto at = baselineAt_.constFind(key); at != baselineAt_.cend()) {
            (*baseline_)[*at - 1].second = *put;
        } else {
            baseline_->emplace_back(key, *put);
            baselineAt_.insert(key, baseline_->size());
        }
        if (held) shown_.Put(key, held);
        if (const auto at = origin_.constFind(key); at != origin_.cend() && *at < shownMs_.size())
            shownMs_[*at] = deviceMs_[*at];
    }
    // A key the device left out leaves the base (its first pair, as a put of none does) and the shown.
    if (!gone.isEmpty()) {
        std::vector<bool> drop(baseline_->size(), false);
        for (const QString& key : gone)
            if (const auto at = baselineAt_.constFind(key); at != baselineAt_.cend()) drop[*at - 1] = true;
        QueryPairs kept;
        kept.reserve(baseline_->size());
        for (size_t i = 0; i < baseline_->size(); ++i)
            if (!drop[i]) kept.push_back(std::move((*baseline_)[i]));
        *baseline_ = std::move(kept);
        shown_.Remove(gone);
    }
}

void KeptValues::TakeTheirRow(const KeptList& list, const KeptConflict& conflict) {
    const std::vector<KeptRow> held = Rows(list, device_.Pairs(), true);
    // Rows without ids are matched by their place on the page.
    const bool byPlace = list.idSuffix.isEmpty();
    const auto theirs = byPlace ? (conflict.row >= 0 && static_cast<size_t>(conflict.row) < held.size()
                                       ? held.begin() + conflict.row
                                       : held.end())
                                : std::find_if(held.begin(), held.end(),
                                               [&](const KeptRow& r) { return r.id == conflict.line; });
    // The row's number in pairs (its id's first), 0 when none; the last number there.
    const auto numberOf = [&](const QueryPairs& pairs, int* last) {
        int number = 0;
        for (const auto& [key, value] : pairs)
            if (const auto parsed = KeptRowKey(list, key)) {
                *last = std::max(*last, parsed->first);
                if (!number && parsed->second == list.idSuffix && value == conflict.line)
                    number = parsed->first;
            }
        return number;
    };
    int last = 0, lastShown = 0;
    const int number = byPlace ? conflict.row + 1 : numberOf(*baseline_, &last);
    const int shownNumber = byPlace ? number : numberOf(shown_.Pairs(), &lastShown);
    const auto keyOf = [&](int n, const QString& suffix) {
        return list.prefix + QString::number(n) + suffix;
    };
    if (theirs == held.end()) {
        // Deleted on the device: the row leaves the base, so the user's row is one the user adds.
        std::erase_if(*baseline_, [&](const auto& pair) {
            const auto parsed = KeptRowKey(list, pair.first);
            return parsed && parsed->first == number;
        });
        return;
    }
    // The device's row, or the fields both changed, join the base: the user's row is an edit of it.
    // Numbered after every row of the base when the base has none, so it takes no other row's keys.
    const int at = number ? number : last + 1;
    for (const auto& [suffix, value] : theirs->values) {
        if (!conflict.fields.isEmpty() && !conflict.fields.contains(suffix)) continue;
        KeptPut(*baseline_, keyOf(at, suffix), &value);
        if (shownNumber) shown_.Put(keyOf(shownNumber, suffix), &value);
    }
}

void KeptValues::TakeSent(const QString& rendered, const QString& sent) {
    if (!Active()) return;
    std::fill(shownMs_.begin(), shownMs_.end(), SteadyMs());
    deviceMs_ = shownMs_;
    SetBaseline(rendered);
    // A row the device took is read again with its list's rows, in whatever place the device gave it.
    std::vector<std::optional<size_t>> listSource(lists_.size());
    for (auto at = origin_.cbegin(); at != origin_.cend(); ++at)
        for (size_t l = 0; l < lists_.size(); ++l)
            if (!listSource[l] && ((!lists_[l].countKey.isEmpty() && at.key() == lists_[l].countKey) ||
                                   KeptRowKey(lists_[l], at.key())))
                listSource[l] = *at;
    for (auto& [key, value] : SplitQuery(sent)) {
        if (const QString* held = device_.Find(key)) {
            // A text sent percent-encoded stands for the device's own: the device decodes it.
            if (!KeptSameText(value, *held)) device_.Put(key, &value);
            continue;
        }
        for (size_t l = 0; l < lists_.size(); ++l)
            if (listSource[l] && KeptRowKey(lists_[l], key)) NoteOrigin(key, *listSource[l]);
        device_.Add(key, value);
    }
    shown_ = device_;
}

}  // namespace setup
