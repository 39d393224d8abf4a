#pragma once
// What the dome pages share around the PTZ remote they open beside them, the
// rule for applying the replies of their action requests, and the hidden
// button that takes the focus from an edit or list.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <optional>

namespace setup {

class CSetupPTZRemocon;

inline constexpr int kDomeRemoteWidth = 260;
inline constexpr int kDomeRemoteHeight = 480;

// A remote owned by page's window (owner, when given, receives 1324), made
// hidden and connected with the window's device and proxy; a remote that could
// not connect stays usable and its commands fail.
CSetupPTZRemocon* OpenDomeRemote(ui::WndBase* owner, CSetupInterface& page, int fixedWindow);
// Shows remote beside page's window (ui::PlacePopupBeside; where no place beside it is free, over the
// window's page tree's blank part only, if it can), at least 260 x 480 (its own size when larger), and
// raises it.
void ShowRemoteBeside(CSetupPTZRemocon& remote, const QWidget& page);
// The setup buttons: opens the remote when there is none, hides a shown one,
// and shows a hidden one beside page's window.
void ToggleDomeRemote(CSetupPTZRemocon*& remote, ui::WndBase* owner, CSetupInterface& page);
// Hides, destroys and forgets remote, when there is one.
void CloseDomeRemote(CSetupPTZRemocon*& remote);

// The reply to query at path: none when the request failed, nothing came back,
// or the reply has a "res" other than 200. Pages apply an action's reply only then.
std::optional<SetupReply> AcceptedReply(CMainDialog& owner, const QString& path, const QString& query);
// The same for a request that changes the device: its reply must say "res=200".
std::optional<SetupReply> ConfirmedReply(CMainDialog& owner, const QString& path, const QString& query);

// The live picture of a dome page: channel 1, stream 1; stream 0 in a window of the Ostrel build.
PreviewStyle DomePreviewStyle(const CMainDialog* owner);

// Where ParkFocus puts the button: 30 pixels beyond the page's right edge and
// 30 below its top edge, or 30 below its bottom edge.
enum class ParkPlace { kRightOfTop, kRightOfBottom };
// Moves page's button id out of sight and gives it the focus, so the focused
// edit or list loses it.
void ParkFocus(CSetupInterface& page, int id, ParkPlace place = ParkPlace::kRightOfTop);

}  // namespace setup
