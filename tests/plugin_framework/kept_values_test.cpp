// What a save sends from what the page renders and what its load kept.

#include "plugin/framework/kept_values.h"

#include "plugin/framework/device_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace kept_values_test {

using setup::KeptValues;

// A load of reply whose page looked up read, and then rendered baseline; a save reads reply again as
// *now then holds it (none: the read fails), or, without now, does not read it again.
KeptValues Loaded(const QString& reply, const QStringList& read, const QString& baseline,
                  const std::optional<QString>* now = nullptr) {
    KeptValues kept;
    kept.BeginLoad();
    kept.TakeReply(reply, now ? setup::ReadAgain([now] { return *now; }) : setup::ReadAgain());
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

TEST(KeptValues, WhatTheUserLeftGoesAsTheDeviceHoldsItJustBeforeTheSave) {
    const QStringList read = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("p")};
    const QString baseline = QStringLiteral("app=set&a=1&b=2&c=0&p=x%20y");
    std::optional<QString> now;
    KeptValues kept = Loaded(QStringLiteral("res=200&a=01&b=2&p=x y"), read, baseline, &now);
    const struct {
        const char* name;
        std::optional<QString> device;
        QString rendered;
        std::optional<QString> sent;  // none: the read failed, nothing may go
    } cases[] = {
        {"unchanged", QStringLiteral("res=200&a=01&b=2&p=x y"), baseline,
         QStringLiteral("app=set&a=01&b=2&p=x%20y")},
        // Changed meanwhile: a, b and the encoded p as the device holds them now; c, which it now
        // reports, too; an edit still goes as rendered.
        {"changed meanwhile", QStringLiteral("res=200&a=5&b=6&c=7&p=z w"), baseline,
         QStringLiteral("app=set&a=5&b=6&c=7&p=z%20w")},
        {"one edit", QStringLiteral("res=200&a=01&b=2&p=x y"), QStringLiteral("app=set&a=1&b=9&c=0&p=x%20y"),
         QStringLiteral("app=set&a=01&b=9&p=x%20y")},
        // Deleted meanwhile: an untouched key the device no longer reports is not sent.
        {"left out now", QStringLiteral("res=200&b=2"), baseline, QStringLiteral("app=set&b=2")},
        {"the read fails", std::nullopt, baseline, std::nullopt},
        // Whole but garbled: a failed read too.
        {"junk after the verdict", QStringLiteral("res=200&<html>error</html>"), baseline, std::nullopt},
        {"a pair without its \"=\"", QStringLiteral("res=200&a01&b=2"), baseline, std::nullopt},
        {"a key in no encoding", QStringLiteral("res=200&a\uFFFD=01&b=2"), baseline, std::nullopt},
        {"a control character", QStringLiteral("res=200&a=0\u00011&b=2"), baseline, std::nullopt},
        {"a key with a blank inside", QStringLiteral("res=200&a b=1&b=2"), baseline, std::nullopt},
        // The device's own texts: a key ending in a blank, a value in no encoding (left unsent, as it could
        // not go back as held, unless the user changed it).
        {"a key ending in a blank", QStringLiteral("res=200&a=01&b=2&p=x y&q =1"), baseline,
         QStringLiteral("app=set&a=01&b=2&p=x%20y")},
        {"a text in no encoding, left", QStringLiteral("res=200&a=\uFFFD01&b=2&p=x y"), baseline,
         QStringLiteral("app=set&b=2&p=x%20y")},
        {"a text in no encoding, changed", QStringLiteral("res=200&a=\uFFFD01&b=2&p=x y"),
         QStringLiteral("app=set&a=5&b=2&c=0&p=x%20y"), QStringLiteral("app=set&a=5&b=2&p=x%20y")},
        {"line ends and tabs in a text", QStringLiteral("res=200&a=01&b=2&p=x\r\ny\tz"), baseline,
         QStringLiteral("app=set&a=01&b=2&p=x%0d%0ay%09z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.device;
        KeptValues copy = kept;
        EXPECT_EQ(copy.ReadAgainNow(c.rendered), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(copy.Untouched(c.rendered), *c.sent);
        }
    }
}

// A text the page sends as it stands goes unsent, untouched, where the device would decode it into
// another ("%41"), and so does one in no encoding; sent encoded, or without an escape, it goes back.
TEST(KeptValues, AnUntouchedTextTheRequestCannotCarryGoesUnsent) {
    const QStringList read = {QStringLiteral("t"), QStringLiteral("e")};
    const QString loaded = QStringLiteral("res=200&t=cam&e=x y");
    const QString baseline = QStringLiteral("app=set&t=cam&e=x%20y");
    const struct {
        const char* name;
        QString loaded, rendered;
        std::optional<QString> device;  // none: not read again
        QString sent;
    } cases[] = {
        {"an escape, as it stands", loaded, baseline, QStringLiteral("res=200&t=A%41 50%&e=x y"),
         QStringLiteral("app=set&e=x%20y")},
        {"a percent sign alone", loaded, baseline, QStringLiteral("res=200&t=50%&e=x y"),
         QStringLiteral("app=set&t=50%&e=x%20y")},
        {"bytes in no encoding, not read again", QStringLiteral("res=200&t=Cam\uFFFD2&e=x y"),
         QStringLiteral("app=set&t=Cam\uFFFD2&e=x%20y"), std::nullopt, QStringLiteral("app=set&e=x%20y")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> now = c.device;
        KeptValues kept = Loaded(c.loaded, read, c.rendered, c.device ? &now : nullptr);
        ASSERT_TRUE(kept.ReadAgainNow(c.rendered));
        EXPECT_EQ(kept.Untouched(c.rendered), c.sent);
    }
}

TEST(KeptValues, OnlyTheReadsTheSavedKeysCameFromAreMadeAgain) {
    // The second reply (a list of networks, read again only by a scan) gives no key the save sends;
    // a key the device left out is asked of the reply read when the page looked it up.
    int first = 0, second = 0;
    KeptValues kept;
    kept.BeginLoad();
    kept.TakeReply(QStringLiteral("res=200&a=1"), [&] {
        ++first;
        return std::optional<QString>(QStringLiteral("res=200&a=2&b=3"));
    });
    kept.NoteRead(QStringLiteral("a"));
    kept.NoteRead(QStringLiteral("b"));
    kept.TakeReply(QStringLiteral("res=200&list=x"), [&] {
        ++second;
        return std::optional<QString>(QStringLiteral("res=200&list=y"));
    });
    kept.NoteRead(QStringLiteral("list"));
    kept.EndLoad();
    kept.SetBaseline(QStringLiteral("app=set&a=1&b=0"));
    ASSERT_TRUE(kept.ReadAgainNow(QStringLiteral("app=set&a=1&b=0")));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&a=1&b=0")), QStringLiteral("app=set&a=2&b=3"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(KeptValues, ALaterReadIsMadeAgainForTheKeysItCovered) {
    // The load read tour 1; tour 2 was picked. Just before the save tour 2's title changed on the
    // device, and so did tour 1's: the save writes tour 2's new title, never tour 1's.
    std::optional<QString> loadNow = QStringLiteral("res=200&list=1,2,3&title=Hall 2");
    std::optional<QString> laterNow = QStringLiteral("res=200&title=Door 2");
    KeptValues kept = Loaded(QStringLiteral("res=200&list=1,2&title=Hall"),
                             {QStringLiteral("list"), QStringLiteral("title")},
                             QStringLiteral("app=set&list=1,2&title=Hall"), &loadNow);
    KeptValues later;
    later.BeginLoad();
    later.TakeReply(QStringLiteral("res=200&title=Door"), [&] { return laterNow; });
    later.NoteRead(QStringLiteral("title"));
    later.EndLoad();
    kept.TakeLaterRead(later, QStringLiteral("app=set&list=1,2&title=Door"));
    const QString rendered = QStringLiteral("app=set&list=1,2&title=Door");
    KeptValues copy = kept;
    ASSERT_TRUE(copy.ReadAgainNow(rendered));
    EXPECT_EQ(copy.Untouched(rendered), QStringLiteral("app=set&list=1,2,3&title=Door 2"));
    laterNow.reset();
    EXPECT_FALSE(kept.ReadAgainNow(rendered));
}

setup::KeptList Masks() {
    return {QStringLiteral("masking_count"),
            QStringLiteral("masking"),
            QStringLiteral("_id"),
            {QStringLiteral("_id"), QStringLiteral("_name")}};
}

TEST(KeptValues, AListWrittenWholeTakesTheUserRowsOntoTheDevicesByID) {
    // Loaded: masks 3 "Desk", 7 "Door", 9 "Yard". Meanwhile mask 7 went, 9 became "Garden" and 8 came.
    const QString loaded = QStringLiteral(
        "res=200&masking_enable=1&masking_count=3&masking1_id=3&masking1_name=Desk&masking2_id=7&masking2_"
        "name=Door&"
        "masking3_id=09&masking3_name=Yard");
    const QString baseline = QStringLiteral(
        "app=set&masking_enable=1&masking_count=3&masking1_id=3&masking1_name=Desk&masking2_id=7&"
        "masking2_name=Door&masking3_id=09&masking3_name=Yard");
    const QStringList read = {QStringLiteral("masking_enable"), QStringLiteral("masking_count"),
                              QStringLiteral("masking1_id"),    QStringLiteral("masking1_name"),
                              QStringLiteral("masking2_id"),    QStringLiteral("masking2_name"),
                              QStringLiteral("masking3_id"),    QStringLiteral("masking3_name")};
    std::optional<QString> now = QStringLiteral(
        "res=200&masking_enable=1&masking_count=03&masking1_id=3&masking1_name=Desk&masking2_id=9&"
        "masking2_name=Garden&masking3_id=8&masking3_name=Other");
    const struct {
        const char* name;
        QString rendered;
        QString sent;
    } cases[] = {
        {"only the enable box",
         QString(baseline).replace(QStringLiteral("masking_enable=1"), QStringLiteral("masking_enable=0")),
         QStringLiteral(
             "app=set&masking_enable=0&masking_count=03&masking1_id=3&masking1_name=Desk&masking2_id=9&"
             "masking2_name=Garden&masking3_id=8&masking3_name=Other")},
        // Mask 3 renamed by the user: its new name, the others as the device holds them.
        {"one mask renamed", QString(baseline).replace(QStringLiteral("Desk"), QStringLiteral("Lamp")),
         QStringLiteral(
             "app=set&masking_enable=1&masking_count=03&masking1_id=3&masking1_name=Lamp&masking2_id=9&"
             "masking2_name=Garden&masking3_id=8&masking3_name=Other")},
        // Mask 3 deleted by the user (the editor deleted it on the device before): it stays deleted.
        {"one mask deleted",
         QStringLiteral(
             "app=set&masking_enable=1&masking_count=2&masking1_id=7&masking1_name=Door&masking2_id=09&"
             "masking2_name=Yard"),
         QStringLiteral(
             "app=set&masking_enable=1&masking_count=2&masking1_id=9&masking1_name=Garden&masking2_id=8&"
             "masking2_name=Other")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptValues kept = Loaded(loaded, read, baseline, &now);
        kept.KeepLists({Masks()}, {});
        ASSERT_TRUE(kept.ReadAgainNow(c.rendered));
        EXPECT_EQ(kept.Untouched(c.rendered), c.sent);
    }
    // The device unchanged: the list goes back byte for byte.
    now = loaded;
    KeptValues kept = Loaded(loaded, read, baseline, &now);
    kept.KeepLists({Masks()}, {});
    ASSERT_TRUE(kept.ReadAgainNow(baseline));
    EXPECT_EQ(kept.Untouched(baseline), baseline);
}

TEST(KeptValues, RowsMergeByIdOrPlace) {
    using setup::KeptRow;
    const auto row = [](const char* id, const char* name) {
        return KeptRow{QString::fromLatin1(id), {{QStringLiteral("_name"), QString::fromLatin1(name)}}};
    };
    // By place (no id): row 2 edited by the user, row 1 changed and row 3 added meanwhile.
    const std::vector<KeptRow> base = {row("", "a"), row("", "b")};
    std::vector<setup::KeptRowConflict> conflicts;
    EXPECT_EQ(setup::MergeRows(
                  {base, {row("", "a"), row("", "B")}, base, {row("", "a2"), row("", "b"), row("", "c")}},
                  Masks(), &conflicts),
              (std::vector<KeptRow>{row("", "a2"), row("", "B"), row("", "c")}));
    EXPECT_TRUE(conflicts.empty());
    // Row 2 renamed by both: told by its place. Row 1 deleted by the user moves row 2 up: no delete.
    setup::MergeRows({base, {row("", "a"), row("", "B")}, base, {row("", "a"), row("", "b2")}}, Masks(),
                     &conflicts);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].mine, 1);
    EXPECT_EQ(conflicts[0].fields, QStringList{QStringLiteral("_name")});
    conflicts.clear();
    setup::MergeRows({base, {row("", "b")}, base, {row("", "a"), row("", "b2")}}, Masks(), &conflicts);
    EXPECT_TRUE(conflicts.empty());
}

// A mask: id, name and its rectangle, as the mask page writes it.
struct Mask {
    const char* id;
    const char* name;
    int left, top, right, bottom;
};

QString MaskPairs(const char* head, const std::vector<Mask>& masks, const char* count = nullptr) {
    QString text = QString::fromLatin1(head) + QStringLiteral("&masking_count=") +
                   (count ? QString::fromLatin1(count) : QString::number(masks.size()));
    for (size_t i = 0; i < masks.size(); ++i) {
        const QString at = QStringLiteral("&masking%1").arg(i + 1);
        text += QStringLiteral("%1_id=%2%1_name=%3%1_left=%4%1_top=%5%1_right=%6%1_bottom=%7")
                    .arg(at, QString::fromLatin1(masks[i].id), QString::fromLatin1(masks[i].name))
                    .arg(masks[i].left)
                    .arg(masks[i].top)
                    .arg(masks[i].right)
                    .arg(masks[i].bottom);
    }
    return text;
}

setup::KeptList Rectangles() {
    setup::KeptList list{QStringLiteral("masking_count"),
                         QStringLiteral("masking"),
                         QStringLiteral("_id"),
                         {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_left"),
                          QStringLiteral("_top"), QStringLiteral("_right"), QStringLiteral("_bottom")}};
    list.together = {{QStringLiteral("_left"), QStringLiteral("_top"), QStringLiteral("_right"),
                      QStringLiteral("_bottom")}};
    list.name = [](const setup::QueryPairs& row) {
        return QStringLiteral("Mask ") + row[0].second + u' ' + row[1].second;
    };
    return list;
}

// A row deleted by one side and changed by the other, or a field both changed otherwise (a rectangle
// being one field), is told and writes nothing; the save after it writes what the page shows. Fields
// changed apart merge.
TEST(KeptValues, RowsBothChangedAreConflictsThenTheUsers) {
    const Mask desk{"3", "Desk", 0, 0, 10, 10}, door{"07", "Door", 20, 20, 30, 30};
    const auto with = [](Mask mask, const char* name, int left, int right) {
        mask.name = name;
        mask.left = left;
        mask.right = right;
        return mask;
    };
    const QString loaded = MaskPairs("res=200", {desk, door});
    QStringList read;
    for (const auto& [key, value] : setup::SplitQuery(loaded))
        read.push_back(key);
    const struct {
        const char* name;
        std::vector<Mask> mine, theirs;
        const char* told;                // the conflict's text; none: no conflict
        std::vector<Mask> sent, second;  // the first save (no conflict) or the one after the conflict
    } cases[] = {
        {"deleted by the user, renamed meanwhile",
         {desk},
         {desk, with(door, "Ins2", 20, 30)},
         "Mask 07 Door: Ins2",
         {},
         {desk}},
        {"edited by the user, deleted meanwhile",
         {desk, with(door, "Win3", 20, 30)},
         {desk},
         "Mask 07 Win3: deleted on the device",
         {},
         {desk, with(door, "Win3", 20, 30)}},
        {"one field both changed",
         {desk, with(door, "Mine", 20, 30)},
         {desk, with(door, "Them", 20, 30)},
         "Mask 07 Mine: Them",
         {},
         {desk, with(door, "Mine", 20, 30)}},
        {"resized by the user, moved meanwhile",
         {desk, with(door, "Door", 20, 35)},
         {desk, with(door, "Door", 22, 32)},
         "Mask 07 Door: 22, 20, 32, 30",
         {},
         {desk, with(door, "Door", 20, 35)}},
        {"resized by the user, renamed meanwhile",
         {desk, with(door, "Door", 20, 35)},
         {desk, with(door, "Them", 20, 30)},
         nullptr,
         {desk, with(door, "Them", 20, 35)},
         {}},
        {"renamed alike",
         {desk, with(door, "Same", 20, 30)},
         {desk, with(door, "Same", 20, 30)},
         nullptr,
         {desk, with(door, "Same", 20, 30)},
         {}},
        {"deleted by the user, left meanwhile", {desk}, {desk, door}, nullptr, {desk}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> now = MaskPairs("res=200", c.theirs);
        KeptValues kept = Loaded(loaded, read, MaskPairs("app=set", {desk, door}), &now);
        kept.KeepLists({Rectangles()}, {});
        const QString mine = MaskPairs("app=set", c.mine);
        ASSERT_TRUE(kept.ReadAgainNow(mine));
        std::vector<setup::KeptConflict> conflicts;
        const QString sent = kept.Untouched(mine, &conflicts);
        if (!c.told) {
            EXPECT_TRUE(conflicts.empty());
            EXPECT_EQ(sent, MaskPairs("app=set", c.sent));
            continue;
        }
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].label + QStringLiteral(": ") + conflicts[0].now, QString::fromLatin1(c.told));
        EXPECT_EQ(conflicts[0].rowOf, QStringLiteral("masking"));
        kept.TakeTheirs(conflicts, mine);
        ASSERT_TRUE(kept.ReadAgainNow(mine));
        conflicts.clear();
        EXPECT_EQ(kept.Untouched(mine, &conflicts), MaskPairs("app=set", c.second));
        EXPECT_TRUE(conflicts.empty());
    }
}

// A device holding more rows than the page shows: the read before a save takes as many as the load.
TEST(KeptValues, TheReadBeforeASaveKeepsAsManyRowsAsThePageShows) {
    const Mask desk{"3", "Desk", 0, 0, 10, 10};
    std::vector<Mask> many = {desk};
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(std::to_string(1000 + i));
    for (const std::string& id : ids)
        many.push_back({id.c_str(), "Far", 1, 1, 2, 2});
    const QString loaded = MaskPairs("res=200", {desk});
    std::optional<QString> now = MaskPairs("res=200", many);
    QStringList read;
    for (const auto& [key, value] : setup::SplitQuery(loaded))
        read.push_back(key);
    KeptValues kept = Loaded(loaded, read, MaskPairs("app=set", {desk}), &now);
    setup::KeptList list = Rectangles();
    list.maxRows = 4;
    kept.KeepLists({list}, {});
    const QString mine = MaskPairs("app=set", {desk}).replace(QStringLiteral("Desk"), QStringLiteral("Lamp"));
    ASSERT_TRUE(kept.ReadAgainNow(mine));
    std::vector<Mask> sent(many.begin(), many.begin() + 4);
    sent[0].name = "Lamp";
    EXPECT_EQ(kept.Untouched(mine), MaskPairs("app=set", sent));
}

// An SMTP receiver list: "<flag>:<address>" a line, named by the address.
QString ReceiverName(const QString& line) {
    return line.mid(2);
}

QString ReceiverLines(const std::vector<const char*>& lines) {
    QString text;
    for (const char* line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

TEST(KeptValues, NamedLinesMatchByNameNeverByPlace) {
    // Twelve receivers, r1..r12, all on but r6.
    std::vector<const char*> loaded = {"1:r1", "1:r2", "1:r3", "1:r4",  "1:r5",  "0:r6",
                                       "1:r7", "1:r8", "1:r9", "1:r10", "1:r11", "1:r12"};
    const auto with = [](std::vector<const char*> lines, size_t at, const char* line) {
        lines[at] = line;
        return lines;
    };
    const auto without = [](std::vector<const char*> lines, size_t at) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        return lines;
    };
    const auto inserted = [](std::vector<const char*> lines, size_t at, const char* line) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        return lines;
    };
    // A conflict as "<name in the load> | <name on the page> | <the device's line in its place>".
    const auto told = [](const std::vector<setup::KeptLineConflict>& conflicts) {
        QStringList texts;
        for (const setup::KeptLineConflict& c : conflicts)
            texts.push_back(c.name + QStringLiteral(" | ") + c.shownAs + QStringLiteral(" | ") +
                            (c.theirs ? c.theirs->trimmed() : QStringLiteral("none")));
        return texts.join(u'\n');
    };
    const struct {
        const char* name;
        std::vector<const char*> mine, theirs, sent;  // sent: none when told
        const char* conflict;
    } cases[] = {
        // Receiver 3 deleted meanwhile, the user ticked receiver 6: r7 stays, r6 goes once.
        {"deleted before the user's", with(loaded, 5, "1:r6"), without(loaded, 2),
         with(without(loaded, 2), 4, "1:r6"), ""},
        // A line inserted first meanwhile: r1 stays, r6 goes once.
        {"inserted before the user's", with(loaded, 5, "1:r6"), inserted(loaded, 0, "1:new"),
         with(inserted(loaded, 0, "1:new"), 6, "1:r6"), ""},
        // The 11th and 12th, which the page cannot show, changed meanwhile: as the device holds them.
        {"past the page's rows", with(loaded, 0, "0:r1"), with(with(loaded, 10, "0:r11"), 11, "0:r12"),
         with(with(with(loaded, 10, "0:r11"), 11, "0:r12"), 0, "0:r1"), ""},
        // Both switched r2 off: once.
        {"both the same", with(loaded, 1, "0:r2"), with(loaded, 1, "0:r2"), with(loaded, 1, "0:r2"), ""},
        // The user retyped r8's address, the device left r8: it goes renamed, in its place.
        {"renamed by the user", with(loaded, 7, "1:rb8"), loaded, with(loaded, 7, "1:rb8"), ""},
        {"deleted by the user, left meanwhile", without(loaded, 3), loaded, without(loaded, 3), ""},
        {"deleted by the user, switched meanwhile",
         without(loaded, 3),
         with(loaded, 3, "0:r4"),
         {},
         "r4 |  | 0:r4"},
        {"switched by both otherwise",
         with(loaded, 3, "0:r4"),
         with(loaded, 3, "2:r4"),
         {},
         "r4 | r4 | 2:r4"},
        {"switched by the user, deleted meanwhile",
         with(loaded, 3, "0:r4"),
         without(loaded, 3),
         {},
         "r4 | r4 | none"},
        {"switched by the user, replaced meanwhile",
         with(loaded, 7, "0:r8"),
         with(loaded, 7, "0:o8"),
         {},
         "r8 | r8 | 0:o8"},
        {"renamed by both", with(loaded, 3, "1:u4x"), with(loaded, 3, "1:o4x"), {}, "r4 | u4x | 1:o4x"},
        {"renamed by the user, deleted meanwhile",
         with(loaded, 7, "1:rb8"),
         without(loaded, 7),
         {},
         "r8 | rb8 | none"},
        {"renamed by the user, switched meanwhile",
         with(loaded, 7, "1:rb8"),
         with(loaded, 7, "0:r8"),
         {},
         "r8 | rb8 | 0:r8"},
        {"added under a name the device now holds otherwise",
         inserted(loaded, 12, "1:x@y"),
         inserted(loaded, 0, "0:x@y"),
         {},
         "x@y | x@y | 0:x@y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<setup::KeptLineConflict> conflicts;
        const QString sent = setup::MergeNamedLines(ReceiverLines(loaded), ReceiverLines(c.mine),
                                                    ReceiverLines(c.theirs), ReceiverName, &conflicts);
        EXPECT_EQ(told(conflicts), QString::fromLatin1(c.conflict));
        if (!*c.conflict) {
            EXPECT_EQ(sent, ReceiverLines(c.sent));
        }
    }
}

TEST(KeptValues, AListOfNamedLinesMergesThroughTheSave) {
    // Receiver 3 renamed and a 13th added meanwhile; the user changed receiver 5 only.
    QString loaded, edited, held;
    for (int i = 1; i <= 12; ++i) {
        loaded += QStringLiteral("1:r%1@example.net\r\n").arg(i);
        edited +=
            i == 5 ? QStringLiteral("0:r5@example.net\r\n") : QStringLiteral("1:r%1@example.net\r\n").arg(i);
        held += i == 3 ? QStringLiteral("1:three@example.net\r\n")
                       : QStringLiteral("1:r%1@example.net\r\n").arg(i);
    }
    held += QStringLiteral("1:r13@example.net\r\n");
    std::optional<QString> now = QStringLiteral("res=s&smtp_list=") + held;
    KeptValues kept = Loaded(QStringLiteral("res=s&smtp_list=") + loaded, {QStringLiteral("smtp_list")},
                             QStringLiteral("app=set&smtp_list=") + loaded, &now);
    kept.KeepLists({}, {{QStringLiteral("smtp_list"), ReceiverName, QStringLiteral("Receiver")}});
    ASSERT_TRUE(kept.ReadAgainNow(QStringLiteral("app=set&smtp_list=") + edited));
    QString expected = held;
    expected.replace(QStringLiteral("1:r5@example.net"), QStringLiteral("0:r5@example.net"));
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&smtp_list=") + edited),
              QStringLiteral("app=set&smtp_list=") + expected);
    EXPECT_EQ(kept.Untouched(QStringLiteral("app=set&smtp_list=") + loaded),
              QStringLiteral("app=set&smtp_list=") + held);
}

// A receiver both changed: told, then the second save writes the page's lines.
TEST(KeptValues, ALineBothChangedIsAConflictThenTheUsers) {
    const QString loaded = QStringLiteral("0:r7@x\r\n0:r8@x\r\n0:r9@x\r\n");
    const struct {
        const char* name;
        const char *mine, *theirs, *now;
    } cases[] = {
        {"renamed by the user, switched meanwhile", "0:r7@x\r\n0:rb8@x\r\n0:r9@x\r\n",
         "0:r7@x\r\n1:r8@x\r\n0:r9@x\r\n", "1:r8@x"},
        {"switched by the user, replaced meanwhile", "0:r7@x\r\n1:r8@x\r\n0:r9@x\r\n",
         "0:r7@x\r\n0:o8@x\r\n0:r9@x\r\n", "0:o8@x"},
        {"switched by the user, deleted meanwhile", "0:r7@x\r\n1:r8@x\r\n0:r9@x\r\n", "0:r7@x\r\n0:r9@x\r\n",
         "deleted on the device"},
        {"renamed by both", "0:r7@x\r\n0:u8@x\r\n0:r9@x\r\n", "0:r7@x\r\n0:o8@x\r\n0:r9@x\r\n", "0:o8@x"},
        {"deleted by the user, switched meanwhile", "0:r7@x\r\n0:r9@x\r\n", "0:r7@x\r\n1:r8@x\r\n0:r9@x\r\n",
         "1:r8@x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> now = QStringLiteral("res=s&smtp_list=") + QString::fromLatin1(c.theirs);
        KeptValues kept = Loaded(QStringLiteral("res=s&smtp_list=") + loaded, {QStringLiteral("smtp_list")},
                                 QStringLiteral("app=set&smtp_list=") + loaded, &now);
        kept.KeepLists({}, {{QStringLiteral("smtp_list"), ReceiverName, QStringLiteral("Receiver")}});
        const QString mine = QStringLiteral("app=set&smtp_list=") + QString::fromLatin1(c.mine);
        ASSERT_TRUE(kept.ReadAgainNow(mine));
        std::vector<setup::KeptConflict> conflicts;
        kept.Untouched(mine, &conflicts);
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].label, QStringLiteral("Receiver r8@x"));
        EXPECT_EQ(conflicts[0].now, QString::fromLatin1(c.now));
        kept.TakeTheirs(conflicts, mine);
        ASSERT_TRUE(kept.ReadAgainNow(mine));
        conflicts.clear();
        EXPECT_EQ(kept.Untouched(mine, &conflicts), mine);
        EXPECT_TRUE(conflicts.empty());
    }
}

