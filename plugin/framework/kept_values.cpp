#include "plugin/framework/kept_values.h"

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
    QueryPairs pairs;
    for (const QString& piece : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype at = piece.indexOf(u'=');
        if (at < 0)
            pairs.emplace_back(piece, QString());
        else
            pairs.emplace_back(piece.left(at), piece.mid(at + 1));
    }
    return pairs;
}

bool ReplyGarbled(const QString& text) {
    for (const QString& piece : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype at = piece.indexOf(u'=');
        if (at <= 0) return true;
        const QStringView key = QStringView(piece).first(at);
        if (key.trimmed().isEmpty()) return true;
        for (QChar c : key.trimmed())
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
    device_.clear();
    shown_.clear();
    read_.clear();
    baseline_.reset();
    sources_.clear();
    origin_.clear();
    shownMs_.clear();
    deviceMs_.clear();
    changedMeanwhile_ = false;
    laterAgain_ = {};
    laterKeys_.clear();
}

void KeptValues::TakeReply(const QString& text, ReadAgain again) {
    replied_ = true;
    sources_.push_back(std::move(again));
    shownMs_.push_back(SteadyMs());
    deviceMs_.push_back(shownMs_.back());
    for (auto& pair : SplitQuery(text))
        if (!Find(pair.first)) {
            origin_.emplace(pair.first, sources_.size() - 1);
            device_.push_back(std::move(pair));
        }
    shown_ = device_;
}

void KeptValues::NoteRead(const QString& key) {
    if (!recording_) return;
    if (!read_.contains(key)) read_.push_back(key);
    // A key the device left out is asked of the reply the page was reading.
    if (!sources_.empty()) origin_.emplace(key, sources_.size() - 1);
}

namespace {

const QString* KeptFindPair(const QueryPairs& pairs, const QString& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (end < text.size()) end += text.mid(end, 2) == u"\r\n" ? 2 : 1;
        lines.push_back(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

namespace {

QString KeptLineText(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n'))
        --end;
    return line.left(end);
}

// What matches a row with another list's: its id exactly as the device wrote it (blanks, case and
// leading zeros included) and how many rows before it have that id (a list may repeat one); its
// place when it has none.
QStringList KeptRowMatches(const std::vector<KeptRow>& rows) {
    QStringList matches;
    std::map<QString, int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id.isEmpty()) {
            matches.push_back(u'#' + QString::number(i));
            continue;
        }
        matches.push_back(rows[i].id + u'#' + QString::number(seen[rows[i].id]++));
    }
    return matches;
}

}  // namespace

std::vector<KeptRow> MergeRows(const std::vector<KeptRow>& base, const std::vector<KeptRow>& rendered,
                               const std::vector<KeptRow>& fresh, QStringList* conflicts) {
    const QStringList baseMatch = KeptRowMatches(base), renderedMatch = KeptRowMatches(rendered),
                      freshMatch = KeptRowMatches(fresh);
    std::vector<KeptRow> merged;
    std::vector<bool> taken(fresh.size(), false);
    for (size_t r = 0; r < rendered.size(); ++r) {
        const qsizetype b = baseMatch.indexOf(renderedMatch[r]);
        const KeptRow* shown = b >= 0 ? &base[static_cast<size_t>(b)] : nullptr;
        const qsizetype f = freshMatch.indexOf(renderedMatch[r]);
        if (f < 0) {
            // Not on the device now: the user's own row goes, an untouched one was deleted meanwhile.
            if (!shown || shown->values != rendered[r].values) merged.push_back(rendered[r]);
            continue;
        }
        taken[static_cast<size_t>(f)] = true;
        if (!shown) {
            // Added by the user under an id the device now holds: the same row, or a conflict.
            if (conflicts && !rendered[r].id.isEmpty() &&
                rendered[r].values != fresh[static_cast<size_t>(f)].values)
                conflicts->push_back(rendered[r].id);
            merged.push_back(rendered[r]);
            continue;
        }
        // What the user left goes as the device holds it now.
        KeptRow row{rendered[r].id, {}};
        for (const auto& [suffix, value] : rendered[r].values) {
            const QString* was = KeptFindPair(shown->values, suffix);
            if (!was || *was != value)
                row.values.emplace_back(suffix, value);
            else if (const QString* now = KeptFindPair(fresh[static_cast<size_t>(f)].values, suffix))
                row.values.emplace_back(suffix, *now);
        }
        merged.push_back(std::move(row));
    }
    // Rows added meanwhile go after the page's; those the user deleted do not.
    for (size_t f = 0; f < fresh.size(); ++f)
        if (!taken[f] && !baseMatch.contains(freshMatch[f])) merged.push_back(fresh[f]);
    return merged;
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

}  // namespace

std::vector<KeptRow> KeptValues::Rows(const KeptList& list, const QueryPairs& pairs, bool device) const {
    const auto parse = [&](const QString& key) { return KeptRowKey(list, key); };
    std::vector<int> numbers;
    std::map<int, KeptRow> rows;
    for (const auto& [key, value] : pairs) {
        const auto parsed = parse(key);
        if (!parsed || parsed->first <= 0) continue;
        if (device && !list.suffixes.contains(parsed->second)) continue;
        if (!rows.contains(parsed->first)) numbers.push_back(parsed->first);
        KeptRow& row = rows[parsed->first];
        if (!KeptFindPair(row.values, parsed->second)) row.values.emplace_back(parsed->second, value);
    }
    if (device) {
        // The device's rows are its count's, in its numbering, each in the order the page writes.
        const QString* count = list.countKey.isEmpty() ? nullptr : KeptFindPair(pairs, list.countKey);
        numbers.clear();
        if (count) {
            for (int n = 1; n <= TextToInt(*count) && rows.contains(n); ++n)
                numbers.push_back(n);
        } else {
            for (const auto& [n, row] : rows)
                numbers.push_back(n);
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
        if (!Rows(list, {{key, QString()}}, false).empty()) return true;
    }
    return false;
}

namespace {

// A list's lines, each with what matches it with another list's: its name and how many lines before
// it have that name.
struct KeptNamedLine {
    QString line;   // with its end
    QString match;  // name and occurrence
};

std::vector<KeptNamedLine> KeptNameLines(const QString& value,
                                         const std::function<QString(const QString&)>& name) {
    std::vector<KeptNamedLine> lines;
    std::map<QString, int> seen;
    for (const QString& line : SplitLines(value)) {
        const QString named = name(KeptLineText(line));
        lines.push_back({line, named + u'\n' + QString::number(seen[named]++)});
    }
    return lines;
}

// A list's lines by their match, so that a long list costs a few passes over it, not one per line.
struct KeptLineIndex {
    explicit KeptLineIndex(const std::vector<KeptNamedLine>& lines) : lines_(lines) {
        for (size_t i = 0; i < lines.size(); ++i)
            at_.emplace(lines[i].match, i);
    }
    const KeptNamedLine* Find(const QString& match) const {
        const auto found = at_.find(match);
        return found == at_.end() ? nullptr : &lines_[found->second];
    }

private:
    const std::vector<KeptNamedLine>& lines_;
    std::map<QString, size_t> at_;
};

// The user's lines that stand where a line of the load stood but under another name: a run of lines
// of the load the user no longer has, in the place of an equally long run of the user's that the load
// has not, pairs up line by line (the user renamed them). Keyed by the loaded line's match.
std::map<QString, size_t> KeptRenamedLines(const std::vector<KeptNamedLine>& was, const KeptLineIndex& wasAt,
                                           const std::vector<KeptNamedLine>& now,
                                           const KeptLineIndex& nowAt) {
    std::map<QString, size_t> renamed;
    size_t i = 0, j = 0;
    while (i < was.size() && j < now.size()) {
        size_t i2 = i, j2 = j;
        while (i2 < was.size() && !nowAt.Find(was[i2].match))
            ++i2;
        while (j2 < now.size() && !wasAt.Find(now[j2].match))
            ++j2;
        if (i2 == i && j2 == j) {
            ++i;
            ++j;
            continue;
        }
        if (i2 - i == j2 - j)
            for (size_t k = 0; k < i2 - i; ++k)
                renamed.emplace(was[i + k].match, j + k);
        i = i2;
        j = j2;
    }
    return renamed;
}

}  // namespace

QString MergeNamedLines(const QString& base, const QString& mine, const QString& theirs,
                        const std::function<QString(const QString&)>& name, QStringList* conflicts,
                        QStringList* shownAs) {
    const auto conflict = [&](const QString& held, const QString& shown) {
        if (conflicts) conflicts->push_back(name(held));
        if (shownAs) shownAs->push_back(name(shown));
    };
    const std::vector<KeptNamedLine> was = KeptNameLines(base, name), now = KeptNameLines(mine, name),
                                     held = KeptNameLines(theirs, name);
    const KeptLineIndex wasAt(was), nowAt(now), heldAt(held);
    const std::map<QString, size_t> renamed = KeptRenamedLines(was, wasAt, now, nowAt);
    std::vector<KeptNamedLine> merged;
    for (const KeptNamedLine& line : held) {
        const KeptNamedLine* b = wasAt.Find(line.match);
        const KeptNamedLine* m = nowAt.Find(line.match);
        if (b) {
            if (!m) {
                const auto to = renamed.find(line.match);
                if (to == renamed.end()) continue;  // the user's delete wins
                // Renamed by the user: one line, so a change of the device's to it is a conflict.
                const KeptNamedLine& user = now[to->second];
                if (KeptLineText(line.line) != KeptLineText(b->line))
                    conflict(KeptLineText(line.line), KeptLineText(user.line));
                if (!heldAt.Find(user.match)) merged.push_back(user);
                continue;
            }
            // A line the user changed goes as theirs only when it is the same.
            const bool edited = KeptLineText(m->line) != KeptLineText(b->line);
            merged.push_back(edited ? KeptNamedLine{m->line, line.match} : line);
        } else {
            // Added meanwhile; when the user added that name too, it must be the same line.
            if (m && KeptLineText(m->line) != KeptLineText(line.line))
                conflict(KeptLineText(line.line), KeptLineText(line.line));
            merged.push_back(line);
        }
    }
    // The user's lines the device does not hold: added, or edited and deleted meanwhile (made
    // again); an untouched one deleted meanwhile stays deleted. Each goes after the line before it.
    std::map<QString, size_t> mergedPlace;
    for (size_t k = 0; k < merged.size(); ++k)
        mergedPlace.emplace(merged[k].match, k + 1);
    std::vector<std::vector<KeptNamedLine>> after(merged.size() + 1);
    size_t at = 0;
    for (const KeptNamedLine& line : now) {
        if (const auto found = mergedPlace.find(line.match); found != mergedPlace.end()) {
            at = found->second;
            continue;
        }
        const KeptNamedLine* b = wasAt.Find(line.match);
        if (b && KeptLineText(b->line) == KeptLineText(line.line)) continue;
        after[at].push_back(line);
    }
    std::vector<KeptNamedLine> placed(after[0]);
    for (size_t k = 0; k < merged.size(); ++k) {
        placed.push_back(merged[k]);
        placed.insert(placed.end(), after[k + 1].begin(), after[k + 1].end());
    }
    merged = std::move(placed);
    // A line given a line end takes the one the list uses.
    QString end = QStringLiteral("\r\n");
    for (const std::vector<KeptNamedLine>* lines : {&held, &now, &was}) {
        const auto ended = std::find_if(lines->begin(), lines->end(), [](const KeptNamedLine& l) {
            return l.line != KeptLineText(l.line);
        });
        if (ended != lines->end()) {
            end = ended->line.mid(KeptLineText(ended->line).size());
            break;
        }
    }
    QString text;
    for (size_t i = 0; i < merged.size(); ++i) {
        const QString& line = merged[i].line;
        text += line + (i + 1 < merged.size() && line == KeptLineText(line) ? end : QString());
    }
    return text;
}

const QString* KeptValues::Find(const QString& key) const {
    return KeptFindPair(device_, key);
}

const QString* KeptValues::Shown(const QString& key) const {
    return KeptFindPair(shown_, key);
}

bool KeptValues::ReadAgainNow(const QString& rendered) {
    if (!Active()) return true;
    // Only the reads that gave a key the save may send as the device's are made again.
    std::vector<bool> needed(sources_.size(), false);
    bool laterNeeded = false;
    for (const auto& [key, value] : SplitQuery(rendered)) {
        if (!read_.contains(key) || rendered_.contains(key)) continue;
        if (laterKeys_.contains(key)) {
            laterNeeded = laterNeeded || bool(laterAgain_);
        } else if (const auto at = origin_.find(key); at != origin_.end() && sources_[at->second]) {
            needed[at->second] = true;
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
    std::optional<QueryPairs> later;
    if (laterNeeded) {
        const std::optional<QString> text = laterAgain_();
        if (!text || ReplyGarbled(*text)) return false;
        later = SplitQuery(*text);
    }
    const auto readAgain = [&](const QString& key) {
        if (laterKeys_.contains(key)) return later.has_value();
        const auto at = origin_.find(key);
        return at != origin_.end() && fresh[at->second].has_value();
    };
    // The texts of the reads not made again stay; the others are the new replies' (first occurrence).
    QueryPairs now;
    for (const auto& pair : device_)
        if (!readAgain(pair.first)) now.push_back(pair);
    for (size_t s = 0; s < fresh.size(); ++s) {
        if (!fresh[s]) continue;
        for (const auto& [key, value] : *fresh[s]) {
            if (laterKeys_.contains(key) || KeptFindPair(now, key)) continue;
            // Not a text this program can send back as the device holds it: as if left out.
            if (value.contains(QChar::ReplacementCharacter)) continue;
            origin_.emplace(key, s);
            // A key another reply gave first keeps that reply's text.
            if (const auto at = origin_.find(key); at->second == s) now.emplace_back(key, value);
        }
    }
    if (later)
        for (const QString& key : laterKeys_)
            if (const QString* text = KeptFindPair(*later, key)) now.emplace_back(key, *text);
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
            if (read_.contains(pair.first)) pairs.push_back(pair);
        return pairs;
    };
    return ofRead(rendered) != ofRead(sent);
}

std::int64_t KeptValues::ReadMs(const QString& key, bool theirs) const {
    const auto at = origin_.find(key);
    if (at == origin_.end() || at->second >= shownMs_.size()) return 0;
    return theirs ? deviceMs_[at->second] : shownMs_[at->second];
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
    return read_.contains(key) ? Shown(key) : nullptr;
}

std::optional<KeptConflict> KeptValues::UnitConflict(const QStringList& keys, const QString& label,
                                                     const QueryPairs& rendered) const {
    bool mine = false, clash = false;
    QueryPairs now;
    for (const QString& key : keys) {
        const QString* base = BaseText(key);
        const QString* value = KeptFindPair(rendered, key);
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
    QStringList declared;
    for (const KeptGroup& group : groups_)
        declared += group.keys;
    for (const KeptClock& clock : clocks_)
        declared += clock.keys;
    for (const KeptNamedLines& lines : lineLists_)
        declared.push_back(lines.key);
    for (const KeptCells& cells : cells_)
        declared.push_back(cells.key);
    QStringList rest;
    for (const auto& [key, value] : rendered)
        if (read_.contains(key) && !rendered_.contains(key) && !shownOnly_.contains(key) &&
            !declared.contains(key) && !rest.contains(key) && !InList(key))
            rest.push_back(key);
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
    std::vector<KeptConflict> found;
    for (const KeptGroup& group : groups_)
        if (std::optional<KeptConflict> conflict = UnitConflict(group.keys, group.label, renderedPairs))
            found.push_back(*conflict);
    if (std::optional<KeptConflict> conflict = UnitConflict(RestOfPage(renderedPairs), {}, renderedPairs))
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
    std::map<QString, int> seen;
    QStringList pieces = rendered.split(u'&');
    std::vector<bool> dropped(static_cast<size_t>(pieces.size()), false);
    bool changed = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const qsizetype at = pieces[i].indexOf(u'=');
        if (pieces[i].isEmpty() || at < 0) continue;
        const QString key = pieces[i].left(at);
        const QString value = pieces[i].mid(at + 1);
        // The n-th pair of a key is matched with the baseline's n-th of that key.
        const int n = seen[key]++;
        const QString* base = n == 0 ? BaseText(key) : nullptr;
        int m = 0;
        for (const auto& pair : *baseline_)
            if (pair.first == key && m++ == n) {
                base = &pair.second;
                break;
            }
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
        if (!base || !read_.contains(key) || rendered_.contains(key)) continue;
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
                QStringList held, shownAs;
                pieces[i] = key + u'=' + MergeNamedLines(*base, value, *device, lines->name, &held, &shownAs);
                for (qsizetype c = 0; c < held.size(); ++c) {
                    const QString& name = held[c];
                    QString now;
                    for (const QString& line : SplitLines(*device))
                        if (lines->name(KeptLineText(line)) == name) now = KeptLineText(line);
                    found.push_back({lines->label + u' ' + name, {key}, name, shownAs[c], now, {}});
                }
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
        const std::vector<KeptRow> held = Rows(list, device_, true);
        QStringList taken;
        const std::vector<KeptRow> merged =
            MergeRows(Rows(list, *baseline_, false), Rows(list, renderedPairs, false), held,
                      list.idsFromPage ? &taken : nullptr);
        for (const QString& id : taken)
            for (const KeptRow& row : held)
                if (row.id == id) {
                    QueryPairs now;
                    for (const auto& [suffix, value] : row.values)
                        now.emplace_back(list.prefix + suffix, value);
                    found.push_back(
                        {list.prefix + u' ' + id, {list.countKey}, id, {}, KeptPairsText(now), {}});
                }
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
            const QString key = pieces[i].left(pieces[i].indexOf(u'='));
            if (pieces[i].isEmpty() || dropped[static_cast<size_t>(i)]) continue;
            if (!list.countKey.isEmpty() && key == list.countKey) {
                if (asHeld && !count)
                    dropped[static_cast<size_t>(i)] = true;
                else
                    pieces[i] = key + u'=' +
                                (asHeld || (count && TextToInt(*count) == static_cast<int>(merged.size()))
                                     ? *count
                                     : QString::number(merged.size()));
                if (at < 0) at = i + 1;
            } else if (!Rows(list, {{key, QString()}}, false).empty()) {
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
    if (!baseline_) return nullptr;
    for (const auto& [k, v] : *baseline_)
        if (k == key) return &v;
    return nullptr;
}

void KeptValues::TakeLaterRead(const KeptValues& later, const std::optional<QString>& rendered) {
    const QStringList& covered = later.read_;
    for (const QString& key : covered) {
        const auto at =
            std::find_if(device_.begin(), device_.end(), [&](const auto& p) { return p.first == key; });
        if (const QString* text = later.Find(key)) {
            if (at != device_.end())
                at->second = *text;
            else
                device_.emplace_back(key, *text);
        } else if (at != device_.end()) {
            device_.erase(at);  // this reply left it out
        }
        if (!read_.contains(key)) read_.push_back(key);
        if (!laterKeys_.contains(key)) laterKeys_.push_back(key);
    }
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
    if (rendered || baseline_) baseline_ = std::move(merged);
}

void KeptValues::TakeTheirs(const std::vector<KeptConflict>& conflicts) {
    if (!baseline_) return;
    const auto put = [](QueryPairs& pairs, const QString& key, const QString* value) {
        const auto at =
            std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
        if (!value) {
            if (at != pairs.end()) pairs.erase(at);
        } else if (at != pairs.end()) {
            at->second = *value;
        } else {
            pairs.emplace_back(key, *value);
        }
    };
    for (const KeptConflict& conflict : conflicts) {
        const KeptNamedLines* lines = conflict.line.isEmpty() ? nullptr : LineList(conflict.keys.value(0));
        if (lines) {
            // The device's line joins the base, in the place of the base's line of that name (one
            // the user renamed) or after its lines: the user's line then is an edit of it.
            const QString key = lines->key;
            const QString* base = BaselineValue(key);
            QStringList baseLines = base ? SplitLines(*base) : QStringList();
            QString theirs;
            if (const QString* held = Find(key))
                for (const QString& line : SplitLines(*held))
                    if (lines->name(KeptLineText(line)) == conflict.line) {
                        theirs = line;
                        break;
                    }
            const auto same = std::find_if(baseLines.begin(), baseLines.end(), [&](const QString& line) {
                return lines->name(KeptLineText(line)) == conflict.line;
            });
            if (!theirs.isEmpty() && same != baseLines.end()) {
                *same = KeptLineText(theirs) + same->mid(KeptLineText(*same).size());
            } else if (!theirs.isEmpty()) {
                if (!baseLines.isEmpty() && baseLines.constLast() == KeptLineText(baseLines.constLast()))
                    baseLines.last() += QStringLiteral("\r\n");
                baseLines.push_back(theirs);
            }
            const QString value = baseLines.join(QString());
            put(*baseline_, key, &value);
            put(shown_, key, &value);
            continue;
        }
        // A row the user added under an id the device holds: the device's row joins the base, so the
        // user's row is an edit of it.
        for (const KeptList& list : lists_)
            if (!conflict.line.isEmpty() && conflict.label == list.prefix + u' ' + conflict.line)
                TakeTheirRow(list, conflict.line);
        for (const QString& key : conflict.keys) {
            const QString* held = Find(key);
            put(*baseline_, key, held);
            put(shown_, key, held);
            if (const auto at = origin_.find(key); at != origin_.end() && at->second < shownMs_.size())
                shownMs_[at->second] = deviceMs_[at->second];
        }
    }
}

void KeptValues::TakeTheirRow(const KeptList& list, const QString& id) {
    const std::vector<KeptRow> held = Rows(list, device_, true);
    const auto row = std::find_if(held.begin(), held.end(), [&](const KeptRow& r) { return r.id == id; });
    if (row == held.end()) return;
    // Numbered after every row of the base, so it takes no other row's keys.
    int last = 0;
    for (const auto& pair : *baseline_)
        if (const auto parsed = KeptRowKey(list, pair.first)) last = std::max(last, parsed->first);
    for (const auto& [suffix, value] : row->values)
        baseline_->emplace_back(list.prefix + QString::number(last + 1) + suffix, value);
}

void KeptValues::TakeSent(const QString& rendered, const QString& sent) {
    if (!Active()) return;
    std::fill(shownMs_.begin(), shownMs_.end(), SteadyMs());
    deviceMs_ = shownMs_;
    baseline_ = SplitQuery(rendered);
    for (auto& [key, value] : SplitQuery(sent)) {
        bool found = false;
        for (auto& [k, v] : device_)
            if (k == key) {
                // A text sent percent-encoded stands for the device's own: the device decodes it.
                if (!KeptSameText(value, v)) v = value;
                found = true;
                break;
            }
        if (found) continue;
        device_.emplace_back(key, value);
        // A row the device took is read again with its list's rows, in whatever place the device gave it.
        for (const KeptList& list : lists_) {
            if (!KeptRowKey(list, key)) continue;
            const auto sibling = std::find_if(origin_.begin(), origin_.end(), [&](const auto& at) {
                return (!list.countKey.isEmpty() && at.first == list.countKey) || KeptRowKey(list, at.first);
            });
            if (sibling != origin_.end()) origin_.emplace(key, sibling->second);
        }
    }
    shown_ = device_;
}

}  // namespace setup
