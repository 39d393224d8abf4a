#pragma once
// "Tour" of the dome group: the live picture, the chosen tour's number, title,
// speed, scan type and event enable, and its 42 steps in a grid of 6 rows and
// 7 columns. The tab "Tour List Setup" edits one cell: the kind of step and one
// of the device's presets, patterns, tours or auto scans of that kind. The
// Ostrel build has its own template and ids, no event enable, 17 speeds, and
// refuses a step that runs the tour being edited.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace setup {

class CXListCtrl;
struct DomeRow;

class CSetupDomeTour : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3504;
    static constexpr int kIdGrid = 2572;
    static constexpr int kIdTabs = 2573;
    static constexpr int kIdTourNumber = 2567;
    static constexpr int kIdSpeed = 2557;
    static constexpr int kIdScanType = 2568;
    static constexpr int kIdEventEnable = 2569;
    static constexpr int kIdTitle = 2529;
    static constexpr int kIdKind = 2570;
    static constexpr int kIdKindLabel = 2578;
    static constexpr int kIdLine = 2501;
    static constexpr int kIdPresetValues = 2201;
    static constexpr int kIdPatternValues = 2575;
    static constexpr int kIdTourValues = 2574;
    static constexpr int kIdAutoScanValues = 2576;
    static constexpr int kIdDelete = 2291;
    static constexpr int kIdListSetup = 2571;
    static constexpr int kIdSet = 2580;
    static constexpr int kIdClear = 2577;
    static constexpr int kGridRows = 6;
    static constexpr int kGridColumns = 7;
    static constexpr int kTitleLimit = 12;
    static constexpr int kOstrelTemplateId = 3008;
    static constexpr int kOstrelIdTourNumber = 3518;
    static constexpr int kOstrelIdSpeed = 2271;
    static constexpr int kOstrelIdScanType = 3521;
    static constexpr int kOstrelIdGrid = 3523;
    static constexpr int kOstrelIdTabs = 3524;
    static constexpr int kOstrelIdKind = 3526;
    static constexpr int kOstrelIdKindLabel = 3525;
    static constexpr int kOstrelIdPatternValues = 3528;
    static constexpr int kOstrelIdTourValues = 3529;
    static constexpr int kOstrelIdAutoScanValues = 3530;
    static constexpr int kOstrelIdLine = 3533;
    static constexpr int kOstrelIdSet = 3531;
    static constexpr int kOstrelIdClear = 3532;
    static constexpr int kOstrelIdTitle = 2284;

    // The controls of a build's template.
    struct Ids {
        int grid, tabs, tourNumber, speed, scanType, eventEnable, title, kind, kindLabel, line;
        int values[4];  // preset, pattern, tour, auto scan
        int set, clear;
    };

    CSetupDomeTour(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // Selects a tab and runs the same handling as the user's choice.
    void SelectTab(int tab);
    void OnSelchangeTourNumber();
    void OnClickStepGrid();
    void OnSelchangeKind();
    void OnSetStep();
    void OnClearStep();
    void OnTourListDelete();

    CXListCtrl* Grid() const;
    const Ids& Controls() const { return ids_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;

private:
    // Shows the grid (tab 0) or the step editor (tab 1).
    void ShowTabControls(int tab);
    // Title, speed, scan type, event enable and steps of a tour reply.
    void ShowTour(const SetupReply& reply);
    void ResetGrid();
    // The value list of the kind at position (-1: none).
    int ValueListOf(int kindPosition) const;
    // The reply of a request to the page's path: none when the request failed,
    // nothing came back, or the reply has a "res" other than 200.
    std::optional<SetupReply> Ask(const QString& query);
    // Tour number's row as its delete reads and judges it.
    DomeRow TourRow(int number) const;
    // Whether the Ostrel build refuses text as a step of the tour being edited (the user told why).
    bool RunsItself(const QString& text);

    LivePreview preview_;
    int stepRow_ = -1;
    int stepColumn_ = -1;
    // The loaded steps past the grid's last cell, which a save sends back after the grid's.
    QStringList moreSteps_;
    bool loaded_ = false;
    bool ostrel_;
    Ids ids_;
};

}  // namespace setup
