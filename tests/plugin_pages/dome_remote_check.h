#pragma once
// The check of the dome pages' remote: shown beside the page and connected.

#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <gtest/gtest.h>

namespace setuptest {

// remote is shown with its top-left at the screen point beside, 260 x 480, and connected.
inline ::testing::AssertionResult RemoteShownAt(const setup::CSetupPTZRemocon* remote, const QPoint& beside) {
    if (!remote) return ::testing::AssertionFailure() << "no remote";
    if (!remote->isVisible()) return ::testing::AssertionFailure() << "the remote is hidden";
    if (remote->pos() != beside)
        return ::testing::AssertionFailure() << "the remote is at " << remote->x() << "," << remote->y()
                                             << ", not " << beside.x() << "," << beside.y();
    if (remote->size() != QSize(setup::kDomeRemoteWidth, setup::kDomeRemoteHeight))
        return ::testing::AssertionFailure()
               << "the remote is " << remote->width() << " x " << remote->height();
    if (remote->Client()->IsConnected() != 1)
        return ::testing::AssertionFailure() << "the remote is not connected";
    return ::testing::AssertionSuccess();
}

// remote is shown with its top-left at page's top-right, 260 x 480, and connected.
inline ::testing::AssertionResult RemoteShownBeside(const setup::CSetupPTZRemocon* remote,
                                                    const QWidget& page) {
    return RemoteShownAt(remote, page.mapToGlobal(QPoint(page.width(), 0)));
}

}  // namespace setuptest