// Units: an address range with its policy, and the rest of the page (the name). Both changed, to
// anything but the same, stops the save; told, the device's unit is the base.
TEST(KeptValues, AUnitBothChangedIsAConflictAndThenTheUsersOnSave) {
    const QString loaded = QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=a&tag=t");
    const QStringList read = {QStringLiteral("on"),  QStringLiteral("policy"), QStringLiteral("start"),
                              QStringLiteral("end"), QStringLiteral("name"),   QStringLiteral("tag")};
    const QString baseline =
        QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=a&tag=t");
    const QString endEdited =
        QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.44&name=a&tag=t");
    const QString nameEdited =
        QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=m&tag=t");
    const setup::KeptGroup rule{
        {QStringLiteral("on"), QStringLiteral("policy"), QStringLiteral("start"), QStringLiteral("end")},
        QStringLiteral("Rule 4")};
    const QString rule4 = QStringLiteral("Rule 4");
    const struct {
        const char* name;
        QString mine, theirs;
        QString sent;   // empty: a conflict
        QString label;  // the conflict's (empty: the rest of the page)
        QString now;
        QString second = {};  // a conflict: the next save, the page's controls as they were
    } cases[] = {
        {"a key the user left",
         endEdited,
         QStringLiteral("res=200&on=1&policy=0&start=10.9.9.1&end=10.9.9.9&name=a&tag=t"),
         {},
         rule4,
         QStringLiteral("on=1, policy=0, start=10.9.9.1, end=10.9.9.9"),
         QStringLiteral("app=set&on=1&policy=0&start=10.9.9.1&end=10.0.0.44&name=a&tag=t")},
        {"one key both changed",
         endEdited,
         QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.45&name=a&tag=t"),
         {},
         rule4,
         QStringLiteral("on=1, policy=1, start=10.0.0.4, end=10.0.0.45"),
         endEdited},
        {"both alike",
         endEdited,
         QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.44&name=a&tag=t"),
         endEdited,
         {},
         {}},
        {"another unit changed meanwhile",
         endEdited,
         QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=b&tag=t"),
         QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.44&name=b&tag=t"),
         {},
         {}},
        {"the rest of the page, both",
         nameEdited,
         QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=a&tag=u"),
         {},
         {},
         QStringLiteral("tag=u"),
         QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=m&tag=u")},
        {"the rest of the page, theirs alone",
         baseline,
         QStringLiteral("res=200&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=b&tag=u"),
         QStringLiteral("app=set&on=1&policy=1&start=10.0.0.4&end=10.0.0.40&name=b&tag=u"),
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> now = c.theirs;
        KeptValues kept = Loaded(loaded, read, baseline, &now);
        kept.KeepGroups({rule}, {});
        ASSERT_TRUE(kept.ReadAgainNow(c.mine));
        std::vector<setup::KeptConflict> conflicts;
        const QString sent = kept.Untouched(c.mine, &conflicts);
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(sent, c.sent);
            EXPECT_TRUE(conflicts.empty());
            continue;
        }
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].label, c.label);
        EXPECT_EQ(conflicts[0].now, c.now);
        // Told, the device's unit is the base: the next save writes the user's edits over it, and
        // what the user left as the device holds it, though the page still shows the load's.
        kept.TakeTheirs(conflicts, c.mine);
        ASSERT_TRUE(kept.ReadAgainNow(c.mine));
        conflicts.clear();
        EXPECT_EQ(kept.Untouched(c.mine, &conflicts), c.second);
        EXPECT_TRUE(conflicts.empty());
    }
}

