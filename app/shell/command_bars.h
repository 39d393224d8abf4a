#pragma once
// Pieces of the main window's command bars: the status bar panes and the
// saved layout of the bars in the user's profile.

#include <QString>

#include <memory>

class QMainWindow;
class QSettings;
class QStatusBar;
class QWidget;

namespace corvexa {

// Status bar ids: the bar, the message pane and the three key indicators.
constexpr int kIdStatusBar = 59393;
constexpr int kIdIndicatorCaps = 59137;
constexpr int kIdIndicatorNum = 59138;
constexpr int kIdIndicatorScroll = 59139;

// Gives the status bar its message pane ("Ready" when idle) and the CAP, NUM
// and SCRL indicators.
void CreateStatusPanes(QStatusBar* bar);

// The per-user profile (an ini file in the config folder).
std::unique_ptr<QSettings> OpenProfile();
// Stores the positions and visibility of the window's bars under name.
void SaveBarState(const QMainWindow& window, QSettings& profile, const QString& name);
// Puts the bars back as stored; false when nothing usable is stored.
bool LoadBarState(QMainWindow& window, const QSettings& profile, const QString& name);

}  // namespace corvexa
