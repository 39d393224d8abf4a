#include "plugin/framework/kept_rows.h"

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

}  // namespace setup