// The steady clock of these tests.
std::int64_t keptTestMs = 0;
std::int64_t KeptTestMs() {
    return keptTestMs;
}

TEST(KeptValues, AClockIsAUnitWithTimeInIt) {
    setup::SetSteadyMsSource(KeptTestMs);
    const setup::KeptClock clock{
        QStringLiteral("mode"),
        QStringLiteral("dt"),
        QStringLiteral("tm"),
        {QStringLiteral("mode"), QStringLiteral("dt"), QStringLiteral("tm"), QStringLiteral("ntp")},
        QStringLiteral("0"),
        QStringLiteral("1"),
        false,
        QStringLiteral("Time mode")};
    const QString loaded = QStringLiteral("res=200&mode=0&dt=2025-01-02&tm=03:00:00&ntp=pool&zone=3");
    const QStringList read = {QStringLiteral("mode"), QStringLiteral("ntp"), QStringLiteral("zone")};
    const QString untouched = QStringLiteral("app=set&zone=3&mode=0&dt=2025-01-02&tm=03:00:00");
    const QString zone = QStringLiteral("app=set&zone=4&mode=0&dt=2025-01-02&tm=03:00:00");
    const QString set = QStringLiteral("app=set&zone=3&mode=0&dt=2024-05-05&tm=05:05:05");
    const QString ntp = QStringLiteral("app=set&zone=3&mode=2&ntp=pool");
    const struct {
        const char* name;
        QString theirs, mine;
        QString sent;  // empty: a conflict
        QString now;   // the conflict's
    } cases[] = {
        // 100 s pass between the reads and 5 s more before the write.
        {"untouched: the device's clock run on",
         QStringLiteral("res=200&mode=0&dt=2025-01-02&tm=03:01:40&ntp=pool&zone=3"),
         zone,
         QStringLiteral("app=set&zone=4&mode=0&dt=2025-01-02&tm=03:01:45"),
         {}},
        {"set meanwhile, untouched",
         QStringLiteral("res=200&mode=0&dt=2030-06-06&tm=12:00:00&ntp=pool&zone=3"),
         zone,
         QStringLiteral("app=set&zone=4&mode=0&dt=2030-06-06&tm=12:00:05"),
         {}},
        {"NTP meanwhile, untouched",
         QStringLiteral("res=200&mode=2&dt=2030-06-06&tm=12:00:00&ntp=pool&zone=3"),
         zone,
         QStringLiteral("app=set&zone=4&mode=2"),
         {}},
        {"set by the user, by the device too",
         QStringLiteral("res=200&mode=0&dt=2030-06-06&tm=12:00:00&ntp=pool&zone=3"),
         set,
         set,
         {}},
        {"set by the user, NTP meanwhile",
         QStringLiteral("res=200&mode=2&dt=2030-06-06&tm=12:00:00&ntp=pool&zone=3"),
         set,
         {},
         QStringLiteral("mode=2, dt=2030-06-06, tm=12:00:00, ntp=pool")},
        // The server shows only in its mode: the base lacks it, the device's text shown stands for it.
        {"NTP chosen by the user, its server kept",
         QStringLiteral("res=200&mode=0&dt=2025-01-02&tm=03:01:40&ntp=pool&zone=3"),
         ntp,
         ntp,
         {}},
        {"NTP chosen by the user, its server changed meanwhile",
         QStringLiteral("res=200&mode=0&dt=2025-01-02&tm=03:01:40&ntp=other&zone=3"),
         ntp,
         {},
         QStringLiteral("mode=0, dt=2025-01-02, tm=03:01:40, ntp=other")},
        {"the server both changed",
         QStringLiteral("res=200&mode=2&dt=2025-01-02&tm=03:01:40&ntp=other&zone=3"),
         QStringLiteral("app=set&zone=3&mode=2&ntp=mine"),
         {},
         QStringLiteral("mode=2, dt=2025-01-02, tm=03:01:40, ntp=other")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keptTestMs = 1000000;
        std::optional<QString> now = c.theirs;
        KeptValues kept = Loaded(loaded, read, untouched, &now);
        kept.KeepGroups({}, {clock});
        keptTestMs += 100000;
        ASSERT_TRUE(kept.ReadAgainNow(c.mine));
        keptTestMs += 5000;
        std::vector<setup::KeptConflict> conflicts;
        const QString sent = kept.Untouched(c.mine, &conflicts);
        if (c.sent.isEmpty()) {
            ASSERT_EQ(conflicts.size(), 1u);
            EXPECT_EQ(conflicts[0].now, c.now);
        } else {
            EXPECT_EQ(sent, c.sent);
            EXPECT_TRUE(conflicts.empty());
        }
    }
    // A request that may leave the clock out: an untouched one is not sent at all.
    setup::KeptClock unsent = clock;
    unsent.untouchedUnsent = true;
    std::optional<QString> now = QStringLiteral("res=200&mode=2&dt=2030-06-06&tm=12:00:00&ntp=pool&zone=3");
    KeptValues kept = Loaded(loaded, read, untouched, &now);
    kept.KeepGroups({}, {unsent});
    ASSERT_TRUE(kept.ReadAgainNow(zone));
    EXPECT_EQ(kept.Untouched(zone), QStringLiteral("app=set&zone=4"));
    setup::SetSteadyMsSource(nullptr);
}

TEST(KeptValues, RowsWithOneIdMatchInTurn) {
    // Rows the device gave no id (all 0): each matches its own, so untouched ones deleted meanwhile go.
    std::optional<QString> now = QStringLiteral("res=200&masking1_id=01&masking1_name=00");
    const QString baseline =
        QStringLiteral("app=set&masking_count=2&masking1_id=0&masking1_name=a&masking2_id=0&masking2_name=");
    KeptValues kept = Loaded(
        QStringLiteral("res=200&masking_count=2&masking1_name=a"),
        {QStringLiteral("masking_count"), QStringLiteral("masking1_id"), QStringLiteral("masking1_name"),
         QStringLiteral("masking2_id"), QStringLiteral("masking2_name")},
        baseline, &now);
    kept.KeepLists({Masks()}, {});
    ASSERT_TRUE(kept.ReadAgainNow(baseline));
    EXPECT_EQ(kept.Untouched(baseline), QStringLiteral("app=set&masking1_id=01&masking1_name=00"));
}

// Rows a save wrote are read again from the device at the next save, whatever places it gave them: masks 3
// and 7 loaded, mask 5 added by the user after them, and the device keeping its masks in order of id.
TEST(KeptValues, RowsASaveWroteAreReadAgainInTheDevicesPlaces) {
    const QString loaded = QStringLiteral(
        "res=200&masking_count=2&masking1_id=3&masking1_name=Desk&masking2_id=7&masking2_name=Door");
    std::optional<QString> now = loaded;
    KeptValues kept = Loaded(
        loaded,
        {QStringLiteral("masking_count"), QStringLiteral("masking1_id"), QStringLiteral("masking1_name"),
         QStringLiteral("masking2_id"), QStringLiteral("masking2_name")},
        QStringLiteral("app=set&") + loaded.mid(8), &now);
    kept.KeepLists({Masks()}, {});
    const QString rendered = QStringLiteral(
        "app=set&masking_count=3&masking1_id=3&masking1_name=Desk&masking2_id=7&masking2_name=Door&masking3_"
        "id="
        "5&masking3_name=Mine");
    ASSERT_TRUE(kept.ReadAgainNow(rendered));
    const QString sent = kept.Untouched(rendered);
    EXPECT_EQ(sent, rendered);
    kept.TakeSent(rendered, sent);
    now = QStringLiteral(
        "res=200&masking_count=3&masking1_id=3&masking1_name=Desk&masking2_id=5&masking2_name=Mine&masking3_"
        "id="
        "7&masking3_name=Door");
    ASSERT_TRUE(kept.ReadAgainNow(rendered));
    std::vector<setup::KeptConflict> conflicts;
    EXPECT_EQ(kept.Untouched(rendered, &conflicts), rendered);
    EXPECT_TRUE(conflicts.empty());
}

// A grid or switches kept as bits of one key merge cell by cell: another client's cell and the user's
// both stay, in the user's way of writing the number.
TEST(KeptValues, CellsOfOneKeyMergeBitByBit) {
    const struct {
        const char *name, *base, *mine, *theirs;
        std::optional<const char*> merged;
    } cases[] = {
        {"a cell each", "0x00000000000000f0", "0x01000000000000f0", "0xf1", "0x01000000000000f1"},
        {"a cell cleared each", "0x0f", "0x0b", "0x07", "0x03"},
        {"the same cell both", "0x0f", "0x0b", "0x0b", "0x0b"},
        {"theirs alone", "0x0f", "0x0f", "0xff", "0xff"},
        {"decimal", "5", "7", "4", "6"},
        {"no number", "0x0f", "0x0b", "grid", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> merged = setup::MergeCells(
            QString::fromLatin1(c.base), QString::fromLatin1(c.mine), QString::fromLatin1(c.theirs));
        EXPECT_EQ(merged, c.merged ? std::optional<QString>(QString::fromLatin1(*c.merged)) : std::nullopt);
    }
    // Through a save, beside the rest of the page.
    std::optional<QString> now = QStringLiteral("res=200&md_mask=0xf1&md_enable=1");
    KeptValues kept = Loaded(QStringLiteral("res=200&md_mask=0xf0&md_enable=1"),
                             {QStringLiteral("md_mask"), QStringLiteral("md_enable")},
                             QStringLiteral("app=set&md_enable=1&md_mask=0xf0"), &now);
    kept.KeepGroups({}, {}, {{QStringLiteral("md_mask"), QStringLiteral("Motion area")}});
    const QString mine = QStringLiteral("app=set&md_enable=1&md_mask=0x01000000000000f0");
    ASSERT_TRUE(kept.ReadAgainNow(mine));
    std::vector<setup::KeptConflict> conflicts;
    EXPECT_EQ(kept.Untouched(mine, &conflicts),
              QStringLiteral("app=set&md_enable=1&md_mask=0x01000000000000f1"));
    EXPECT_TRUE(conflicts.empty());
}

}  // namespace kept_values_test
