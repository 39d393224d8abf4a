// The camera registration page against the simulated recorder: what a load
// shows, what the details, removing, renaming and moving do to the cameras,
// and the exact write of all 32 channels that Apply sends.

#include <QLineEdit>
#include <QTreeWidget>
#include <QUrl>

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "tests/nvr/cam_man_reg_helpers.h"
#include "tests/nvr/camera_fixture.h"
#include "tests/nvr/network_page_helpers.h"

namespace cam_man_reg_test {

using nvrtest::Pairs;
using namespace nvrtest::reg;

// Letters, digits and "-./:@\_" stay; every other byte is "%xx".
std::string Encoded(const std::string& text) {
    static const std::string kept = "-./:@\\_";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        }
    }
    return out;
}

// The write: channels in order, the keys in the page's order; written names
// are the shown ones (each goes out encoded twice, an empty one as the model).
// A channel free on the recorder (held) and left free goes as the recorder
// holds it (protocol "HTTP"), one the user freed in the page's free form.
std::string RegBody(const std::array<std::optional<RegSlot>, 32>& shown,
                    const std::array<std::optional<RegSlot>, 32>& held) {
    std::string body = "setup_code=" + std::to_string(kRegWrite);
    for (int i = 0; i < 32; ++i) {
        const std::string ch = "&ch" + std::to_string(i + 1) + "_";
        const bool used = shown[i].has_value();
        const RegSlot s = shown[i].value_or(RegSlot{"", "", "0", "", "", "", "", "", "", "-1"});
        const std::string name = s.nameAsHeld ? s.name : s.name.empty() ? s.model : Encoded(s.name);
        const Pairs keys = {{"name", name},
                            {"address", s.address},
                            {"port", s.port},
                            {"user", s.user},
                            {"password", s.password},
                            {"profile_token", s.token},
                            {"profile_name", s.profile},
                            {"protocol", used || !held[i] ? "HTTP" : ""},
                            {"vendor", s.vendor},
                            {"model", s.model},
                            {"eth_number", s.eth}};
        for (const auto& [key, value] : keys)
            body += ch + key + "=" + Encoded(value);
    }
    return body;
}

class CamManRegPage : public nvrtest::NvrPageTest {
protected:
    // Loads the page from a recorder with these channels (and total_ch channels),
    // runs script on it, presses Apply, and checks the messages and the write.
    void RunReg(const std::array<std::optional<RegSlot>, 32>& cams,
                const std::function<void(QWidget*)>& script, const QStringList& told,
                const std::optional<std::string>& body, const char* easy = "0", int channels = 16,
                const std::array<std::optional<RegSlot>, 32>* meanwhile = nullptr) {
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["config"] = QString("total_ch=%1\r\n").arg(channels);
        device.SetTable(kRegRead, RegTable(cams));
        // Each camera on the recorder, so that selecting it reads its stream settings.
        for (const auto& cam : cams)
            if (cam && !cam->address.empty()) nvrtest::AddCamera(device, RegCamera(*cam));
        device.SetTable(
            kEasyRead,
            {{"enable", easy}, {"user", "a"}, {"password", "b"}, {"location_enable", "0"}, {"location", ""}});
        device.Start();
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "Camera Registration");
            QWidget* page = ShownPage(window);
            ASSERT_NE(RegList(page), nullptr);
            // Another client changes the channels after the load.
            if (meanwhile != nullptr) {
                device.SetTable(kRegRead, RegTable(*meanwhile));
                device.Update();
            }
            script(page);
            PressDialogButton(window, 3);
        });
        EXPECT_EQ(PromptTexts(), told);
        const auto write = device.LastWrite(kRegWrite);
        ASSERT_EQ(write.has_value(), body.has_value());
        if (body) {
            EXPECT_EQ(write->body, *body);
        }
    }
    using NvrRecorder = nvrtest::NvrRecorder;
};

