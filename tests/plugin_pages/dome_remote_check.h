#pragma once
// The check of the dome pages' remote: shown beside the page, whole, and
// connected.

#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/ui/fit_checks.h"

#include <gtest/gtest.h>

namespace setuptest {

// remote is shown with its top-left at the screen point beside, at least 260 x 480 and holding all
// its controls, and connected.
inline ::testing::AssertionResult RemoteShownAt(const setup::CSetupPTZRemocon* remote, const QPoint& beside) {
    if (!remote) return ::testing::AssertionFailure() << "no remote";
    if (!remote->isVisible()) return ::testing::AssertionFailure() << "the remote is hidden";
    if (remote->pos() != beside)
        return ::testing::AssertionFailure() << "the remote is at " << remote->x() << "," << remote->y()
                                             << ", not " << beside.x() << "," << beside.y();
    if (remote->width() < setup::kDomeRemoteWidth || remote->height() < setup::kDomeRemoteHeight)
        return ::testing::AssertionFailure()
               << "the remote is " << remote->width() << " x " << remote->height();
    if (const std::vector<std::string> cut = guitest::UnreadableParts(remote); !cut.empty())
        return ::testing::AssertionFailure() << "the remote cuts" << guitest::FaultLines(cut);
    if (remote->Client()->IsConnected() != 1)
        return ::testing::AssertionFailure() << "the remote is not connected";
    return ::testing::AssertionSuccess();
}

// remote is shown with its top-left at page's top-right, as RemoteShownAt says.
inline ::testing::AssertionResult RemoteShownBeside(const setup::CSetupPTZRemocon* remote,
                                                    const QWidget& page) {
    return RemoteShownAt(remote, page.mapToGlobal(QPoint(page.width(), 0)));
}

}  // namespace setuptest
