#pragma once
// NVR Upgrade (template 1025) and Backup / Restore (template 1099): whole
// files moved between this computer and the recorder inside a button click.
// Neither page has values of its own: load and apply do nothing, nothing is
// saved and neither ever counts as modified.

#include "nvr/core/sub_setup.h"

namespace nvr {

// What the two pages share: the read-only path edit that only the open
// dialog fills, and the upload of the file it names.
class CSysTransferPage : public CSubSetup {
    Q_OBJECT
public:
    CSysTransferPage(int templateId, int pathEditId);

    int LoadSetup() override { return 1; }
    int ApplyControls() override { return 1; }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // The path edit at its template place.
    void MakePathEdit(const QRect& place);
    // The open dialog with filter; OK puts the chosen path into the edit.
    void ChooseFile(const wchar_t* filter);
    // Reads the named file whole and uploads it as field to path: true with
    // the answer body; false once a message (126 or 127) was shown.
    bool UploadChosenFile(const char* path, const char* field, std::string& answer);

private:
    int pathEditId_;
};

// Sends a firmware image to the recorder's "/update.php" and tells its answer.
class CSysUpgrade : public CSysTransferPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1025;
    static constexpr int kPathEditId = 1012;
    static constexpr int kBrowseId = 1;
    static constexpr int kUpgradeId = 2;
    // upgradeCaption: the language string of the upgrade button.
    explicit CSysUpgrade(int upgradeCaption = 280);

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Upgrade();

    int upgradeCaption_;
};

class CSysBkRst : public CSysTransferPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1099;
    static constexpr int kPathEditId = 1079;
    CSysBkRst();

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Backup();
    void Restore();
};

}  // namespace nvr
