#pragma once
// The silent-device check of the setup framework's windows (Pardeen, Ostrel,
// Wistra): ask makes a request the device takes and never answers, and the
// window is closed 2.5 s in, or later once silentReached holds. The window
// paints meanwhile, the request gives up at once, and the close then reaches
// the window.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugin_framework/setup_fixture.h"
#include "tests/support/paint_watch.h"

namespace setuptest {

// A reply for the page's requests that match, held until a file appears that never does.
inline DeviceReply NeverAnswered(const testsupport::TempDir& dir, const std::string& match) {
    return DeviceReply(match, 200, "res=200", {}, false, dir.File("never-answered"));
}

// within: well below the request's own limit (30 s for the window's requests).
// silentReached, where given, holds once the page has got as far as the
// request that is never answered: the close waits for it, since a busy
// machine can take longer than 2.5 s over the requests before.
inline void ExpectLiveWhileSilent(setup::CMainDialog& window, const std::function<void()>& ask,
                                  std::chrono::seconds within = std::chrono::seconds(15),
                                  std::function<bool()> silentReached = {}) {
    testsupport::PaintWatch watch(&window);
    watch.GiveUpAfter(
        std::chrono::milliseconds(2500), [&window] { window.close(); }, std::move(silentReached));
    ask();
    const auto returned = std::chrono::steady_clock::now();

    ASSERT_NE(watch.gaveUp, std::chrono::steady_clock::time_point{})
        << "the request ended before the window was closed";
    EXPECT_FALSE(watch.reachedLate) << "the page never made the request that is not answered";
    EXPECT_GE(watch.paintsBefore, 0);
    EXPECT_GT(watch.paintsAtGiveUp, watch.paintsBefore) << "the window stopped painting while it waited";
    EXPECT_LT(returned - watch.gaveUp, within) << "closing waited for the request's time-out";
    ASSERT_TRUE(guitest::PumpUntil([&] { return !window.isVisible(); }))
        << "the close never reached the window";
}

}  // namespace setuptest
