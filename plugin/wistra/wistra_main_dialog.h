#pragma once
// The setup window of the encoders and 4-channel video servers: its own
// reading of "/config.txt" and "/admin/loadmac.cgi", its tree and page
// factory, the "res=s" success rule of its pages, and a close-down that ends
// the live session and the workers before any page goes, however the window
// ends. The object outlives its window: every open starts a new live session.

#include "plugin/framework/main_dialog.h"

namespace wistra {

// Tree ids (the page factory's keys).
namespace treeid {
constexpr int kVideo = 1;
constexpr int kAudio = 6;
constexpr int kAlarm = 7;
constexpr int kSystem = 13;
constexpr int kDateTime = 14;
constexpr int kNetwork = 15;
constexpr int kNetworkGroup = 16;
constexpr int kMaintenance = 19;
constexpr int kPtz = 20;
constexpr int kLiveView = 23;
}  // namespace treeid

class CMainDialog : public setup::CMainDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1000;
    static constexpr int kTabGroupTemplateId = 1004;

    CMainDialog();
    ~CMainDialog() override;

    // A literal anywhere in "options", case-sensitively ("AUD" finds "AUD_ALERT").
    bool OptionsContain(const QString& word) const;
    // The whole "model" text equals model, case-sensitively.
    bool ModelIs(const QString& model) const;

    void DestroySetupWindow() override;
    int OpenResult() const override { return 1; }
    setup::PluginBuild Build() const override { return setup::PluginBuild::Wistra; }

    bool LoadDeviceConfig() override;
    void BuildPageTree() override;
    int EffectivePageId(int pageId) const override;
    setup::CSetupInterface* CreatePageFor(int effectiveId) override;
    bool HidesSaveButtons(int) const override { return false; }
    std::optional<int> SaveShortcut(const setup::CSetupInterface& page, const QString& query) const override;
    void RunSaveFollowUp(setup::CSetupInterface& page, QString& query,
                         const setup::SetupReply& reply) override;
    bool BodyAccepted(const setup::SetupReply& reply) const override;
    int SaveFailureCode(const setup::SetupReply&) const override { return 0; }
    QIcon TreeIcon() const override;
    std::pair<QString, int> PopupPicture() const override;

protected:
    // Enter, Escape and the close message end the session like the title bar's close.
    void OnOK() override;
    void OnCancel() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
};

}  // namespace wistra
