// The tests' modal-window watch: a window that shows after the watch gave up
// is closed, so the test ends instead of waiting in its modal loop.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/ui/dialog.h"
#include "tests/ui/gui_test.h"

namespace modal_watch_test {

using namespace std::chrono_literals;
using ui::Ctl;

ui::DialogTemplate Small() {
    return ui::DialogTemplate{0,
                              QStringLiteral("Late"),
                              120,
                              40,
                              {{ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {4, 20, 50, 14}},
                               {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {64, 20, 50, 14}}}};
}

// Ignores its close button and Escape, as some setup windows do; only its Cancel ends it.
class StubbornDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;

protected:
    void OnClose() override {}
    bool PreTranslateKey(QKeyEvent* event) override { return event->key() == Qt::Key_Escape; }
};

class ModalWatchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { guitest::App(); }
};

TEST_P(ModalWatchTest, AWindowThatShowsAfterTheDeadlineIsClosedAndTheTestFails) {
    const bool stubborn = GetParam();
    bool acted = false;
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            guitest::WhenModal([&](QWidget*) { acted = true; }, nullptr, {}, 100ms);
            guitest::PumpUntil([] { return false; }, std::chrono::seconds(1));
            std::unique_ptr<ui::Dialog> late =
                stubborn ? std::make_unique<StubbornDialog>(Small()) : std::make_unique<ui::Dialog>(Small());
            // Nothing else ends this loop: without the watch the test would wait here forever.
            result = late->DoModal();
        },
        "no modal window showed");
    EXPECT_FALSE(acted);
    EXPECT_EQ(result, ui::kIdCancel);
}

INSTANTIATE_TEST_SUITE_P(Windows, ModalWatchTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("IgnoringCloseAndEscape") : std::string("Plain");
});

TEST(ModalWatchInTime, AWindowThatShowsBeforeTheDeadlineGetsTheScript) {
    guitest::App();
    ui::Dialog window(Small());
    QWidget* seen = nullptr;
    guitest::WhenModal([&](QWidget* shown) {
        seen = shown;
        window.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(window.DoModal(), ui::kIdOk);
    EXPECT_EQ(seen, &window);
}

}  // namespace modal_watch_test
