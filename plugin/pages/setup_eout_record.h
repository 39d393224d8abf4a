#pragma once
// The "Record" tab of the event-output group: whether and how the device
// records when an event fires, the storage it records to (SD card, CIFS share
// or NFS export) with the share's account and capacity, the storage's state,
// and checking, formatting and removing it.

#include "plugin/pages/setup_ein_page.h"

#include <array>

namespace setup {

class CSetupEOutRecord : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2054;
    static constexpr int kIdEnable = 2298;
    static constexpr int kIdOverwrite = 2299;
    static constexpr int kIdContinuous = 2300;
    static constexpr int kIdStream = 2040;
    static constexpr int kIdPreTime = 2301;
    static constexpr int kIdPostTime = 2302;
    static constexpr int kIdAudio = 2303;
    static constexpr int kIdDeviceSetting = 2314;
    // The Ostrel build's.
    static constexpr int kOstrelTemplateId = 3034;
    static constexpr int kOstrelIdDeviceSetting = 2297;
    static constexpr int kOstrelIdRemoveNote = 2333;
    static constexpr int kIdDeviceType = 2041;
    static constexpr int kIdAddress = 2320;
    static constexpr int kIdPath = 2111;
    static constexpr int kIdCapacity = 2306;
    static constexpr int kIdUser = 2044;
    static constexpr int kIdPassword = 2113;
    static constexpr int kIdCheck = 2318;
    static constexpr int kIdFormatGroup = 2323;
    static constexpr int kIdStatusLabel = 2326;
    static constexpr int kIdStatus = 2304;
    static constexpr int kIdFormat = 2291;
    static constexpr int kIdRemoveGroup = 2324;
    static constexpr int kIdRemove = 2087;
    static constexpr int kIdInfoGroup = 2325;
    static constexpr int kIdInfo = 2305;
    // The labels of the share's fields: "Address" .. "Password".
    static constexpr int kIdFirstShareLabel = 2327;
    static constexpr int kIdLastShareLabel = 2332;
    // Polls the device while it formats.
    static constexpr int kFormatTimer = 1000;

    CSetupEOutRecord(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;
    // The formatting poll runs while the page is shown.
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // The "Device Setting" box's height as the template made it.
    int FullSettingHeight() const { return fullSettingHeight_; }

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;
    void OnTimer(int id) override;

private:
    // What the device reports of one storage kind.
    struct Storage {
        int status = 0;
        bool formattable = false;
        bool removable = false;
    };

    void ApplyEnableRule();
    // Arranges the storage controls for the selected kind and shows its state;
    // nothing while no kind is selected.
    void ApplyStorageKind();
    void Arrange(bool full);
    // The kind and the five share fields, as the save and the check send them.
    QString ShareQuery() const;
    // False (the user was told) when a share lacks its address or capacity.
    bool ShareIsComplete();
    void OnCheck();
    void OnFormat();
    void OnRemove();
    void PollFormatting();

    bool ostrel_;
    int deviceSetting_;  // the build's "Device Setting" box
    // The Ostrel build shows neither: they go back as the device had them.
    QString loadedContinuous_ = QStringLiteral("0");
    QString loadedStream_ = QStringLiteral("0");

    std::array<Storage, 3> storage_{};
    int fullSettingHeight_ = 0;
    bool formatting_ = false;
};

}  // namespace setup
