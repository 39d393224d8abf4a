// "OSD" of the dome group: "/ptz/osd.php", ten lists sent by position and the
// camera title (six characters typed, the device's title kept whole).

#include "plugin/pages/setup_dome_osd.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_osd_test {

using Page = setup::CSetupDomeOSD;
using setuptest::Values;

constexpr const char* kPath = "/ptz/osd.php";

// Keys and lists in query order.
constexpr setuptest::KeyedId kLists[] = {{"osd_display", Page::kIdDisplay},
                                         {"osd_preset_title", Page::kIdPresetTitle},
                                         {"osd_trace", Page::kIdTrace},
                                         {"osd_line_color", Page::kIdLineColor},
                                         {"osd_bounding_box", Page::kIdBoundingBox},
                                         {"osd_view_a_title", Page::kIdViewATitle},
                                         {"osd_blending", Page::kIdBlending},
                                         {"osd_af_ae", Page::kIdAfAe},
                                         {"osd_date_time", Page::kIdDateTime},
                                         {"osd_view_direction", Page::kIdViewDirection}};

// The title goes in under its own key after the ten lists, which is the order the load answers in
// and Query() expects.
Values Osd(const std::vector<std::string>& values, const std::string& title) {
    Values out = setuptest::KeyValues(kLists, values);
    out.emplace_back("osd_cam_title", title);
    return out;
}

// The title is appended last and as it stands, without any escaping, so the tests compare the raw
// text of the query.
std::string Query(const std::vector<std::string>& values, const std::string& title) {
    return setuptest::SetQuery(kLists, values) + "&osd_cam_title=" + title;
}

class DomeOsdPage : public setuptest::ListPageTest {
protected:
    Page* OpenOsd(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "OSD");
    }
    QString Title() const { return Control<QLineEdit>(Page::kIdCameraTitle)->text(); }
};

// The page is opened anew for each case: values inside the lists, an empty title, and values past
// the lists. Line color 7 and blending 6 are the last rows of their lists.
TEST_F(DomeOsdPage, ListsAndTitleAreLoadedAndSentInQueryOrder) {
    const struct {
        std::vector<std::string> values;
        std::vector<int> rows;
        std::string title;
    } cases[] = {
        {{"1", "0", "1", "7", "0", "1", "6", "0", "1", "1"}, {1, 0, 1, 7, 0, 1, 6, 0, 1, 1}, "DOME01"},
        {{"0", "6", "0", "2", "1", "0", "0", "1", "0", "0"}, {0, 6, 0, 2, 1, 0, 0, 1, 0, 0}, ""},
        // Past the lists: no selection, and the device's value goes back.
        {{"2", "7", "-1", "9", "2", "2", "7", "2", "2", "2"}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "A"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenOsd(DomeSpec(kPath, Osd(c.values, c.title))), nullptr);
        for (size_t i = 0; i < std::size(kLists); ++i)
            EXPECT_EQ(Selected(kLists[i].id), c.rows[i]) << kLists[i].key << " " << c.values[i];
        EXPECT_EQ(Title().toStdString(), c.title);
        Save();
        // An empty title that was loaded still goes out, as "&osd_cam_title=" with nothing behind
        // it.
        EXPECT_EQ(LastSet(kPath), Query(c.values, c.title));
    }
    // The rows are read while the last case is open, whose values fit no list, so the lists are
    // filled whatever the device sent.
    for (int id : {Page::kIdDisplay, Page::kIdTrace, Page::kIdBoundingBox, Page::kIdDateTime,
                   Page::kIdViewATitle, Page::kIdAfAe, Page::kIdViewDirection})
        EXPECT_EQ(Rows(id), (QStringList{"Off", "On"})) << id;
    EXPECT_EQ(Rows(Page::kIdBlending), (QStringList{"Off", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Rows(Page::kIdPresetTitle),
              (QStringList{"Off", "3 sec", "30 sec", "60 sec", "120 sec", "180 sec", "Constant"}));
    EXPECT_EQ(Rows(Page::kIdLineColor),
              (QStringList{"White", "Black", "Red", "Green", "Blue", "Yellow", "Violet", "Orange"}));
    EXPECT_TRUE(prompts.empty());
}

// The answer carries 0 for the preset title and the line color, while the start rows are 6 and 2.
// A page that took over values from the failed answer would therefore show the wrong rows here.
TEST_F(DomeOsdPage, AFailedLoadKeepsTheStartStateAndSendsNothing) {
    auto spec = DomeSpec(kPath, Osd({"1", "0", "1", "0", "1", "1", "1", "1", "1", "1"}, "CAM"));
    spec.pages.back().getRes = 404;
    ASSERT_NE(OpenOsd(spec), nullptr);
    // One prompt comes from the load itself; the save below adds the second.
    ASSERT_EQ(prompts.size(), 1u);
    for (const auto& list : kLists) {
        // Two lists start with a row chosen, "Constant" and "Red"; the others start with no
        // selection.
        const int start = list.id == Page::kIdPresetTitle ? 6 : list.id == Page::kIdLineColor ? 2 : -1;
        EXPECT_EQ(Selected(list.id), start) << list.key;
    }
    EXPECT_EQ(Combo(Page::kIdPresetTitle)->currentText(), "Constant");
    EXPECT_EQ(Combo(Page::kIdLineColor)->currentText(), "Red");
    Save();
    EXPECT_EQ(prompts.size(), 2u);
    // The save after a failed load must stop before the request, or the start state would
    // overwrite the device's settings.
    EXPECT_EQ(Count(kPath, "app=set"), 0u);
}

// Two rules meet here: a title the user left alone is shown as loaded, and a typed one is filtered
// and cut to six characters.
TEST_F(DomeOsdPage, TheCameraTitleTypesSixCharactersWithoutTheQuerysOwn) {
    const std::vector<std::string> values = {"1", "6", "0", "2", "0", "0", "3", "0", "1", "0"};
    ASSERT_NE(OpenOsd(DomeSpec(kPath, Osd(values, "HALL%EAST-2"))), nullptr);
    // The device's title is shown whole; untouched, it goes unsent: the device would decode "%EA".
    EXPECT_EQ(Title(), "HALL%EAST-2");
    Save();
    std::string untouched = Query(values, "HALL%EAST-2");
    // Query() puts the title last, so erasing from its key to the end leaves exactly the ten
    // lists.
    untouched.erase(untouched.find("&osd_cam_title="));
    EXPECT_EQ(LastSet(kPath), untouched);

    // The refused characters do not count toward the six: "a&b=c%d+e<f>" loses its & = % + < > and
    // keeps all of "abcdef", where cutting first would have left "abc". A title emptied by the
    // user is sent empty, unlike one left untouched.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"GATE", "GATE"}, {"LOBBY-EAST", "LOBBY-"}, {"a&b=c%d+e<f>", "abcdef"}, {"", ""}};
    for (const auto& c : cases) {
        Type(Page::kIdCameraTitle, c.typed);
        EXPECT_EQ(Title(), c.kept) << c.typed;
        Save();
        EXPECT_EQ(LastSet(kPath), Query(values, c.kept));
    }
}

}  // namespace dome_osd_test
