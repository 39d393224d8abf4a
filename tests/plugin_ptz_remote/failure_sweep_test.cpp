// The PTZ remote against every way the device fails a command (refused with 404
// or 500, a cut answer, the connection closed at the command, no answer): the
// command returns failure, the title says it was not sent (the window keeping
// its size, so it covers nothing more beside it), and a preset the device did
// not take never joins the owner's list.

#include "tests/plugin_ptz_remote/remote_fixture.h"

#include <string>

namespace failure_sweep_test {

class RemoteFailureSweep : public remote_test::RemoteFixture,
                           public ::testing::WithParamInterface<std::string> {
protected:
    // As in the program, whose name the title bar shows after the window's title.
    void SetUp() override {
        shownName_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvexa"));
    }
    void TearDown() override { QGuiApplication::setApplicationDisplayName(shownName_); }

private:
    QString shownName_;
};

TEST_P(RemoteFailureSweep, AFailedCommandIsToldAndNoPresetJoinsTheList) {
    remote_test::Owner owner;
    Restart(GetParam());
    auto remote = Open(DeviceInfo(), &owner);
    const QString title = remote->windowTitle();
    const QRect placed = remote->frameGeometry();
    EXPECT_NE(remote->DoPtzControl(PTZ_PRESET_SAVE, 7, 4, 4), 0);
    EXPECT_EQ(NewQueries(), std::vector<std::string>{"ch=1&presetsave=7"})
        << "the command never reached the device";
    EXPECT_EQ(remote->windowTitle(), title + QString::fromLatin1(setup::CSetupPTZRemocon::kNotSentTitle));
    EXPECT_EQ(remote->frameGeometry(), placed) << "the longer title moved or widened the window";
    EXPECT_TRUE(owner.messages.empty()) << "a preset the device did not take joined the list";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RemoteFailureSweep,
                         ::testing::Values("not-found", "server-error", "cut", "close", "silent"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace failure_sweep_test
