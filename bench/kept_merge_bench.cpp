// What a page keeps of a reply, from the load to the save's merge, on replies
// from a few KiB to the 8 MiB limit, beside splitting the same reply into its
// pairs (SplitQuery) in the same run.
//   kept_merge_bench [rounds]
// Replies: keys of a page, each read by it; a mask list of as many rows as fit
// (the page shows 256 of them). The load: the reply kept, every key looked up,
// the baseline set. The save's merge: the read again and the query to send,
// one value edited. Each figure is the fastest of its rounds.
// Goal: the load and the merge each at most 2 x the split.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "plugin/framework/kept_values.h"

namespace {

constexpr qsizetype kLimit = 8 * 1024 * 1024;

struct Reply {
    std::string name;
    QString text;
    QStringList keys;  // what the page looks up
    bool masks = false;
};

// Keys "kN=" with short values up to size characters.
Reply Keys(qsizetype size) {
    Reply reply{"keys, " + std::to_string(size / 1024) + " KiB", QStringLiteral("res=200"), {}, false};
    for (int n = 1; reply.text.size() < size; ++n) {
        const QString key = QStringLiteral("key%1").arg(n);
        reply.text += u'&' + key + QStringLiteral("=value") + QString::number(n % 97);
        reply.keys.push_back(key);
    }
    return reply;
}

// A mask list of as many rows as fit in size characters.
Reply Masks(qsizetype size) {
    Reply reply{"mask rows, " + std::to_string(size / 1024) + " KiB", QString(), {}, true};
    QString rows;
    int count = 0;
    while (rows.size() < size) {
        const QString at = QStringLiteral("&masking%1").arg(++count);
        rows += QStringLiteral("%1_id=%2%1_name=Mask %2%1_left=10%1_top=20%1_right=30%1_bottom=40")
                    .arg(at)
                    .arg(count);
    }
    reply.text = QStringLiteral("res=200&masking_enable=1&masking_count=%1").arg(count) + rows;
    reply.keys = {QStringLiteral("masking_enable"), QStringLiteral("masking_count")};
    // The page looks up the rows it shows.
    for (int n = 1; n <= std::min(count, 256); ++n)
        for (const char* suffix : {"_id", "_name", "_left", "_top", "_right", "_bottom"})
            reply.keys.push_back(QStringLiteral("masking%1").arg(n) + QLatin1String(suffix));
    return reply;
}

setup::KeptList MaskList() {
    setup::KeptList list{QStringLiteral("masking_count"),
                         QStringLiteral("masking"),
                         QStringLiteral("_id"),
                         {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_left"),
                          QStringLiteral("_top"), QStringLiteral("_right"), QStringLiteral("_bottom")}};
    list.together = {{QStringLiteral("_left"), QStringLiteral("_top"), QStringLiteral("_right"),
                      QStringLiteral("_bottom")}};
    return list;
}

// What the page renders: its keys with the reply's values, "app=set" first.
QString Rendered(const Reply& reply) {
    const setup::IndexedPairs pairs(setup::SplitQuery(reply.text));
    QString query = QStringLiteral("app=set");
    if (reply.masks)
        query += QStringLiteral("&masking_count=") + *pairs.Find(QStringLiteral("masking_count"));
    for (const QString& key : reply.keys)
        if (key != QStringLiteral("masking_count")) query += u'&' + key + u'=' + *pairs.Find(key);
    return query;
}

// The fastest of rounds runs of work, in seconds.
double Fastest(int rounds, const std::function<void()>& work) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

setup::KeptValues Load(const Reply& reply, const QString& rendered) {
    setup::KeptValues kept;
    kept.BeginLoad();
    kept.TakeReply(reply.text, [&reply] { return std::optional<QString>(reply.text); });
    for (const QString& key : reply.keys)
        kept.NoteRead(key);
    kept.EndLoad();
    if (reply.masks) kept.KeepLists({MaskList()}, {});
    kept.SetBaseline(rendered);
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<Reply> replies;
    for (const qsizetype size : {qsizetype(4) * 1024, qsizetype(64) * 1024, qsizetype(512) * 1024, kLimit}) {
        replies.push_back(Keys(size));
        replies.push_back(Masks(size));
    }
    bool met = true;
    double worst = 0;
    std::printf("%-22s %10s %10s %10s %8s %8s\n", "reply", "split s", "load s", "merge s", "load x",
                "merge x");
    for (const Reply& reply : replies) {
        const QString rendered = Rendered(reply);
        // One value edited: the first key the page looked up.
        QString edited = rendered;
        const QString editedKey = u'&' + reply.keys.front() + u'=';
        edited.insert(edited.indexOf(editedKey) + editedKey.size(), u'x');
        const QString editedPair = edited.mid(edited.indexOf(editedKey)).section(u'&', 1, 1);
        const double split = Fastest(rounds, [&] {
            const setup::QueryPairs pairs = setup::SplitQuery(reply.text);
            if (pairs.empty()) std::exit(1);
        });
        const double load = Fastest(rounds, [&] { Load(reply, rendered); });
        // The merge: the read again and the query to send, each round on a load of its own.
        double merge = 1e9;
        QString sent;
        for (int r = 0; r < rounds; ++r) {
            setup::KeptValues kept = Load(reply, rendered);
            std::vector<setup::KeptConflict> conflicts;
            QElapsedTimer timer;
            timer.start();
            if (!kept.ReadAgainNow(edited)) return 1;
            sent = kept.Untouched(edited, &conflicts);
            merge = std::min(merge, static_cast<double>(timer.nsecsElapsed()) / 1e9);
            if (!conflicts.empty()) return 1;
        }
        // The same work both ways: the edit goes, and no more rows than the page shows.
        if (!sent.contains(u'&' + editedPair)) {
            std::fprintf(stderr, "%s: the edit was not sent\n", reply.name.c_str());
            return 1;
        }
        if (reply.masks && sent.contains(QStringLiteral("&masking257_"))) {
            std::fprintf(stderr, "%s: rows past the page's were sent\n", reply.name.c_str());
            return 1;
        }
        const double loadRatio = load / split, mergeRatio = merge / split;
        worst = std::max({worst, loadRatio, mergeRatio});
        met = met && loadRatio <= 2 && mergeRatio <= 2;
        std::printf("%-22s %10.5f %10.5f %10.5f %8.2f %8.2f\n", reply.name.c_str(), split, load, merge,
                    loadRatio, mergeRatio);
    }
    char figures[96];
    std::snprintf(figures, sizeof figures, "worst %.2f x SplitQuery (goal 2)", worst);
    return bench::Verdict("kept_merge_bench", figures, met);
}
