#pragma once
// Camera registration page (template 1016): which camera each of the
// recorder's channels holds. The user adds cameras found by the search,
// removes, moves (drag and drop), renames and corrects them, and opens the
// camera edit window. The page keeps 32 slots twice, as loaded and as edited;
// the write always carries all 32 channels. Under the details, the stream
// table shows the selected camera's profile and the settings of its encoders
// and PTZ configuration, fetched through the recorder when first needed and
// written back to the camera by the stream apply button (control 6) at once.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "nvr/cameras/camera_registration.h"
#include "nvr/cameras/camera_search.h"
#include "nvr/cameras/registered_cam.h"
#include "nvr/core/sub_setup.h"

class QFont;

namespace nvr {

class CAEncoder;
class CComboBox2;
class CTable;
class CVEncoder;
class CTextLV;
struct ListDrop;

class CBasicCamManReg : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    // The list shows the channels itself.
    bool ShowsMergeByLoad() const override { return false; }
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
    static constexpr int kStreamApplyId = 6;
    static constexpr int kStreamTableId = 0;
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
    // A channel the user left goes whole as the recorder holds it just before
    // the save: a camera registered or removed meanwhile stays so. A channel
    // the user changed whose fields the user left another client changed is
    // a conflict: nothing is written, the recorder's registration becomes its
    // base and the user's stays (marked) for the next Apply.
    bool TakeFreshValues(const TokenTable& fresh) override;
    // What another client changed of a channel's registration, as the page names it.
    std::wstring ChangedFieldsText(int slot, const TokenTable& fresh) const;
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeList();
    void MakeButtons();
    void MakeDetailsTable();
    // The details and the stream table share one look: four columns, the
    // label columns 0 and 2 as wide as labelWidths_; labels are (row, column, string).
    CTable* MakeCellTable(const QRect& rect, int rows, int tableId, std::span<const int[3]> labels);
    // The stream table's labels, for the widths both tables share.
    static std::span<const int[3]> StreamLabels();
    // Column 0's and column 2's width in both tables, for the widest label of the language.
    void ChooseLabelWidths(int tableWidth);
    void SetValueCell(CTable* table, int row, int column, const std::wstring& text, const QFont& font,
                      int flags);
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

    // The stream table (cam_man_reg_stream.cpp).
    void MakeStreamTable();
    // The value cells from row fromRow down emptied.
    void ClearStreamCells(int fromRow);
    // Lists a cell anew: cleared, then the items with the one equal to
    // current (any case) shown, or none.
    void ListStreamCell(int row, int column, const std::vector<std::string>& items,
                        const std::string& current);
    void FillStreamTable(int slot);
    void ShowVideoEncoder(const CRegisteredCam& cam);
    void ShowVideoOptions(const CVEncoder& encoder, const std::string& codec);
    void ShowPtz(const CRegisteredCam& cam);
    void ShowAudioCodecs(const CRegisteredCam& cam);
    // firstWhenMissing: a value not offered for codec takes the first offered.
    void ShowAudioOptions(const CAEncoder& encoder, const std::string& codec, bool firstWhenMissing);
    void OnStreamPick(int row, int column, CComboBox2* list, const std::wstring& tag);
    void ApplyStream();
    // Takes the table into the camera's encoders, profile and PTZ; true when anything changed.
    bool TakeStreamCells(int slot, int profile);
    // The writes of a stream apply: 0, or 1 (profile), 2 (video) or 3 (audio) with the failing code.
    int WriteStream(int slot, int profile, bool changed, int& code);
    CVEncoder* ChosenVideo(CRegisteredCam& cam) const;
    CAEncoder* ChosenAudio(CRegisteredCam& cam) const;

    CTextLV* list_ = nullptr;
    CTable* details_ = nullptr;
    std::array<int, 2> labelWidths_{};
    std::array<CRegisteredCam, kSlots> loaded_;
    std::array<CRegisteredCam, kSlots> edited_;
    int easyInstall_ = 1;
    int shownRow_ = -1;
    std::wstring pendingMessage_;
    CTable* stream_ = nullptr;
    // The shown camera's chosen profile and encoders (indexes into its cached data; -1: none).
    int chosenProfile_ = -1;
    int chosenVideo_ = -1;
    int chosenAudio_ = -1;
    // What each item of the PTZ cell stands for ("Not Use": an empty one).
    std::vector<CTok> ptzItems_;
    std::vector<std::pair<std::string, std::string>> writeValues_;
    // Each channel's name as the last write put it, the recorder's once saved.
    std::array<std::string, kSlots> sentNames_;
};

}  // namespace nvr
