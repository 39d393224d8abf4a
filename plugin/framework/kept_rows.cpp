#include "plugin/framework/kept_rows.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <vector>

namespace setup {

const QString* KeptFindPair(const QueryPairs& pairs, const QString& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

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

QString KeptLineText(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n'))
        --end;
    return line.left(end);
}

namespace {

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

// Where each match stands in rows, so that a long list costs a pass, not one per row.
QHash<QString, size_t> KeptRowPlaces(const QStringList& matches) {
    QHash<QString, size_t> at;
    for (qsizetype i = matches.size(); i-- > 0;)
        at.insert(matches[i], static_cast<size_t>(i));
    return at;
}

const KeptRow* KeptRowAt(const std::vector<KeptRow>& rows, const QHash<QString, size_t>& at,
                         const QString& match) {
    const auto found = at.constFind(match);
    return found == at.cend() ? nullptr : &rows[*found];
}

// The fields of a row: each suffix alone, but those list.together makes one.
std::vector<QStringList> KeptRowFields(const KeptList& list, const QueryPairs& row) {
    std::vector<QStringList> fields;
    QStringList placed;
    for (const auto& pair : row) {
        const QString& suffix = pair.first;
        if (placed.contains(suffix)) continue;
        const auto group = std::find_if(list.together.begin(), list.together.end(),
                                        [&](const QStringList& one) { return one.contains(suffix); });
        fields.push_back(group == list.together.end() ? QStringList{suffix} : *group);
        placed += fields.back();
    }
    return fields;
}

// Whether two rows differ in any of suffixes (one holding a suffix the other lacks included).
bool KeptFieldDiffers(const KeptRow& a, const KeptRow& b, const QStringList& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const QString& suffix) {
        const QString *x = KeptFindPair(a.values, suffix), *y = KeptFindPair(b.values, suffix);
        return (x == nullptr) != (y == nullptr) || (x && *x != *y);
    });
}

}  // namespace

