#pragma once
// The "Preset Setting" panel of the dome preset page: the preset numbers with
// the title, dwell time and focus of the chosen one, and the bridge to the PTZ
// remote. Choosing a number moves the dome there and tells the page (1325); a
// preset the remote saved joins the list; "Preset Delete" removes one, through a
// read of it just before (dome_row_delete.h).
// The Ostrel build's panel has no "None": its list holds the presets only,
// choosing one moves the dome only through a remote already open, and 1325
// with -1 means no preset.

#include "platform/ui/dialog.h"

#include <QString>

class QComboBox;

namespace setup {

class CSetupDomePreset;
class CSetupPTZRemocon;

// The CGI of the preset page and its panels.
inline const QString kPresetPath = QStringLiteral("/ptz/preset.php");

// The first entry whose text is exactly text; -1 when none is.
int FindExactEntry(const QComboBox* list, const QString& text);

class CSetupDomePresetInfo : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3500;
    static constexpr int kIdPresetList = 2201;
    static constexpr int kIdTitle = 2529;
    static constexpr int kIdDwell = 2530;
    static constexpr int kIdFocus = 2202;
    static constexpr int kIdPresetSetup = 2534;
    static constexpr int kIdPresetDelete = 2292;
    static constexpr int kIdAeSetup = 2293;
    static constexpr int kIdFrame = 2545;
    // To the page: wParam 0, lParam the preset number (0: none; -1 in the Ostrel build).
    static constexpr unsigned kWmPresetSelected = 1325;
    static constexpr int kOstrelTemplateId = 3007;
    static constexpr int kOstrelIdPresetList = 3555;
    static constexpr int kOstrelIdTitle = 2284;
    static constexpr int kOstrelIdDwell = 2017;
    static constexpr int kOstrelIdFocus = 3558;
    static constexpr int kOstrelIdPresetSetup = 3559;
    static constexpr int kOstrelIdPresetDelete = 3560;
    static constexpr int kOstrelIdAeSetup = 3561;

    // page owns the connection and receives kWmPresetSelected; parent holds the panel.
    CSetupDomePresetInfo(CSetupDomePreset* page, QWidget* parent);
    ~CSetupDomePresetInfo() override;

    // The list, title, dwell, focus and (not in the Ostrel build) delete
    // together; "Preset Setup" stays usable.
    void EnableControls(bool enable);
    // Hides, destroys and forgets the remote, when there is one.
    void CloseRemocon();
    CSetupPTZRemocon* Remote() const { return remote_; }
    QComboBox* PresetList() const;
    QComboBox* Focus() const;
    // The controls of this build's table.
    int TitleId() const { return ids_.title; }
    int DwellId() const { return ids_.dwell; }

    void OnSelchangePresetNumber();
    void OnPresetSetup();
    void OnPresetDelete();
    // A preset the remote saved: selected, or appended and selected; -1 when nothing is selected.
    int OnPresetSaved(int number);

protected:
    // Enter and Escape the lists leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    struct Ids {
        int list, title, dwell, focus, setup, remove;
    };
    // The remote, made and connected (hidden) when there is none yet.
    CSetupPTZRemocon* EnsureRemote();
    // Sends the dome to the preset (PTZ_PRESET_GO, speeds 4).
    void MoveTo(int number);
    std::intptr_t TellPage(int number);
    // The number the page is told for no preset.
    int NoPreset() const { return ostrel_ ? -1 : 0; }

    CSetupDomePreset* page_;
    bool ostrel_;
    Ids ids_;
    CSetupPTZRemocon* remote_ = nullptr;
};

}  // namespace setup
