#pragma once
// Replaces the user's copy of the model database with a chosen file or with
// the list on the update server. The program reads the list at start-up, so
// a new one takes effect at the next start.

#include "app/devices/model_list_update.h"
#include "platform/ui/dialog.h"

namespace corvexa {

class CLangIni;

class CModelListUpdateDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 202;
    static constexpr int kIdNetwork = 1028;
    static constexpr int kIdFile = 1029;
    static constexpr int kIdProgress = 1013;
    static constexpr int kIdPath = 1014;
    static constexpr int kIdFind = 1030;
    static constexpr int kIdUpdate = 1032;

    // target: where the list is installed; server: where it is downloaded from.
    CModelListUpdateDlg(QWidget* parent = nullptr, const CLangIni* lang = nullptr,
                        std::string target = devices::UserModelListPath(),
                        devices::UpdateServer server = devices::LoadUpdateServer());

    // The wait after each step of a download (the user reads the caption meanwhile).
    void SetPauseMs(uint32_t ms) { pauseMs_ = ms; }
    // The caption drawn over the progress bar.
    QString ProgressText() const;
    int ProgressPosition() const;

    void OnUpdate();
    void OnFind();

protected:
    bool OnInitDialog() override;

private:
    void ShowMode();
    void SetProgress(int position, const QString& caption);
    void Report(devices::ModelListUpdateResult result);
    QString Text(const char16_t* key) const;

    const CLangIni* lang_;
    devices::ModelListUpdater updater_;
    devices::UpdateServer server_;
    uint32_t pauseMs_ = 1000;
};

}  // namespace corvexa
