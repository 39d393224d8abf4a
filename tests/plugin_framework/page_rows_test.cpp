// A page that gives the rows it adds their ids (keyed rows, ids from the page) against the simulated
// device: a row the user added under an id another client took meanwhile is a conflict, told with
// nothing written, and the second Save writes the user's row over the device's; a row the page's own
// save wrote is the user's from then on.

#include "plugin/framework/kept_values.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace page_rows_test {

using setuptest::DeviceSpec;

constexpr int kZonesTemplate = 2052;  // page 48, "Information"

// Zones "zone<n>_id", "zone<n>_name" with "zone_count"; a zone the user adds takes the first id its
// rows leave free.
class ZonesPage : public setup::CSetupInterface {
public:
    ZonesPage(int pageId, setup::CMainDialog* owner)
        : setup::CSetupInterface(pageId, ui::DialogTemplate{kZonesTemplate, QString(), 0, 0, {}}, owner),
          path_(QStringLiteral("/probe/%1.php").arg(pageId)) {
        KeepList({QStringLiteral("zone_count"),
                  QStringLiteral("zone"),
                  QStringLiteral("_id"),
                  {QStringLiteral("_id"), QStringLiteral("_name")},
                  true});
    }

    int LoadSetup() override {
        SetCgiPath(path_);
        setup::SetupReply reply;
        if (!LoadReply(reply)) return 0;
        zones.clear();
        const int count = reply.Text("zone_count").toInt();
        for (int n = 1; n <= count; ++n) {
            const QByteArray row = "zone" + QByteArray::number(n);
            zones.emplace_back(reply.Text((row + "_id").constData()),
                               reply.Text((row + "_name").constData()));
        }
        return 1;
    }
    bool MakeSetupQuery(QString& out) override {
        out = QStringLiteral("app=set&zone_count=%1").arg(zones.size());
        for (size_t i = 0; i < zones.size(); ++i)
            out += QStringLiteral("&zone%1_id=%2&zone%1_name=%3")
                       .arg(i + 1)
                       .arg(zones[i].first, zones[i].second);
        return true;
    }
    void AddZone(const QString& name) {
        int id = 1;
        while (std::any_of(zones.begin(), zones.end(), [&](const auto& z) { return z.first.toInt() == id; }))
            ++id;
        zones.emplace_back(QString::number(id), name);
    }

    std::vector<std::pair<QString, QString>> zones;

private:
    QString path_;
};

setup::CSetupInterface* MakeZonesPage(int pageId, setup::CMainDialog* owner) {
    auto* page = new ZonesPage(pageId, owner);
    page->Create();
    return page;
}

class PageRows : public setuptest::SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override {
        static const auto pages = [] {
            auto table = setuptest::kProbePages;
            for (setup::PageClass& page : table)
                if (page.templateId == kZonesTemplate) page.create = &MakeZonesPage;
            return table;
        }();
        return pages;
    }
    ZonesPage* Zones() const { return Shown<ZonesPage>(); }
    // Opens on the zones page of a device that holds zone 1 "Door", and adds the user's zone "Mine".
    void OpenAndAddZone() {
        DeviceSpec spec;
        spec.Page("/probe/48.php", {{"zone_count", "1"}, {"zone1_id", "1"}, {"zone1_name", "Door"}});
        ASSERT_TRUE(Open(spec));
        Click("Information");
        ASSERT_NE(Zones(), nullptr);
        Zones()->AddZone(QStringLiteral("Mine"));
    }
    // Another client leaves the device holding zones 1 and 2 so named.
    void Meanwhile(const std::string& first, const std::string& second) {
        Device().HoldPage("/probe/48.php", {{"zone_count", "2"},
                                            {"zone1_id", "1"},
                                            {"zone1_name", first},
                                            {"zone2_id", "2"},
                                            {"zone2_name", second}});
    }
};

TEST_F(PageRows, AnAddedRowWhoseIdAnotherClientTookIsAConflictOnceThenTheUsersRow) {
    ASSERT_NO_FATAL_FAILURE(OpenAndAddZone());
    // Another client added zone 2 meanwhile: the user's zone 2 is told, nothing written.
    Meanwhile("Door", "Theirs");
    const size_t sets = Count("/probe/48.php", "app=set");
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    // What the device holds, not as keys.
    EXPECT_TRUE(prompts[0].content.contains("zone 2: Theirs\n")) << prompts[0].content.toStdString();
    EXPECT_FALSE(prompts[0].content.contains("zone_name")) << prompts[0].content.toStdString();
    EXPECT_EQ(Count("/probe/48.php", "app=set"), sets);
    // The second Save writes the user's zone over the device's.
    prompts.clear();
    Save();
    EXPECT_TRUE(prompts.empty()) << prompts.front().content.toStdString();
    EXPECT_EQ(LastSet("/probe/48.php"),
              "app=set&zone_count=2&zone1_id=1&zone1_name=Door&zone2_id=2&zone2_name=Mine");
}

TEST_F(PageRows, ARowThePagesOwnSaveWroteIsTheUsersFromThenOn) {
    ASSERT_NO_FATAL_FAILURE(OpenAndAddZone());
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(LastSet("/probe/48.php"),
              "app=set&zone_count=2&zone1_id=1&zone1_name=Door&zone2_id=2&zone2_name=Mine");
    // Renamed and saved again, while another client renamed zone 1: each goes as its writer left it.
    Zones()->zones[1].second = QStringLiteral("Mine2");
    Meanwhile("Hall", "Mine");
    Save();
    EXPECT_TRUE(prompts.empty()) << prompts.front().content.toStdString();
    EXPECT_EQ(LastSet("/probe/48.php"),
              "app=set&zone_count=2&zone1_id=1&zone1_name=Hall&zone2_id=2&zone2_name=Mine2");
}

}  // namespace page_rows_test
