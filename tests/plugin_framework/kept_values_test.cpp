// What a save sends from what the page renders and what its load kept.

#include "plugin/framework/kept_values.h"

#include <gtest/gtest.h>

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

}  // namespace kept_values_test
