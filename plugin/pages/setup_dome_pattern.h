#pragma once
// "Pattern" of the dome group: the dome's eight patterns in one list. A click
// on a row's cells starts or ends a recording (the remote drives the dome
// meanwhile), deletes the pattern, or opens a box over its title; each action
// goes to the device at once. The Ostrel build's page (camera modules "C_D")
// has its own ids and headers and no title editing; a page of another layout
// (the 20x dome's) derives from it.

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/dome_remote.h"

#include <array>

class QLineEdit;

namespace setup {

class CGridList;
class CSetupPTZRemocon;

class CSetupDomePattern : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3505;
    static constexpr int kIdList = 2581;
    static constexpr int kIdTitleBox = 2650;
    static constexpr int kIdFocusPark = 2627;
    static constexpr int kPatterns = 8;
    static constexpr int kTitleLimit = 12;
    // The list's columns.
    static constexpr int kColumnTitle = 1;
    static constexpr int kColumnRecord = 2;
    static constexpr int kColumnSeconds = 3;
    static constexpr int kColumnPercent = 4;
    static constexpr int kColumnDelete = 5;
    static constexpr int kOstrelTemplateId = 3009;
    static constexpr int kOstrelIdList = 3536;
    static constexpr int kOstrelIdTitleBox = 3537;
    static constexpr int kOstrelIdFocusPark = 3535;

    // What differs between the pattern pages.
    struct Layout {
        int templateId;
        int listId, titleBoxId, focusParkId, frameId;
        const char* recordHeader;
        const char* deleteHeader;
        const char* noSeconds;  // the "Sec" cell before a load
        bool editsTitles;
        bool tellsRefusedStart;  // a box when the device refuses to record
        ParkPlace park;
    };

    CSetupDomePattern(int pageId, CMainDialog* owner);
    ~CSetupDomePattern() override;

    int LoadSetup() override;
    // The window's Save posts an empty query: every action went out at once.
    bool MakeSetupQuery(QString& query) override { return true; }
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // A click on the list: row -1 below the rows.
    void OnClickPatternList(int row, int column);
    // The list took the focus: an open title box closes without sending.
    void OnSetFocusPatternList();
    // Writes the box's text into its cell and sends it as the pattern's title, through a read of the
    // title just before (DialogWrite).
    void CommitTitleEdit();

    CGridList* List() const;
    CSetupPTZRemocon* Remote() const { return remote_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    // titleBox: the edit that opens over a title cell.
    CSetupDomePattern(int pageId, CMainDialog* owner, const Layout& layout, ui::ControlSpec titleBox);

    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;

private:
    void EditTitle(int row);
    void StartRecording(int row);
    void EndRecording(int row);
    void DeletePattern(int row);
    bool TitleBoxShown() const;
    QLineEdit* TitleBox() const;
    void ParkFocusHere();
    DialogReadAgain TitleRead(int row);

    const Layout& layout_;
    LivePreview preview_;
    CSetupPTZRemocon* remote_ = nullptr;
    int editedRow_ = -1;
    int editedColumn_ = -1;
    std::array<DialogWrite, kPatterns> titleWrites_;
};

}  // namespace setup
