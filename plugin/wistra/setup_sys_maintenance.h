#pragma once
// "Maintenance" under "System": restart and three depths of factory reset,
// a firmware upgrade from a file, a configuration backup saved to a file and
// the restore of such a backup. Nothing to load or save. The device commands
// and an accepted upgrade or restore close the window: the device restarts.

#include "plugin/wistra/wistra_page.h"

#include <optional>

namespace wistra {

// What the save dialog proposes for a device's backup.
struct WistraBackupName {
    QString baseName;   // never empty: "backup" when the device named none
    QString extension;  // with its dot; empty when none or when it holds more than letters, digits, "-", "_"
};

// The name after "filename=" in the reply's header block (its last path
// component without control characters or surrounding quotes) split into
// base name and extension; none without "filename=".
std::optional<WistraBackupName> WistraBackupNameFromHeaders(const QString& headers);

class CSetupSysMaintenance : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1025;
    static constexpr int kIdRestart = 1156;
    static constexpr int kIdUserset = 1157;
    static constexpr int kIdRestore = 1158;
    static constexpr int kIdDefault = 1159;
    static constexpr int kIdFirmwarePath = 2149;
    static constexpr int kIdFirmwareFind = 2150;
    static constexpr int kIdUpgrade = 2151;
    static constexpr int kIdBackup = 2152;
    static constexpr int kIdBackupPath = 2153;
    static constexpr int kIdBackupFind = 2154;
    static constexpr int kIdRestoreBackup = 2155;
    static constexpr int kCommandTimeoutMs = 1000;

    CSetupSysMaintenance(int pageId, setup::CMainDialog* owner);

private:
    struct DeviceCommand;
    void RunCommand(const DeviceCommand& command);
    void OnUpgrade();
    void OnBackup();
    void OnRestore();
    // Says so, then closes the window: the device restarts.
    void AnnounceAndClose(const QString& title, const QString& mainInstruction, const QString& content);
};

}  // namespace wistra