std::vector<KeptRow> MergeRows(const KeptRowSides& sides, const KeptList& list,
                               std::vector<KeptRowConflict>* conflicts) {
    const QStringList baseMatch = KeptRowMatches(sides.base), mineMatch = KeptRowMatches(sides.mine),
                      wasMatch = KeptRowMatches(sides.was), theirsMatch = KeptRowMatches(sides.theirs);
    const auto baseAt = KeptRowPlaces(baseMatch), mineAt = KeptRowPlaces(mineMatch),
               wasAt = KeptRowPlaces(wasMatch), theirsAt = KeptRowPlaces(theirsMatch);
    const auto conflict = [&](KeptRowConflict c) {
        if (conflicts) conflicts->push_back(std::move(c));
    };
    std::vector<KeptRow> merged;
    for (size_t r = 0; r < sides.mine.size(); ++r) {
        const KeptRow& mine = sides.mine[r];
        const KeptRow* base = KeptRowAt(sides.base, baseAt, mineMatch[r]);
        const KeptRow* theirs = KeptRowAt(sides.theirs, theirsAt, mineMatch[r]);
        const KeptRow* was = KeptRowAt(sides.was, wasAt, mineMatch[r]);
        const int place = static_cast<int>(r);
        if (!theirs) {
            // Not on the device now: the user's own row goes, one the user left was deleted meanwhile,
            // one the user edited is a conflict.
            if (!base) {
                merged.push_back(mine);
            } else if (base->values != mine.values) {
                conflict({mine.id, place, {}, std::nullopt});
                merged.push_back(mine);
            }
            continue;
        }
        if (!base) {
            // Added by the user under an id the device now holds: the same row, or a conflict.
            if (list.idsFromPage && !mine.id.isEmpty() && mine.values != theirs->values)
                conflict({mine.id, place, {}, *theirs});
            merged.push_back(mine);
            continue;
        }
        // Field by field: what the user left goes as the device holds it now.
        KeptRow row{mine.id, {}};
        QStringList both;
        for (const QStringList& field : KeptRowFields(list, mine.values)) {
            const bool edited = KeptFieldDiffers(mine, *base, field);
            const bool changed = was && KeptFieldDiffers(*theirs, *was, field);
            if (edited && changed && KeptFieldDiffers(mine, *theirs, field)) both += field;
            for (const QString& suffix : field)
                if (const QString* value = KeptFindPair((edited ? mine : *theirs).values, suffix))
                    row.values.emplace_back(suffix, *value);
        }
        // Kept in the order the page writes them.
        QueryPairs ordered;
        for (const auto& pair : mine.values)
            if (const QString* value = KeptFindPair(row.values, pair.first))
                ordered.emplace_back(pair.first, *value);
        row.values = std::move(ordered);
        if (!both.isEmpty()) conflict({mine.id, place, both, *theirs});
        merged.push_back(std::move(row));
    }
    for (size_t t = 0; t < sides.theirs.size(); ++t) {
        if (mineAt.contains(theirsMatch[t])) continue;
        // Added meanwhile: it goes, after the page's rows.
        if (!baseAt.contains(theirsMatch[t])) {
            merged.push_back(sides.theirs[t]);
            continue;
        }
        // Deleted by the user: a conflict when the device changed it meanwhile (a row without an id is
        // its place, which a delete moves).
        const KeptRow* was = KeptRowAt(sides.was, wasAt, theirsMatch[t]);
        if (was && !sides.theirs[t].id.isEmpty() && was->values != sides.theirs[t].values)
            conflict({sides.theirs[t].id, -1, {}, sides.theirs[t]});
    }
    return merged;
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
                        const std::function<QString(const QString&)>& name,
                        std::vector<KeptLineConflict>* conflicts) {
    const auto conflict = [&](const KeptNamedLine& was, const QString& shownAs, const KeptNamedLine* held) {
        if (conflicts)
            conflicts->push_back({name(KeptLineText(was.line)), shownAs,
                                  held ? std::optional<QString>(held->line) : std::nullopt});
    };
    const auto same = [](const KeptNamedLine& a, const KeptNamedLine& b) {
        return KeptLineText(a.line) == KeptLineText(b.line);
    };
    const std::vector<KeptNamedLine> was = KeptNameLines(base, name), now = KeptNameLines(mine, name),
                                     held = KeptNameLines(theirs, name);
    const KeptLineIndex wasAt(was), nowAt(now), heldAt(held);
    // Lines of the load that the user, or the device, renamed or replaced, and what stands for them.
    const std::map<QString, size_t> renamed = KeptRenamedLines(was, wasAt, now, nowAt);
    const std::map<QString, size_t> replaced = KeptRenamedLines(was, wasAt, held, heldAt);
    std::map<size_t, const KeptNamedLine*> renamedFrom;
    for (const auto& [match, to] : renamed)
        renamedFrom.emplace(to, wasAt.Find(match));
    const auto inPlaceOf = [&](const KeptNamedLine& line) -> const KeptNamedLine* {
        const auto to = replaced.find(line.match);
        return to == replaced.end() ? nullptr : &held[to->second];
    };
    std::vector<KeptNamedLine> merged;
    for (const KeptNamedLine& line : held) {
        const KeptNamedLine* b = wasAt.Find(line.match);
        const KeptNamedLine* m = nowAt.Find(line.match);
        if (b) {
            const bool changed = !same(line, *b);
            if (!m) {
                const auto to = renamed.find(line.match);
                // Deleted by the user: it goes, unless the device changed it meanwhile.
                if (to == renamed.end()) {
                    if (changed) conflict(*b, {}, &line);
                    continue;
                }
                // Renamed by the user: one line, so a change of the device's to it is a conflict.
                const KeptNamedLine& user = now[to->second];
                if (changed) conflict(*b, name(KeptLineText(user.line)), &line);
                if (!heldAt.Find(user.match)) merged.push_back(user);
                continue;
            }
            const bool edited = !same(*m, *b);
            if (edited && changed && !same(*m, line)) conflict(*b, name(KeptLineText(m->line)), &line);
            merged.push_back(edited ? KeptNamedLine{m->line, line.match} : line);
        } else {
            // Added meanwhile; when the user added that name too, it must be the same line.
            if (m && !same(*m, line)) conflict(*m, name(KeptLineText(m->line)), &line);
            merged.push_back(line);
        }
    }
    // The user's lines the device does not hold: added ones go, each after the line before it. One
    // the user left that was deleted meanwhile stays deleted; one the user edited or renamed that the
    // device deleted, renamed or replaced is a conflict.
    std::map<QString, size_t> mergedPlace;
    for (size_t k = 0; k < merged.size(); ++k)
        mergedPlace.emplace(merged[k].match, k + 1);
    std::vector<std::vector<KeptNamedLine>> after(merged.size() + 1);
    size_t at = 0;
    for (size_t n = 0; n < now.size(); ++n) {
        const KeptNamedLine& line = now[n];
        if (const auto found = mergedPlace.find(line.match); found != mergedPlace.end()) {
            at = found->second;
            continue;
        }
        const KeptNamedLine* b = wasAt.Find(line.match);
        if (b && same(*b, line)) continue;
        const auto from = renamedFrom.find(n);
        const KeptNamedLine* loaded = b ? b : from != renamedFrom.end() ? from->second : nullptr;
        if (loaded && !heldAt.Find(loaded->match))
            conflict(*loaded, name(KeptLineText(line.line)), inPlaceOf(*loaded));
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

namespace {

QString KeptDeletedText() {
    return QStringLiteral("deleted on the device");
}

}  // namespace

KeptConflict RowConflict(const KeptList& list, const KeptRowSides& sides, const KeptRowConflict& row) {
    // The row as the page shows it (the user's, or the one the user deleted).
    const auto byId = [&](const std::vector<KeptRow>& rows) -> const KeptRow* {
        const auto at =
            std::find_if(rows.begin(), rows.end(), [&](const KeptRow& r) { return r.id == row.id; });
        return at == rows.end() ? nullptr : &*at;
    };
    const KeptRow* shown = row.mine >= 0 ? &sides.mine[static_cast<size_t>(row.mine)] : byId(sides.base);
    const KeptRow named = shown ? *shown : row.theirs.value_or(KeptRow{row.id, {}});
    const QString label = list.name ? list.name(named.values) : list.prefix + u' ' + row.id;
    // What the device holds now: the fields both changed, or those it holds otherwise than shown.
    QStringList texts;
    if (row.theirs) {
        for (const auto& [suffix, value] : row.theirs->values) {
            if (suffix == list.idSuffix) continue;
            const QString* mine = KeptFindPair(named.values, suffix);
            const bool told = row.fields.isEmpty() ? !mine || *mine != value : row.fields.contains(suffix);
            if (told) texts.push_back(value);
        }
    }
    KeptConflict conflict{
        label, {}, row.id, {}, row.theirs ? texts.join(QStringLiteral(", ")) : KeptDeletedText(), {}};
    conflict.rowOf = list.prefix;
    conflict.row = row.mine;
    conflict.fields = row.fields;
    return conflict;
}

KeptConflict LineConflict(const KeptNamedLines& lines, const KeptLineConflict& line) {
    KeptConflict conflict{lines.label + u' ' + line.name,
                          {lines.key},
                          line.name,
                          line.shownAs,
                          line.theirs ? KeptLineText(*line.theirs) : KeptDeletedText(),
                          {}};
    conflict.theirs = line.theirs;
    return conflict;
}

}  // namespace setup
