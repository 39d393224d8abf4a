#pragma once
// The Ostrel setup window: the framework's window with Ostrel's reading of
// "/config.txt", its page tree and factory, and its save cycle's steps.

#include "plugin/framework/main_dialog.h"
#include "plugin/ostrel/ostrel_pages.h"

namespace ostrel {

// The page ids the Ostrel window acts on.
namespace pageid {
constexpr int kVideoImage = 2;
constexpr int kStream = 6;
constexpr int kFirstGenImage = 8;
constexpr int kSecondGenImage = 10;
constexpr int kImage18x = 16;
constexpr int kImage18xBox = 21;
constexpr int kImage20x = 24;
constexpr int kImage20xBox = 28;
constexpr int kImage3x = 31;
constexpr int kAudio = 34;
constexpr int kEvent = 35;
constexpr int kEventIn = 36;
constexpr int kEventOut = 42;
constexpr int kEventMap = 50;
constexpr int kDevice = 51;
constexpr int kSystem = 54;
constexpr int kInformation = 55;
constexpr int kSecurity = 56;
constexpr int kHttps = 58;
constexpr int kDateTime = 60;
constexpr int kNetworkGroup = 61;
constexpr int kNetwork = 62;
constexpr int kMaintenance = 69;
constexpr int kLiveSource = 70;
constexpr int kDome = 74;
constexpr int kDomeAutoScan = 75;
}  // namespace pageid

class CPTZControlDlg;

class COstrelMainDialog : public setup::CMainDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2000;

    // The window that makes pages of these classes (the build's own by default).
    explicit COstrelMainDialog(std::span<const PageClass> pages = OstrelPages());
    ~COstrelMainDialog() override;

    static ui::DialogTemplate WindowTemplate();

    setup::PluginBuild Build() const override { return setup::PluginBuild::Ostrel; }
    bool LoadDeviceConfig() override;
    void BuildPageTree() override;
    int EffectivePageId(int pageId) const override;
    setup::CSetupInterface* CreatePageFor(int effectiveId) override;
    // The templates the build's factory table makes pages of.
    static std::vector<int> FactoryTemplates();
    bool HidesSaveButtons(int effectiveId) const override;
    std::optional<int> SaveShortcut(const setup::CSetupInterface& page, const QString& query) const override;
    setup::SaveFollowUpIds FollowUpIds() const override;
    QString SaveFailedText() const override;
    void ShowLoadFailure(setup::CSetupInterface& page) override;
    QIcon TreeIcon() const override;
    QLineEdit* MakeDomeTitleEdit(QWidget* parent, int typingLimit) const override;

    // The image group that fits the device (by model type, then generation).
    int ImageGroupId() const;

    // Shows the PTZ pop-up beside the window (show non-zero) or hides it, and
    // gives its action button command. The first call makes the pop-up hidden
    // and connects it, whatever show says. Hide calls pass (0, 0).
    void ShowPTZControl(int show, int actionCommand);
    CPTZControlDlg* PtzControl() const { return ptzControl_; }
    // The pages, the "Loading..." pop-up, then the PTZ pop-up and its connection.
    void DestroySetupWindow() override;

protected:
    bool OnInitDialog() override;

private:
    // The class of a template id, or null when the build has none.
    const PageClass* FindClass(int templateId) const;

    std::span<const PageClass> pages_;
    CPTZControlDlg* ptzControl_ = nullptr;
    bool closing_ = false;  // pages hidden while the window ends make no pop-up
};

}  // namespace ostrel
