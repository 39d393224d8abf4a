#pragma once
// The base of the pages that edit one media profile's part (video encoder,
// video source, audio encoder): the profile list 1024, its load and the
// profile chosen. Each page copies what it loads into values of its own,
// edits them and hands them to the matching Set.

#include "plugin/dravent/onvif_page.h"

#include "onvif/onvif_types.h"

#include <optional>

namespace dravent {

class CProfileChoicePage : public COnvifPage {
    Q_OBJECT
public:
    static constexpr int kIdProfile = 1024;

    // Forgets the page's values, lists the profiles that have the page's part
    // (keeping the chosen one by token, else the first) and shows the chosen
    // one. 0 when the profiles cannot be read or none has the part.
    int LoadSetup() override;
    // Reads the profiles again and shows the one chosen in the list. A read that fails takes the
    // list back to the profile shown, whose values stay, and says so.
    void OnProfileChanged();
    // The tab host hides the page with itself.
    int HideSetup() override { return 1; }

protected:
    CProfileChoicePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner);

    bool OnInitDialog() override;

    virtual bool HasPart(const tt__Profile& profile) const = 0;
    // Drops the profile, configuration and options the page holds.
    virtual void Forget() = 0;
    // Fills the page for the chosen profile, which has the part; false when a read failed, which
    // leaves the page's values and controls as they were.
    virtual bool ShowProfile(const tt__Profile& profile) = 0;
    // The list is empty, the profiles cannot be read or the chosen one is gone.
    virtual void ShowNoProfile() {}

    // "Update Success" or "Update Fail", then a new load; then, after
    // success only, the host's report. The report's result, 0 after a failure.
    int FinishSave(bool success);
    // The read just before a save failed (result): nothing was written, the page keeps the user's
    // changes (no reload) and says so in the "Update Fail" box. Returns 0.
    int RefuseUnread(int result);
    // The chosen profile as the device has it now; none when it cannot be
    // read (result, when given, tells why), is gone or lacks the page's part.
    std::optional<tt__Profile> ReadChosenProfile(int* result = nullptr);
    // Reads and shows the chosen profile; whether it was shown.
    bool ShowChosenProfile();
    // Another client changed a unit the user changed too (lines name what it holds): nothing written,
    // the chosen profile is shown again as the device holds it, with the user's edits kept.
    int TakeProfileConflict(const QStringList& lines) {
        TakeConflict(lines, [this] { return ShowChosenProfile(); });
        return 0;
    }
};

}  // namespace dravent
