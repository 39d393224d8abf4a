// What a save sends from what the page renders and what its load kept.

#include "plugin/framework/kept_values.h"

#include <gtest/gtest.h>

#include <optional>

namespace kept_values_test {

using setup::KeptValues;

// A load of reply whose page looked up read, and then rendered baseline.
KeptValues Loaded(const QString& reply, const QStringList& read, const QString& baseline) {
    KeptValues kept;
    kept.BeginLoad();
    kept.TakeReply(reply);
    for (const QString& key : read)
        kept.NoteRead(key);
    kept.EndLoad();
    kept.SetBaseline(baseline);
    return kept;
}

TEST(KeptValues, AnUntouchedPairGoesBackAsTheDeviceWroteIt) {
    const KeptValues kept =
        Loaded(QStringLiteral("res=200&nat_auto=on&name= Cam 2 &level=50.123456"),
               {QStringLiteral("nat_auto"), QStringLiteral("name"), QStringLiteral("level")},
               QStringLiteral("app=set&nat_auto=0&name=Cam 2&level=50.123455"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&nat_auto=0&name=Cam 2&level=50.123455")),
              QStringLiteral("app=set&nat_auto=on&name= Cam 2 &level=50.123456"));
}

TEST(KeptValues, AnEditedPairGoesAsRendered) {
    const KeptValues kept = Loaded(QStringLiteral("res=200&nat_auto=on&name= Cam 2 "),
                                   {QStringLiteral("nat_auto"), QStringLiteral("name")},
                                   QStringLiteral("app=set&nat_auto=0&name=Cam 2"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&nat_auto=1&name=Cam 2")),
              QStringLiteral("app=set&nat_auto=1&name= Cam 2 "));
}

TEST(KeptValues, AKeyTheDeviceLeftOutGoesOnlyWhenEdited) {
    const KeptValues kept = Loaded(QStringLiteral("res=200&a=1"), {QStringLiteral("a"), QStringLiteral("b")},
                                   QStringLiteral("app=set&a=1&b=0&c=0"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=1&b=0&c=0")), QStringLiteral("app=set&a=1&c=0"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=1&b=1&c=0")), QStringLiteral("app=set&a=1&b=1&c=0"));
}

TEST(KeptValues, RequestKeysAndPairsNotInTheBaselineGoAsRendered) {
    const KeptValues kept = Loaded(QStringLiteral("res=200&ch=9&a=x"), {QStringLiteral("a")},
                                   QStringLiteral("app=set&method=save&ch=1&a=0"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&method=save&ch=1&a=0&new=5")),
              QStringLiteral("app=set&method=save&ch=1&a=x&new=5"));
}

TEST(KeptValues, APercentEncodedRenderingOfTheDeviceTextStaysEncoded) {
    const KeptValues kept = Loaded(QStringLiteral("res=200&pass=p w"), {QStringLiteral("pass")},
                                   QStringLiteral("app=set&pass=p%20w"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&pass=p%20w")), QStringLiteral("app=set&pass=p%20w"));
}

TEST(KeptValues, WithoutABaselineOrReplyTheRenderingGoes) {
    KeptValues kept;
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=0")), QStringLiteral("app=set&a=0"));
    kept.BeginLoad();
    kept.NoteRead(QStringLiteral("a"));
    kept.EndLoad();
    kept.SetBaseline(QStringLiteral("app=set&a=0"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=0")), QStringLiteral("app=set&a=0"));
}

TEST(KeptValues, AnAcceptedSaveBecomesWhatTheDeviceHolds) {
    KeptValues kept = Loaded(QStringLiteral("res=200&a=on&b=2"), {QStringLiteral("a"), QStringLiteral("b")},
                             QStringLiteral("app=set&a=0&b=1"));
    const QString rendered = QStringLiteral("app=set&a=0&b=7");
    const QString sent = kept.Untouched(rendered);
    EXPECT_EQ(sent, QStringLiteral("app=set&a=on&b=7"));
    kept.TakeSent(rendered, sent);
    EXPECT_EQ(kept.Untouched(rendered), QStringLiteral("app=set&a=on&b=7"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=0&b=1")), QStringLiteral("app=set&a=on&b=1"));
}

TEST(KeptValues, ARepeatedKeyIsMatchedByItsPlace) {
    const KeptValues kept =
        Loaded(QStringLiteral("res=200&k=01"), {QStringLiteral("k")}, QStringLiteral("app=set&k=1&k=2"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&k=1&k=3")), QStringLiteral("app=set&k=01&k=3"));
}

TEST(KeptValues, AKeyThePageWorksOutAtEverySaveGoesAsRendered) {
    KeptValues kept = Loaded(QStringLiteral("res=200&dt=2025-01-02&tm=03:04:05&z=on"),
                             {QStringLiteral("dt"), QStringLiteral("tm"), QStringLiteral("z")},
                             QStringLiteral("app=set&dt=2026-12-16&tm=08:02:30&z=1"));
    kept.SendAsRendered({QStringLiteral("dt"), QStringLiteral("tm")});
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&dt=2026-12-16&tm=08:02:30&z=1")),
              QStringLiteral("app=set&dt=2026-12-16&tm=08:02:30&z=on"));
}

// A later read of reply whose page looked up read (another tour picked), then rendering rendered.
void ReadLater(KeptValues& kept, const QString& reply, const QStringList& read,
               const std::optional<QString>& rendered) {
    KeptValues later;
    later.BeginLoad();
    later.TakeReply(reply);
    for (const QString& key : read)
        later.NoteRead(key);
    later.EndLoad();
    kept.TakeLaterRead(later, rendered);
}

TEST(KeptValues, ALaterReadIsANewLoadForTheKeysItLookedUp) {
    // The load: tour 1 of the device's list; the later read: tour 2, whose reply leaves the speed out.
    const QString loadReply = QStringLiteral("res=200&tour_number=01&list= 1,2 &title= Hall &speed=08");
    const QStringList loadRead = {QStringLiteral("tour_number"), QStringLiteral("list"),
                                  QStringLiteral("title"), QStringLiteral("speed")};
    const QString loadBaseline = QStringLiteral("app=set&tour_number=1&list=1,2&title=Hall&speed=8");
    const QString laterReply = QStringLiteral("res=200&tour_number=2&title=Door &list=9");
    const QStringList laterRead = {QStringLiteral("title"), QStringLiteral("speed")};
    const struct {
        const char* name;
        bool loadBaselineKept;  // false: the query refused after the load (no preset chosen yet)
        std::optional<QString> laterRendering;
        QString rendered;
        QString sent;
    } cases[] = {
        // Untouched after the later read: its texts for its keys, the load's for the others; the speed it
        // left out is not sent; the number the user picked goes as rendered.
        {"untouched", true, QStringLiteral("app=set&tour_number=2&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=2&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=2&list= 1,2 &title=Door ")},
        {"title edited after it", true, QStringLiteral("app=set&tour_number=2&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=2&list=1,2&title=Gate&speed=0"),
         QStringLiteral("app=set&tour_number=2&list= 1,2 &title=Gate")},
        // No baseline before it: the rendering after it is the baseline of every key.
        {"no baseline before", false, QStringLiteral("app=set&tour_number=2&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=2&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=01&list= 1,2 &title=Door ")},
        // The page refused after it: the keys it read go as rendered, the others keep the load's.
        {"refused after it", true, std::nullopt,
         QStringLiteral("app=set&tour_number=1&list=1,2&title=Door&speed=0"),
         QStringLiteral("app=set&tour_number=01&list= 1,2 &title=Door&speed=0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptValues kept = Loaded(loadReply, loadRead, c.loadBaselineKept ? loadBaseline : QString());
        if (!c.loadBaselineKept)
            kept = [&] {
                KeptValues fresh;
                fresh.BeginLoad();
                fresh.TakeReply(loadReply);
                for (const QString& key : loadRead)
                    fresh.NoteRead(key);
                fresh.EndLoad();
                return fresh;
            }();
        ReadLater(kept, laterReply, laterRead, c.laterRendering);
        EXPECT_EQ(kept.Untouched(c.rendered), c.sent);
    }
}

}  // namespace kept_values_test