std::array<std::optional<RegSlot>, 32> ThreeCameras() {
    std::array<std::optional<RegSlot>, 32> cams;
    cams[0] = Cam("Door%20cam", "127.0.0.21");
    cams[1] = Cam("Yard", "127.0.0.22");
    cams[2] = Cam("Hall", "127.0.0.23");
    return cams;
}

// The same cameras as the write shows them: names decoded.
std::array<std::optional<RegSlot>, 32> Shown(std::array<std::optional<RegSlot>, 32> cams) {
    for (auto& slot : cams)
        if (slot) slot->name = QUrl::fromPercentEncoding(QByteArray::fromStdString(slot->name)).toStdString();
    return cams;
}

TEST_F(CamManRegPage, LoadShowsTheChannelsAndApplyWritesAll32) {
    auto cams = ThreeCameras();
    cams[3] = Cam("%00", "127.0.0.24");  // decodes to nothing: the model is the name
    cams[3]->model = "Nameless";
    cams[4] = Cam("", "127.0.0.25");  // no name: a camera all the same, listed by its model
    cams[4]->model = "Unnamed";
    cams[5] = Cam("a%26b%3Dc", "127.0.0.26");
    // Untouched, every channel goes back as the recorder holds it, names in its own spelling.
    auto held = cams;
    for (auto& slot : held)
        if (slot) slot->nameAsHeld = true;
    RunReg(
        cams,
        [](QWidget* page) {
            EXPECT_EQ(RegList(page)->topLevelItemCount(), 16);
            EXPECT_EQ(RegRow(page, 0), (QStringList{"01 CH", "Door cam", "127.0.0.21", "80", "Main"}));
            EXPECT_EQ(RegRow(page, 3), (QStringList{"04 CH", "Nameless", "127.0.0.24", "80", "Main"}));
            EXPECT_EQ(RegRow(page, 4), (QStringList{"05 CH", "Unnamed", "127.0.0.25", "80", "Main"}));
            EXPECT_EQ(RegRow(page, 5), (QStringList{"06 CH", "a&b=c", "127.0.0.26", "80", "Main"}));
        },
        {}, RegBody(held, cams));
}

TEST_F(CamManRegPage, DetailsGoIntoTheShownCamera) {
    const auto cams = ThreeCameras();
    struct DetailsCase {
        const char* name;
        std::function<void(QWidget* table, QWidget* page)> script;
        QStringList told;
        std::function<void(std::array<std::optional<RegSlot>, 32>&)> change;
    };
    const DetailsCase cases[] = {
        {"address, port, user and password taken",
         [](QWidget* table, QWidget* page) {
             SelectRegRow(page, 1);
             nvrtest::TypeCell(table, RegCell(table, 2, 1), "127.0.0.9");
             nvrtest::TypeCell(table, RegCell(table, 2, 3), "8080");
             nvrtest::TypeCell(table, RegCell(table, 3, 1), "op");
             nvrtest::TypeCell(table, RegCell(table, 3, 3), "s&=");
         },
         {},
         [](auto& shown) {
             shown[1]->address = "127.0.0.9";
             shown[1]->port = "8080";
             shown[1]->user = "op";
             shown[1]->password = "s&=";
         }},
        {"edits lost by selecting another camera",
         [](QWidget* table, QWidget* page) {
             SelectRegRow(page, 1);
             nvrtest::TypeCell(table, RegCell(table, 2, 1), "127.0.0.9");
             SelectRegRow(page, 2);
         },
         {},
         [](auto&) {}},
        {"a free row keeps the details but takes nothing",
         [](QWidget* table, QWidget* page) {
             SelectRegRow(page, 1);
             nvrtest::TypeCell(table, RegCell(table, 2, 1), "127.0.0.9");
             SelectRegRow(page, 7);
         },
         {},
         [](auto&) {}},
        {"an empty address is said and kept",
         [](QWidget* table, QWidget* page) {
             SelectRegRow(page, 0);
             nvrtest::TypeCell(table, RegCell(table, 2, 1), "");
         },
         {"100"},
         [](auto& shown) { shown[0]->address = ""; }},
        {"port 0 is said and kept",
         [](QWidget* table, QWidget* page) {
             SelectRegRow(page, 0);
             nvrtest::TypeCell(table, RegCell(table, 2, 3), "x");
         },
         {"101"},
         [](auto& shown) { shown[0]->port = "0"; }},
    };
    for (const DetailsCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = Shown(cams);
        c.change(shown);
        QStringList told;
        for (const QString& id : c.told)
            told << Text(id.toInt());
        RunReg(
            cams, [&c](QWidget* page) { c.script(nvrtest::TableOf(page), page); }, told,
            RegBody(shown, cams));
    }
}

