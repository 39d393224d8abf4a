#include "plugin/framework/kept_values.h"

#include "plugin/protocol/codecs.h"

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
    laterAgain_ = {};
    laterKeys_.clear();
}

void KeptValues::TakeReply(const QString& text, ReadAgain again) {
    replied_ = true;
    sources_.push_back(std::move(again));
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

// What matches a row with another list's: its id read as a number when it is one, else as written, and
// how many rows before it have that id (a list may repeat one); its place when it has none.
QStringList KeptRowMatches(const std::vector<KeptRow>& rows) {
    QStringList matches;
    std::map<QString, int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id.isEmpty()) {
            matches.push_back(u'#' + QString::number(i));
            continue;
        }
        const QString id = rows[i].id.trimmed();
        bool number = false;
        const long long value = id.toLongLong(&number);
        const QString key = number ? QString::number(value) : id;
        matches.push_back(key + u'#' + QString::number(seen[key]++));
    }
    return matches;
}

}  // namespace

std::vector<KeptRow> MergeRows(const std::vector<KeptRow>& base, const std::vector<KeptRow>& rendered,
                               const std::vector<KeptRow>& fresh) {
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

std::vector<KeptRow> KeptValues::Rows(const KeptList& list, const QueryPairs& pairs, bool device) const {
    // Row number and suffix of a key of the list; none for another key.
    const auto parse = [&](const QString& key) -> std::optional<std::pair<int, QString>> {
        if (!key.startsWith(list.prefix)) return std::nullopt;
        qsizetype at = list.prefix.size();
        while (at < key.size() && key[at].isDigit())
            ++at;
        if (at == list.prefix.size() || at == key.size()) return std::nullopt;
        return std::make_pair(key.mid(list.prefix.size(), at - list.prefix.size()).toInt(), key.mid(at));
    };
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

QString KeptValues::MergeLines(const QString& base, const QString& rendered, const QString& device) const {
    const QStringList was = SplitLines(base), now = SplitLines(rendered), held = SplitLines(device);
    // A line given a line end takes the one the list uses.
    const auto usedEnd = [&]() -> QString {
        for (const QStringList* lines : {&held, &now})
            for (const QString& line : *lines)
                if (line != KeptLineText(line)) return line.mid(KeptLineText(line).size());
        return QStringLiteral("\r\n");
    };
    const QString end = usedEnd();
    QStringList merged;
    for (qsizetype i = 0; i < std::max(now.size(), held.size()); ++i) {
        // A line the user changed or added goes as rendered, the others as the device holds them.
        if (i < now.size() && (i >= was.size() || KeptLineText(now[i]) != KeptLineText(was[i])))
            merged.push_back(now[i]);
        else if (i < held.size())
            merged.push_back(held[i]);
    }
    QString text;
    for (qsizetype i = 0; i < merged.size(); ++i)
        text += merged[i] + (i + 1 < merged.size() && merged[i] == KeptLineText(merged[i]) ? end : QString());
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
    for (size_t s = 0; s < sources_.size(); ++s) {
        if (!needed[s]) continue;
        const std::optional<QString> text = sources_[s]();
        if (!text) return false;
        fresh[s] = SplitQuery(*text);
    }
    std::optional<QueryPairs> later;
    if (laterNeeded) {
        const std::optional<QString> text = laterAgain_();
        if (!text) return false;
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
            origin_.emplace(key, s);
            // A key another reply gave first keeps that reply's text.
            if (const auto at = origin_.find(key); at->second == s) now.emplace_back(key, value);
        }
    }
    if (later)
        for (const QString& key : laterKeys_)
            if (const QString* text = KeptFindPair(*later, key)) now.emplace_back(key, *text);
    device_ = std::move(now);
    return true;
}

QString KeptValues::Untouched(const QString& rendered) const {
    if (!Active()) return rendered;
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
        const QString* base = nullptr;
        int m = 0;
        for (const auto& pair : *baseline_)
            if (pair.first == key && m++ == n) {
                base = &pair.second;
                break;
            }
        // A list's rows and count are written below.
        if (InList(key)) continue;
        // Not the device's, or worked out anew at every save.
        if (!base || !read_.contains(key) || rendered_.contains(key)) continue;
        const QString* device = Find(key);
        if (*base != value) {
            // Edited: a list of one row a line keeps the device's rows the user left.
            if (n == 0 && device && lineLists_.contains(key)) {
                pieces[i] = key + u'=' + MergeLines(*base, value, *device);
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
    const QueryPairs renderedPairs = SplitQuery(rendered);
    for (const KeptList& list : lists_) {
        const std::vector<KeptRow> held = Rows(list, device_, true);
        const std::vector<KeptRow> merged =
            MergeRows(Rows(list, *baseline_, false), Rows(list, renderedPairs, false), held);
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

void KeptValues::TakeSent(const QString& rendered, const QString& sent) {
    if (!Active()) return;
    baseline_ = SplitQuery(rendered);
    for (auto& [key, value] : SplitQuery(sent)) {
        bool found = false;
        for (auto& [k, v] : device_)
            if (k == key) {
                v = value;
                found = true;
                break;
            }
        if (!found) device_.emplace_back(key, value);
    }
    shown_ = device_;
}

}  // namespace setup
