#pragma once
// Camera registration page (template 1016): which camera each of the
// recorder's channels holds. The user adds cameras found by the search,
// removes, moves (drag and drop), renames and corrects them, and opens the
// camera edit window. The page keeps 32 slots twice, as loaded and as edited;
// the write always carries all 32 channels.

#include <array>
#include <string>

#include "nvr/cameras/camera_registration.h"
#include "nvr/cameras/camera_search.h"
#include "nvr/cameras/registered_cam.h"
#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;
class CTextLV;
struct ListDrop;

class CBasicCamManReg : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1016;
    static constexpr int kReadCode = 1010200;
    static constexpr int kEasyInstallReadCode = 1010100;
    static constexpr int kListId = 1024;
    static constexpr int kDetailsTableId = 10;
    static constexpr int kAddId = 1;
    static constexpr int kEditId = 2;
    static constexpr int kRemoveId = 3;
    static constexpr int kRemoveAllId = 4;
    static constexpr int kStreamSettingsId = 5;
    static constexpr int kDeferredMessage = 4024;
    static constexpr int kSlots = 32;

    CBasicCamManReg();
    ~CBasicCamManReg() override;

    int LoadSetup() override;
    // Takes the shown camera's details, then the 32 channels into the write.
    int ApplyControls() override;
    int SaveSetup() override;
    // Any slot differs from its loaded copy.
    int IsModified() override;
    // The 32 channels' values, each encoded once here ("ch%d_name" twice).
    void BuildQuery(std::string& query) override;

    // A registered slot with the camera's address (any case) and port.
    int IsCameraRegistered(const CDiscCamera& camera) const;
    // Into the first free slot below the channel count with its device data
    // and profile list fetched through the recorder: 1, or 0 (no free slot, a
    // failed fetch) with the slot free.
    int RegisterCamera(const CDiscCamera& camera, const std::string& user, const std::string& password);
    // The two halves of RegisterCamera, for a caller that reads on another
    // thread: the first free slot below the channel count (-1: none), and
    // the camera with what was read for it into that slot, the list refilled
    // (0 without a free slot or a read).
    int FreeSlot() const;
    int PlaceCamera(const CDiscCamera& camera, const CameraAccount& account,
                    std::unique_ptr<CameraRegistration> read);
    RecorderLink Recorder() const;
    const CRegisteredCam& EditedSlot(int slot) const { return edited_[slot]; }
    // The main dialog's channel count, at most 32.
    int ChannelCount() const;
    int EasyInstallFlag() const { return easyInstall_; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeList();
    void MakeButtons();
    void MakeDetailsTable();
    void ReadEasyInstallFlag();
    void FillSlot(int slot);
    void RefillList();
    void ShowListRowOf(int slot);
    void ClearDetails();
    // The first selected row's camera into the details (not a free or the shown row).
    void ShowSelected();
    void TakeDetails(int row);
    int SelectedListRow() const;
    void AddCameras();
    void EditCamera();
    void RemoveCamera();
    void RemoveAllCameras();
    void RenameCamera();
    void MoveCamera(const ListDrop& drop);
    void SwapSlots(int first, int second);

    CTextLV* list_ = nullptr;
    CTable* details_ = nullptr;
    std::array<CRegisteredCam, kSlots> loaded_;
    std::array<CRegisteredCam, kSlots> edited_;
    int easyInstall_ = 1;
    int shownRow_ = -1;
    std::string pendingMessage_;
    std::vector<std::pair<std::string, std::string>> writeValues_;
};

}  // namespace nvr