TEST_F(CamManRegPage, RemoveRenameAndRemoveAll) {
    const auto cams = ThreeCameras();
    struct EditCase {
        const char* name;
        std::function<void(CamManRegPage*, QWidget* page)> script;
        QStringList told;
        std::function<void(std::array<std::optional<RegSlot>, 32>&)> change;
    };
    const EditCase cases[] = {
        {"remove without a selection",
         [](CamManRegPage*, QWidget* page) { Press(page, 3); },
         {"95"},
         [](auto&) {}},
        {"remove the second camera",
         [](CamManRegPage*, QWidget* page) {
             SelectRegRow(page, 1);
             Press(page, 3);
             EXPECT_EQ(RegRow(page, 1), (QStringList{"02 CH", "", "", "", ""}));
         },
         {},
         [](auto& shown) { shown[1].reset(); }},
        {"a camera shown again after a free row was removed keeps its details",
         [](CamManRegPage*, QWidget* page) {
             SelectRegRow(page, 1);
             SelectRegRow(page, 7);
             Press(page, 3);
             SelectRegRow(page, 1);
         },
         {},
         [](auto&) {}},
        {"remove all, without asking",
         [](CamManRegPage*, QWidget* page) {
             Press(page, 4);
             EXPECT_EQ(RegList(page)->topLevelItemCount(), 16);
             EXPECT_EQ(RegRow(page, 0), (QStringList{"01 CH", "", "", "", ""}));
         },
         {},
         [](auto& shown) {
             for (auto& slot : shown)
                 slot.reset();
         }},
        {"edit without a camera",
         [](CamManRegPage*, QWidget* page) {
             SelectRegRow(page, 9);
             Press(page, 2);
         },
         {"95"},
         [](auto&) {}},
        {"renamed through the name cell",
         [](CamManRegPage*, QWidget* page) {
             SelectRegRow(page, 2);
             QWidget* table = nvrtest::TableOf(page);
             nvrtest::WhenModalOtherThan(page->window(), [](QWidget* dialog) {
                 EXPECT_EQ(nvrtest::EditText(dialog, 1012), "Hall");
                 Type(dialog, 1012, "Back & side=2");
                 Press(dialog, 1);
             });
             QTest::mouseClick(table, Qt::LeftButton, {}, RegCell(table, 0, 3));
             QCoreApplication::sendPostedEvents();
             EXPECT_EQ(RegRow(page, 2)[1], "Hall");  // the list follows at Apply
         },
         {},
         [](auto& shown) { shown[2]->name = "Back & side=2"; }},
        {"a cancelled rename keeps the name",
         [](CamManRegPage*, QWidget* page) {
             SelectRegRow(page, 2);
             QWidget* table = nvrtest::TableOf(page);
             nvrtest::WhenModalOtherThan(page->window(), [](QWidget* dialog) {
                 Type(dialog, 1012, "");
                 Press(dialog, 2);
             });
             QTest::mouseClick(table, Qt::LeftButton, {}, RegCell(table, 0, 3));
             QCoreApplication::sendPostedEvents();
         },
         {},
         [](auto&) {}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = Shown(cams);
        c.change(shown);
        QStringList told;
        for (const QString& id : c.told)
            told << Text(id.toInt());
        RunReg(
            cams, [this, &c](QWidget* page) { c.script(this, page); }, told, RegBody(shown, cams));
    }
}

// Another client unregisters channel 2 and registers a camera in channel 3
// after the page loaded: each channel the user left goes as the recorder
// holds it at the save, untouched or beside an edit of channel 1; an edit of
// channel 2 and a channel changed on both sides (unless alike) are told, with
// the fields the recorder changed named as the page shows them.
TEST_F(CamManRegPage, ChannelsAnotherClientChangedMeanwhileStayTheirs) {
    // The user types port 8080 into the channel of that row.
    const auto portOf = [](int row) {
        return [row](QWidget* page) {
            SelectRegRow(page, row);
            QWidget* table = nvrtest::TableOf(page);
            nvrtest::TypeCell(table, RegCell(table, 2, 3), "8080");
        };
    };
    std::array<std::optional<RegSlot>, 32> cams;
    cams[0] = Cam("Door%20cam", "127.0.0.21");
    cams[1] = Cam("Yard", "127.0.0.22");
    auto meanwhile = cams;
    meanwhile[1].reset();
    meanwhile[2] = Cam("Gate", "127.0.0.23");
    auto held = meanwhile;
    for (auto& slot : held)
        if (slot) slot->nameAsHeld = true;
    auto edited = held;
    edited[0]->port = "8080";
    RunReg(
        cams, [](QWidget*) {}, {}, RegBody(held, meanwhile), "0", 16, &meanwhile);
    RunReg(cams, portOf(0), {}, RegBody(edited, meanwhile), "0", 16, &meanwhile);
    // Channel 2 edited here and unregistered there: told, nothing written.
    RunReg(cams, portOf(1), {Text(495) + "\n02 CH: " + Text(496)}, std::nullopt, "0", 16, &meanwhile);
    // Both changed channel 1's port alike: the user's port goes.
    auto ported = cams;
    ported[0]->port = "8080";
    auto want = ported;
    for (auto& slot : want)
        if (slot) slot->nameAsHeld = true;
    RunReg(cams, portOf(0), {}, RegBody(want, ported), "0", 16, &ported);
    // Otherwise: told, nothing written.
    ported[0]->port = "9090";
    RunReg(cams, portOf(0), {Text(495) + "\n01 CH: " + Text(143) + " 9090"}, std::nullopt, "0", 16, &ported);
    // Channel 1's address changed there while its port was changed here: a registration is one unit,
    // so nothing is written and the user hears what the recorder holds.
    auto moved = cams;
    moved[0]->address = "127.0.0.29";
    RunReg(cams, portOf(0), {Text(495) + "\n01 CH: " + Text(142) + " 127.0.0.29"}, std::nullopt, "0", 16,
           &moved);
}

// Drags row from onto row to with the mouse, as a user does.
void DragRegRow(QWidget* page, int from, int to) {
    QTreeWidget* list = RegList(page);
    QWidget* viewport = list->viewport();
    const auto at = [list](int row) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return QPoint(list->columnViewportPosition(1) + 10, r.center().y());
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(from));
    QMouseEvent move(QEvent::MouseMove, at(from) + QPoint(0, 8),
                     viewport->mapToGlobal(at(from) + QPoint(0, 8)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QMouseEvent over(QEvent::MouseMove, at(to), viewport->mapToGlobal(at(to)), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(viewport, &over);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to));
    QCoreApplication::sendPostedEvents();
}

TEST_F(CamManRegPage, DraggingMovesCameras) {
    std::array<std::optional<RegSlot>, 32> cams;
    for (int i = 0; i < 5; ++i)
        cams[i] = Cam("Cam" + std::to_string(i + 1), "127.0.0." + std::to_string(31 + i));
    const auto shown = Shown(cams);
    struct DragCase {
        const char* name;
        int from, to;
        const char* easy;
        std::vector<int> order;  // the cams' former channels (0: free), from channel 1
        QStringList told;
    };
    const DragCase cases[] = {
        {"2 onto taken 5: 3, 4 and 5 move up", 1, 4, "0", {1, 3, 4, 5, 2}, {}},
        {"5 onto taken 2: 2, 3 and 4 move down", 4, 1, "0", {1, 5, 2, 3, 4}, {}},
        {"2 onto free 8: alone", 1, 7, "0", {1, 0, 3, 4, 5, 0, 0, 2}, {}},
        {"easy install on: nothing moves", 1, 4, "1", {1, 2, 3, 4, 5}, {"99"}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::optional<RegSlot>, 32> moved;
        for (size_t i = 0; i < c.order.size(); ++i)
            if (c.order[i] > 0) moved[i] = shown[c.order[i] - 1];
        QStringList told;
        for (const QString& id : c.told)
            told << Text(id.toInt());
        RunReg(
            cams,
            [&c, &moved](QWidget* page) {
                SelectRegRow(page, c.from);
                DragRegRow(page, c.from, c.to);
                for (size_t i = 0; i < c.order.size(); ++i)
                    EXPECT_EQ(RegRow(page, static_cast<int>(i))[1],
                              moved[i] ? QString::fromStdString(moved[i]->name) : QString())
                        << i;
            },
            told, RegBody(moved, cams), c.easy);
    }
}

// Opens the camera edit window on the selected camera, renames its first
// video encoder there, applies and closes it through the strip's button
// (whose id the Network tab's button shares).
void RenameEncoderInCamEdit(QWidget* page) {
    bool edited = false;
    nvrtest::WhenModalOtherThan(page->window(), [&edited](QWidget* dialog) {
        // No early return: the window must reach its close button, or the test would wait on it.
        QWidget* video = RegCtrlOf(dialog, 1, true);
        if (video != nullptr) nvrtest::ClickWidget(video);
        auto* name = nvrtest::FindCtrl<QLineEdit>(dialog, 1012);
        QWidget* apply = RegCtrlOf(dialog, 5, true);
        edited = name != nullptr && apply != nullptr;
        if (edited) {
            name->setText("Main 2");
            nvrtest::ClickWidget(apply);
        }
        QWidget* close = RegCtrlOf(dialog, 4, false);
        EXPECT_NE(close, nullptr);
        if (close != nullptr) nvrtest::ClickWidget(close);
    });
    nvrtest::ClickCtrl(page, 2);
    EXPECT_TRUE(edited);
}

// Cameras the recorder holds without a name go back nameless, whether dragged
// onto a free channel or changed in the camera edit window, on the 16- and
// the 32-channel recorder (its last channel too).
TEST_F(CamManRegPage, ANamelessCameraMovedOrEditedGoesBackNameless) {
    for (const int channels : {16, 32}) {
        SCOPED_TRACE(channels);
        std::array<std::optional<RegSlot>, 32> cams;
        cams[0] = Cam("", "127.0.0.21");
        cams[channels - 1] = Cam("", "127.0.0.22");
        cams[channels - 1]->model = "Last";
        auto held = cams;
        for (auto& slot : held)
            if (slot) slot->nameAsHeld = true;

        auto moved = held;
        moved[2] = moved[0];
        moved[0].reset();
        RunReg(
            cams,
            [](QWidget* page) {
                SelectRegRow(page, 0);
                DragRegRow(page, 0, 2);
                EXPECT_EQ(RegRow(page, 2)[1], "AC-1");
            },
            {}, RegBody(moved, cams), "0", channels);

        RunReg(
            cams,
            [channels](QWidget* page) {
                SelectRegRow(page, channels - 1);
                RenameEncoderInCamEdit(page);
            },
            {}, RegBody(held, cams), "0", channels);
    }
}

}  // namespace cam_man_reg_test
