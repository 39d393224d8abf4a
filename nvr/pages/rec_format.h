#pragma once
// Storage page (template 1038): the recorder's storages with capacity, use,
// status, temperature and S.M.A.R.T. state; formatting one (followed by
// polling the recorder every second until it reports the end), unmounting a
// USB disk, and the list of network shares, which is all the page saves.

#include <string>
#include <vector>

#include "nvr/core/date_time.h"
#include "nvr/core/sub_setup.h"
#include "nvr/pages/rec_storage_entry.h"

namespace nvr {

class CTextButton;
class CTextLV;

// The storages of a list read (its count, each with its type): false when the list has fewer.
bool ReadStorageList(const TokenTable* table, std::vector<StorageEntry>& entries);

class CRecFormat : public CSubSetup {
    Q_OBJECT
public:
    // A share is one unit, matched by its name (by address and path when unnamed), never by its place.
    std::vector<UnitDecl> Units() const override { return {{"share", {"storage#_*"}}}; }
    static constexpr int kTemplateId = 1038;
    static constexpr int kReadCode = 1020100;
    static constexpr int kSaveCode = 2020100;
    static constexpr int kFormatCode = 2020101;
    static constexpr int kProgressCode = 1020101;
    static constexpr int kUnmountCode = 2020401;
    static constexpr int kPollTimer = 100;
    static constexpr int kPollPeriodMs = 1000;
    // Wait between a save's reply and the new list, so the recorder has
    // mounted the shares it was given.
    static constexpr int kSaveSettleMs = 3000;

    static constexpr int kListId = 1041;
    static constexpr int kFormatId = 30000;
    static constexpr int kAddId = 30001;
    static constexpr int kRemoveId = 30002;
    static constexpr int kChangeId = 30003;
    static constexpr int kUnmountId = 30004;
    static constexpr int kCapacityId = 1017;
    static constexpr int kProtocolId = 1100;
    static constexpr int kModelId = 1012;
    static constexpr int kAddressId = 1013;
    static constexpr int kPathId = 1014;
    static constexpr int kUserId = 1076;
    static constexpr int kPasswordId = 1016;

    CRecFormat();

    // The whole list again; a failed read leaves it empty (0).
    int LoadSetup() override;
    // Builds the save request from the shares; never refuses.
    int ApplyControls() override;
    // Reads the list again, merges the user's shares onto it (a share is one
    // unit, matched by name), GETs the save request, waits and loads the list
    // again: 200, the recorder's code, kSaveConflict, or -1 (not reached, a
    // failed read, or no list was ever loaded).
    int SaveSetup() override;
    int IsModified() override;
    // The query of the last save request.
    void BuildQuery(std::string& query) override;
    // Stops the polling and frees both lists; the main dialog calls it
    // before it closes.
    void ClearStorageList();

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeList();
    void MakeButtons();
    void MakeShareFields();
    void PaintStorageGroup(QPainter& painter);
    void PaintShareGroup(QPainter& painter);

    // The list and the shown values as before any load.
    void ResetList();
    void InsertRow(int row);
    void FillRow(int row);
    void ColourRow(int row);
    void RebuildRows();
    void OnSelectionChanged();
    // The format button by the selected row and the following.
    void EnableFormatButton();
    bool LoadedValueIs(int row, const char* suffix, const char* value) const;

    void ShowNasFields(const StorageEntry& entry);
    // Protocol row, model, address, path, user and password into entry.
    void TakeNasFields(StorageEntry& entry) const;
    int ShownNasType() const;
    void OnProtocolChanged();
    // The shares to send: the user's onto theirs, the list read just before the save. False with the
    // conflicts noted and the page's list set to theirs with the user's edits over it. read is the
    // table theirs came from: a share field it lacks stands as loaded.
    bool MergeShares(const std::vector<StorageEntry>& theirs, const TokenTable& read,
                     std::vector<StorageEntry>& merged);
    void AddShare();
    void ChangeShare();
    void RemoveShare();
    // The selected row when it is a share, else string 123 and -1.
    int SelectedShare();

    void Format();
    void Unmount();
    // The command body: kReplyOk when the recorder took it, the status of a
    // reply that refused it by its status (StatusTaken), else kTransportFailed.
    int SendStorageCommand(int code, const StorageEntry& entry, int use);
    void Follow(int row);
    void PollFormat();
    void EndFollowing();
    void StopPolling();
    void SetStatusText(int row, const std::wstring& text);

    CTextLV* list_ = nullptr;
    CTextButton* formatButton_ = nullptr;
    CTextButton* unmountButton_ = nullptr;
    StorageTexts texts_;
    bool listed_ = false;  // both lists exist
    std::vector<StorageEntry> entries_;
    std::vector<StorageEntry> loadedEntries_;
    StorageEntry blank_;
    int shownNasType_ = 0;  // of the entry in the share fields
    int selected_ = -1;
    int followed_ = -1;
    int timerId_ = 0;
    int ticks_ = 0;
    SystemTime shownFirst_;
    SystemTime shownLast_;
    std::string saveQuery_;
};

}  // namespace nvr
