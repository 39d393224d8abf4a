#pragma once
// "Maintenance" under "System": restart, reset and factory default of the
// device, a firmware upgrade from a file, a configuration backup saved to a
// file, and the restore of such a backup. Nothing to load or save: each
// button is one request or one upload.

#include "plugin/framework/maintenance_files.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

class CUploadDialog;

class CSetupSystemMaintenance : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2031;
    static constexpr int kIdRestart = 2146;
    static constexpr int kIdReset = 2147;
    static constexpr int kIdDefault = 2148;
    static constexpr int kIdFirmwarePath = 2149;
    static constexpr int kIdFirmwareFind = 2150;
    static constexpr int kIdUpgrade = 2151;
    static constexpr int kIdBackup = 2152;
    static constexpr int kIdBackupPath = 2153;
    static constexpr int kIdBackupFind = 2154;
    static constexpr int kIdRestore = 2155;

    CSetupSystemMaintenance(int pageId, CMainDialog* owner);

private:
    struct DeviceCommand;
    void RunCommand(const DeviceCommand& command);
    void OnUpgrade();
    void OnBackup();
    void OnRestore();
    // Tells the user, and closes the window: the device restarts.
    void AnnounceRestart(const QString& title, const QString& mainInstruction, const QString& content);
};

}  // namespace setup
