#pragma once
// The "Analytic" tab of the Event In group (analytics models): one analytics
// rule per PTZ preset, drawn on the live picture. Choosing a preset turns the
// camera there through a hidden PTZ remote, reads that preset's rule and draws
// it; the picture's "Analytics" menu and drawing change the rule (the preview
// calls OnAnalyticMenu, ApplyRule and ConvertRect); Save sends the selected
// preset's rule. With "None" chosen nothing is saved.

#include <QRect>

#include <cstdint>

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/analytic_rules.h"
#include "plugin/video/editor_pages.h"

namespace setup {

class CSetupPTZRemocon;

class CSetupEINAnalytic : public CSetupInterface, public preview::AnalyticRulePage {
public:
    static constexpr int kTemplateId = 2070;
    static constexpr int kIdPreset = 2201;
    static constexpr int kIdEnable = 2525;
    static constexpr int kIdGroup = 2526;
    static constexpr int kIdCover = 2527;
    static constexpr int kIdKindLabel = 2508;
    static constexpr int kIdLine = 2501;
    static constexpr int kIdLine2 = 2502;
    static constexpr int kIdSensitivity = 2294;
    static constexpr int kIdZoom = 2514;
    static constexpr int kIdLostMode = 2515;
    static constexpr int kIdReturnTime = 2516;
    static constexpr int kIdDirection = 2523;
    static constexpr int kIdTracking = 2524;
    static constexpr int kIdBase = 2517;
    static constexpr int kIdEventTime = 2518;
    static constexpr int kIdSizeMin = 2504;
    static constexpr int kIdSizeMax = 2505;
    static constexpr int kIdViewMin = 2506;
    static constexpr int kIdViewMax = 2507;
    static constexpr int kIdSensitivityLabel = 2509;
    static constexpr int kIdZoomLabel = 2510;
    static constexpr int kIdLostModeLabel = 2511;
    static constexpr int kIdReturnTimeLabel = 2512;
    static constexpr int kIdReturnTimeUnit = 2513;
    static constexpr int kIdDirectionLabel = 2521;
    static constexpr int kIdTrackingLabel = 2522;
    static constexpr int kIdBaseLabel = 2519;
    static constexpr int kIdEventTimeLabel = 2520;
    static constexpr int kViewWidth = 480;
    static constexpr int kViewHeight = 304;

    CSetupEINAnalytic(int pageId, CMainDialog* owner);
    ~CSetupEINAnalytic() override;

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // What the preview's rule editor calls.
    void OnAnalyticMenu(int type) override;
    void ApplyRule(int rule, const QString& query) override;
    bool ConvertRect(int left, int top, int right, int bottom, preview::Rect* out, int toDevice) override;

    // The preview placeholder takes 480 x 304 (top-left kept) unless it already
    // has that width or that height.
    static void FitPreviewArea(QWidget& placeholder);

    int CurrentKind() const { return kind_; }
    const QString& AreaText() const { return areaText_; }
    const QString& RectText() const { return rectText_; }
    preview::CStreamMgr* Preview() const { return preview_.Manager(); }
    CSetupPTZRemocon* Remote() const { return remote_; }

protected:
    bool OnInitDialog() override;

private:
    void FillLists();
    // Moves the controls below the picture so they start under it.
    void PlaceBelowPreview();
    void LayOut(int kind);
    void HideKindControls();
    // The kind's settings and the object size from a load or preset reply.
    void ShowSettings(const SetupReply& reply);
    void OnPresetSelected();
    // Draws the preset's rule and takes its geometry as the one to save.
    void ShowPresetRule(const SetupReply& reply);
    void OnViewButton(int id);

    int kind_ = kRuleNone;
    int deviceWidth_ = 0;
    int deviceHeight_ = 0;
    uint8_t cells_[kRuleCells] = {};
    preview::Rect rule_;
    QString areaText_;
    QString rectText_;
    // Places the kinds' controls take: the first control and its label, and the return time's.
    QRect firstPlace_, firstLabelPlace_, secondPlace_, secondLabelPlace_;
    CSetupPTZRemocon* remote_ = nullptr;
    LivePreview preview_;
};

}  // namespace setup
