#pragma once
// "Auto Scan" of the dome group: the chosen scan's title, direction, speed,
// mode, swap and dwell time, and its two end points. The user drives the dome
// with the remote to each end and asks the device where it is; the page shows
// X, Y and Z and keeps the four raw positions of that end for the save. The
// Ostrel build shows no Z, offers 13 speeds, swaps the shown ends with the
// swap list and refuses to save a scan without two different ends.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <array>

namespace setup {

class CSetupPTZRemocon;
struct DomeRow;

class CSetupDomeAutoScan : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3501;
    static constexpr int kIdNumber = 2553;
    static constexpr int kIdTitle = 2529;
    static constexpr int kIdDirection = 2554;
    static constexpr int kIdSpeed = 2557;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdSwap = 2558;
    static constexpr int kIdDwell = 2017;
    static constexpr int kIdDwellRange = 2513;
    // X, Y and Z of the start angle, then of the end angle.
    static constexpr int kIdStartX = 2561;
    static constexpr int kIdEndX = 2564;
    static constexpr int kIdDelete = 2549;
    static constexpr int kIdSetup = 2550;
    static constexpr int kIdStartAngle = 2551;
    static constexpr int kIdEndAngle = 2552;
    static constexpr int kScans = 17;
    static constexpr int kSpeeds = 17;
    // Scan 9 is the dome's auto pan: no settings of its own to fetch.
    static constexpr int kAutoPanPosition = 8;
    static constexpr int kTitleLimit = 12;
    static constexpr int kOstrelTemplateId = 3004;
    static constexpr int kOstrelSpeeds = 13;

    CSetupDomeAutoScan(int pageId, CMainDialog* owner);
    ~CSetupDomeAutoScan() override;

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    void OnSelchangeScanNumber();
    void OnDeleteClicked();
    void OnSetupClicked();
    // Captures the dome's present position as the start (or end) of the scan.
    void OnStartAngleClicked();
    void OnEndAngleClicked();
    // Exchanges the shown start X and Y with the end's; the kept positions stay.
    void OnSelchangeSwap();

    CSetupPTZRemocon* Remote() const { return remote_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;

private:
    // Everything of reply but the scan number, as a load shows it.
    void ShowScan(const SetupReply& reply);
    // end 0: start, 1: end.
    void ShowAngle(int end, const SetupReply& reply);
    void Capture(int end);
    void FillModes(bool autoPan);
    // The selected scan's number query "&auto_scan_sel_num=n"; empty with no scan selected.
    QString SelectedScan() const;
    // An angle box of end (0 start, 1 end) differs from the device's.
    bool EndEdited(int end) const;
    // The Ostrel checks of the edited ends; false (the user told why) when they fail.
    bool EndsAreSet();
    const QString& Path() const;
    // Scan number's row as its delete reads and judges it.
    DomeRow ScanRow(int number) const;

    LivePreview preview_;
    CSetupPTZRemocon* remote_ = nullptr;
    // The start's pan, tilt, zoom and focus positions, then the end's.
    std::array<QString, 8> positions_;
    // The dwell time as the device had it, and as its edit showed it: while the
    // edit shows that, the device's own value goes back.
    QString dwellLoaded_;
    QString dwellShown_;
    bool loaded_ = false;
    bool ostrel_;
    int titleId_;
};

}  // namespace setup
