/*
 * Fills a status bar with a stretching message label and three greyed key indicators, and keeps a
 * main window's bar layout in an ini profile. OpenProfile comes first, and its result is handed to
 * the save and load functions. These two must agree on the key built from name and on the layout
 * version, or nothing is restored.
 */
#include "app/shell/command_bars.h"

#include "app/paths/state_paths.h"
#include "platform/ui/window.h"

#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>

namespace corvexa {

namespace {

// Qt refuses a stored layout whose version differs, so changing this number discards the layouts
// saved before.
constexpr int kBarStateVersion = 1;

}  // namespace

void CreateStatusPanes(QStatusBar* bar) {
    ui::SetControlId(bar, kIdStatusBar);
    auto* message = new QLabel(QStringLiteral("Ready"), bar);
    message->setObjectName(QStringLiteral("idleText"));
    bar->addWidget(message, 1);
    // Qt cannot read the lock keys' state portably: the indicators stay greyed.
    const struct {
        int id;
        const char* text;
    } indicators[] = {{kIdIndicatorCaps, "CAP"}, {kIdIndicatorNum, "NUM"}, {kIdIndicatorScroll, "SCRL"}};
    for (const auto& indicator : indicators) {
        auto* pane = new QLabel(QString::fromLatin1(indicator.text), bar);
        ui::SetControlId(pane, indicator.id);
        pane->setEnabled(false);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 12);
        bar->addPermanentWidget(pane);
    }
}

std::unique_ptr<QSettings> OpenProfile() {
    EnsurePrivateDir(ConfigDir());
    return std::make_unique<QSettings>(QString::fromStdString(ConfigDir() + "/profile.ini"),
                                       QSettings::IniFormat);
}

void SaveBarState(const QMainWindow& window, QSettings& profile, const QString& name) {
    profile.setValue(name + QStringLiteral("/State"), window.saveState(kBarStateVersion));
    // Writes the file now instead of leaving it to a later flush by QSettings.
    profile.sync();
}

bool LoadBarState(QMainWindow& window, const QSettings& profile, const QString& name) {
    const QByteArray state = profile.value(name + QStringLiteral("/State")).toByteArray();
    return !state.isEmpty() && window.restoreState(state, kBarStateVersion);
}

}  // namespace corvexa
