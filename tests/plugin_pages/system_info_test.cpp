// "Information" under "System": five texts from "/system/information.php".

#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_system_info.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace system_info_test {

using setup::CSetupSystemInfo;
using setuptest::DeviceSpec;

class SystemInfoPage : public setuptest::PardeenPageTest {
protected:
    static constexpr const char* kPath = "/system/information.php";
};

TEST_F(SystemInfoPage, LoadsTheFiveTextsAndSavesThemAsTyped) {
    DeviceSpec spec;
    spec.Page(kPath, {{"device_name", "Lobby cam"},
                      {"location1", "Hall"},
                      {"location2", "Floor 2"},
                      {"location3", "West"},
                      {"location4", "Door 4"}});
    ASSERT_TRUE(Open(spec));
    Click("Information");
    ASSERT_NE(Shown<CSetupSystemInfo>(), nullptr);
    EXPECT_EQ(Shown()->PageId(), 48);
    EXPECT_EQ(Shown()->CgiPath(), kPath);
    EXPECT_EQ(Count(kPath, "app=get"), 1u) << "one showing, one load";
    const char* loaded[] = {"Lobby cam", "Hall", "Floor 2", "West", "Door 4"};
    // The five edits have consecutive ids from 2295, the device name first and then the four
    // locations in order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Control<QLineEdit>(2295 + i)->text(), loaded[i]) << 2295 + i;

    // The name goes out as plain UTF-8 bytes, with the space and angle brackets unescaped. The
    // space after \xa9 also ends the escape, which would take in a following hex digit.
    Type(2295, QString::fromUtf8("Caf\xc3\xa9 <1>"));
    // The device reported location2, so clearing it sends the key with an empty value.
    Type(2297, "");
    Type(2299, "  spaced  ");
    Save();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&device_name=Caf\xc3\xa9 <1>&location1=Hall&location2=&location3=West&location4=  spaced  ");
}

TEST_F(SystemInfoPage, AKeyMissingFromTheReplyEmptiesItsEdit) {
    DeviceSpec spec;
    // location3 is left out, between keys that are present, so the check on 2299 shows that a gap
    // does not shift the later texts.
    spec.Page(kPath, {{"device_name", "Lobby"}, {"location1", "a"}, {"location2", "b"}, {"location4", "d"}});
    ASSERT_TRUE(Open(spec));
    Click("Information");
    Type(2298, "typed before the reload");
    // Here Cancel reads the device again, which is what removes the typed text.
    Cancel();
    EXPECT_EQ(Control<QLineEdit>(2298)->text(), "");
    EXPECT_EQ(Control<QLineEdit>(2299)->text(), "d");
}

TEST_F(SystemInfoPage, TheQuerysOwnCharactersCannotBeEnteredTypedOrPasted) {
    DeviceSpec spec;
    spec.Page(kPath, {{"device_name", "Lobby"}});
    ASSERT_TRUE(Open(spec));
    Click("Information");
    // The four characters &, =, % and + are dropped one by one, while the bar is kept and the rest
    // of the text stays in order.
    Type(2295, "A&B=C%D+E|F");
    EXPECT_EQ(Control<QLineEdit>(2295)->text(), "ABCDE|F");
    auto* location = Control<QLineEdit>(2296);
    location->clear();
    // Pasted whole, this would add a second key to the query. Without its & and = it is plain text
    // for location1.
    QGuiApplication::clipboard()->setText("x&location2=y");
    location->paste();
    EXPECT_EQ(location->text(), "xlocation2y");
    // The locations the device did not report and the user left empty are not sent.
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&device_name=ABCDE|F&location1=xlocation2y");
}

TEST_F(SystemInfoPage, ARejectedSaveShowsTheFailureAndTheDevicesValues) {
    DeviceSpec spec;
    spec.Page(kPath, {{"device_name", "Lobby"}}).setRes = 403;
    ASSERT_TRUE(Open(spec));
    Click("Information");
    Type(2295, "Other");
    Save();
    // The request did go out with the new name, so the "Lobby" shown below comes from the device
    // and not from a save that was held back.
    EXPECT_EQ(LastSet(kPath), "app=set&device_name=Other");
    EXPECT_EQ(Dialog().Popup()->Text(), "Saving failed. Try again please.");
    EXPECT_EQ(Control<QLineEdit>(2295)->text(), "Lobby");
}

TEST_F(SystemInfoPage, AFailedLoadKeepsThePreviousTexts) {
    DeviceSpec spec;
    spec.Page(kPath, {{"device_name", "Lobby"}}).getRes = 500;
    ASSERT_TRUE(Open(spec));
    Click("Information");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    // The reply names "Lobby", but with a result of 500 it is not used, and the edit keeps the
    // empty text it had before the load.
    EXPECT_EQ(Control<QLineEdit>(2295)->text(), "");
}

}  // namespace system_info_test
