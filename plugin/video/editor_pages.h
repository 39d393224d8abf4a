#pragma once
// What the preview editor needs of the pages that own an editing preview: the
// motion page (regions on the motion grid), the privacy-mask page and the
// analytics page. The editor calls them on the GUI thread, synchronously; it
// does not own them.

#include <QString>

#include <optional>

#include "plugin/protocol/vardex_vmd.h"
#include "plugin/video/rect.h"
#include "plugin/video/region_info.h"

namespace preview {

// The page's region client carries the editor's requests.
class RegionClientPage {
public:
    virtual protocol::CVardexVMD& RegionClient() = 0;
    // A page that writes the editor's changes itself (through a read of the device's regions just
    // before each) takes them here: the change of region id (0: one the editor creates) as its request's
    // tail; the reply's text, or none when nothing was written (the page told why) or the device refused.
    virtual bool WritesRegionChanges() const { return false; }
    virtual std::optional<QString> WriteRegionChange(int id, const QString& tail) { return std::nullopt; }

protected:
    ~RegionClientPage() = default;
};

class MotionRegionPage : public RegionClientPage {
public:
    virtual void AddRegion(const RegionInfo& region) = 0;
    virtual void UpdateRegion(const RegionInfo& region) = 0;
    virtual void RemoveRegion(int id) = 0;
    virtual void SelectRegion(int id) = 0;

protected:
    ~MotionRegionPage() = default;
};

class PrivacyMaskPage : public RegionClientPage {
public:
    virtual void AddMask(const RegionInfo& mask) = 0;
    virtual void UpdateMask(const RegionInfo& mask) = 0;
    virtual void RemoveMask(int id) = 0;
    virtual void SelectMask(int id) = 0;

protected:
    ~PrivacyMaskPage() = default;
};

class AnalyticRulePage {
public:
    // The user picked another rule type (3000-3006).
    virtual void OnAnalyticMenu(int type) = 0;
    // A finished rule as key=value pairs.
    virtual void ApplyRule(int rule, const QString& query) = 0;
    // Scales a rectangle between the preview and the device's analytics size
    // (toDevice 1: to the device); false while that size is unknown.
    virtual bool ConvertRect(int left, int top, int right, int bottom, Rect* out, int toDevice) = 0;

protected:
    ~AnalyticRulePage() = default;
};

}  // namespace preview
