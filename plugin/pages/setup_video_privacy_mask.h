#pragma once
// The "Privacy Masking" page: the privacy masks of channel 1 drawn, moved,
// resized and deleted on the live picture (the preview's mask editor sends
// each change to the device at once through this page's region client), a
// list of the masks with their names, and masking on or off. Save stores the
// enable flag and the whole list, names included, each value the user left
// as loaded in the device's own text.

#include <vector>

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/loaded_region_texts.h"
#include "plugin/protocol/vardex_vmd.h"
#include "plugin/video/editor_pages.h"

namespace setup {

class CSetupVideoPrivacyMask : public CSetupInterface, public preview::PrivacyMaskPage {
public:
    static constexpr int kTemplateId = 2047;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdList = 2284;
    static constexpr int kIdGroup = 2285;
    static constexpr int kMaxMasks = 8;  // overlays of the picture
    static constexpr int kViewWidth = 352;
    static constexpr int kViewHeight = 240;

    CSetupVideoPrivacyMask(int pageId, CMainDialog* owner);
    ~CSetupVideoPrivacyMask() override;
    // The page as the page factory makes it: channel 1, stream 1.
    static CSetupInterface* Make(int pageId, CMainDialog* owner);
    void SetChannelStream(int channel, int stream);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // What the mask editor tells the page.
    protocol::CVardexVMD& RegionClient() override { return vmd_; }
    // The editor's changes go through a read of the device's regions just before (region_write.h).
    bool WritesRegionChanges() const override { return true; }
    std::optional<QString> WriteRegionChange(int id, const QString& tail) override;
    void AddMask(const preview::RegionInfo& mask) override;
    void UpdateMask(const preview::RegionInfo& mask) override;
    void RemoveMask(int id) override;
    void SelectMask(int id) override;

    // The rows' records, in list order.
    const std::vector<preview::RegionInfo>& Masks() const { return masks_; }
    preview::CStreamMgr* Preview() const { return preview_.Manager(); }

protected:
    bool OnInitDialog() override;

private:
    void ClearMasks();
    int RowOf(int id) const;
    void OnSelectionChanged();
    void OnDoubleClick();

    int channel_ = 1;
    int stream_ = 1;
    protocol::CVardexVMD vmd_;
    std::vector<preview::RegionInfo> masks_;  // one per row
    LoadedRegionTexts texts_{FormatMaskingKey};
    LivePreview preview_;
};

// Renames one mask: the name trimmed; an empty name keeps the dialog open.
class CSetupVideoPrivacyMaskInfo : public ui::Dialog {
public:
    static constexpr int kTemplateId = 2049;
    static constexpr int kIdName = 2126;

    CSetupVideoPrivacyMaskInfo(const QString& name, QWidget* parent);
    const QString& Name() const { return name_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString name_;
};

}  // namespace setup
