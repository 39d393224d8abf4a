#pragma once
// The check of the dome pages' remote: shown beside the setup window, whole,
// and connected.

#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/ui/fit_checks.h"

#include <gtest/gtest.h>

namespace setuptest {

// remote is shown beside page's window (over none of it where the screen has room, never over its title
// bar, whole on the screen), at least 260 x 480 and holding all its controls, and connected.
inline ::testing::AssertionResult RemoteShownBeside(const setup::CSetupPTZRemocon* remote,
                                                    const QWidget& page) {
    if (!remote) return ::testing::AssertionFailure() << "no remote";
    if (!remote->isVisible()) return ::testing::AssertionFailure() << "the remote is hidden";
    if (remote->width() < setup::kDomeRemoteWidth || remote->height() < setup::kDomeRemoteHeight)
        return ::testing::AssertionFailure()
               << "the remote is " << remote->width() << " x " << remote->height();
    std::vector<std::string> faults = guitest::UnreadableParts(remote);
    guitest::CheckPopupBeside(remote, page.window(), faults);
    if (!faults.empty()) return ::testing::AssertionFailure() << "the remote" << guitest::FaultLines(faults);
    if (remote->Client()->IsConnected() != 1)
        return ::testing::AssertionFailure() << "the remote is not connected";
    return ::testing::AssertionSuccess();
}

}  // namespace setuptest
