#pragma once
// The "Motion" tab of the Event In group: the motion regions of channel 1 on
// the live picture, drawn, moved, resized and deleted there (the preview's
// region editor sends each change to the device at once through this page's
// region client), a list of the regions with their settings, one region's
// name and numbers edited in the "Motion Setting" dialog, and motion
// detection on or off. Save stores the enable flag and the whole list, each
// value the user left as loaded in the device's own text. While
// the tab is shown the picture and the device's event stream are connected.

#include <vector>

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/loaded_region_texts.h"
#include "plugin/protocol/vardex_vmd.h"
#include "plugin/video/editor_pages.h"

namespace setup {

class CSetupEINMotionInfo;

class CSetupEINMotion : public CSetupInterface, public preview::MotionRegionPage {
public:
    static constexpr int kTemplateId = 2009;
    static constexpr int kIdGroup = 2063;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdList = 2022;
    static constexpr int kViewWidth = 352;
    static constexpr int kViewHeight = 240;
    // The editor's motion grid when the device names none.
    static constexpr int kDefaultColumns = 10;
    static constexpr int kDefaultRows = 8;
    // The Ostrel build's: one page per stream, a frame-rate switch, plain
    // rectangles kept by the page until its save.
    static constexpr int kIdDownFps = 2267;
    static constexpr int kOstrelMaxRegions = 4;

    CSetupEINMotion(int pageId, CMainDialog* owner);
    ~CSetupEINMotion() override;

    // Before the window exists: the picture's channel and stream. The device
    // counts an Ostrel page's regions by stream + 1.
    void SetChannelStream(int channel, int stream);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // What the region editor tells the page.
    protocol::CVardexVMD& RegionClient() override { return vmd_; }
    // The editor's changes go through a read of the device's regions just before (region_write.h).
    bool WritesRegionChanges() const override { return true; }
    std::optional<QString> WriteRegionChange(int id, const QString& tail) override;
    void AddRegion(const preview::RegionInfo& region) override;
    void UpdateRegion(const preview::RegionInfo& region) override;
    void RemoveRegion(int id) override;
    void SelectRegion(int id) override;

    // The rows' records, in list order.
    const std::vector<preview::RegionInfo>& Regions() const { return regions_; }
    preview::CStreamMgr* Preview() const { return preview_.Manager(); }

protected:
    bool OnInitDialog() override;

private:
    void ClearRegions();
    int FirstRowOf(int id) const;
    void WriteRowTexts(int row);
    void InsertColumns();
    // The "ch" of the region client and the save.
    int RegionChannel() const { return ostrel_ ? stream_ + 1 : channel_; }
    void OnSelectionChanged();
    void OnDoubleClick();
    // Writes the dialog's region through a read of the device's regions just before; false keeps the
    // dialog open (a conflict, a read that failed). A refusal is shown and the page reloaded; taken
    // tells that the device took the write.
    bool WriteRegion(int row, CSetupEINMotionInfo& dialog, DialogWrite& write, bool& taken);
    // The modify request of row's region with the dialog's values.
    QString ModifyQuery(int row, const QString& name, int threshold, int sensitivity, int time) const;

    bool ostrel_;
    int channel_ = 1;
    int stream_ = 1;
    protocol::CVardexVMD vmd_;
    std::vector<preview::RegionInfo> regions_;  // one per row
    LoadedRegionTexts texts_{FormatRegionKey};
    LivePreview preview_;
};

// "Motion Setting": one region's name, threshold, sensitivity and dwell time.
// An exclude region (type 2) shows "Exclude" with the numbers greyed.
class CSetupEINMotionInfo : public ui::Dialog {
public:
    static constexpr int kTemplateId = 2040;
    static constexpr int kOstrelTemplateId = 2041;
    static constexpr int kIdName = 2126;
    static constexpr int kIdType = 2040;
    static constexpr int kIdThreshold = 2242;
    static constexpr int kIdSensitivity = 2243;
    static constexpr int kIdTime = 2244;

    // The Ostrel build's dialog keeps an exclude region's numbers editable.
    explicit CSetupEINMotionInfo(QWidget* parent, PluginBuild build = PluginBuild::Pardeen);

    // Filled by the caller before DoModal, read after kIdOk.
    QString name;
    int type = 0;
    int threshold = 0;
    int sensitivity = 0;
    int time = 0;
    // Runs on OK with the fields above taken from the controls: false keeps the dialog open.
    std::function<bool(CSetupEINMotionInfo&)> confirm;

    // The region's fields the device holds now (keys as a modify sends them, "md_rgn_thre"), shown in
    // each the user left; the fields above follow the controls.
    void ShowHeld(const QueryPairs& held, const QStringList& edited);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void TakeControls();

    bool ostrel_;
};

}  // namespace setup
