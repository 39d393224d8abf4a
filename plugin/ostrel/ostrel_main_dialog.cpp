/*
 * Runs the Ostrel setup window: it lays out the tree, page area and buttons, turns the device's
 * configuration text into the stored identity, and gives the base dialog its save rules and
 * messages. It also owns the single PTZ pop-up that the pages share, made on first use and deleted
 * with the window. closing_ guards that pop-up from the start of teardown until OnInitDialog runs
 * again.
 */
#include "plugin/ostrel/ostrel_main_dialog.h"

#include "platform/ui/popup_place.h"
#include "platform/ui/prompts.h"
#include "platform/ui/resources.h"
#include "plugin/ostrel/ptz_control_dlg.h"
#include "plugin/ostrel/restricted_edits.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <QTreeWidget>

namespace ostrel {

namespace {

// The model type's code: the last character of a short value, else its last three.
QString ModelTypeSuffix(const QString& modelType) {
    // "M1C_D" has five characters and gives "C_D"; "M1-A" has four and gives "A".
    return modelType.size() <= 4 ? modelType.right(1) : modelType.right(3);
}

int SecondGeneration(const setup::DeviceConfig& config) {
    for (const char* model : {"QC-5101", "QC-5102"})
        if (config.model.startsWith(QLatin1String(model), Qt::CaseInsensitive)) return 1;
    return 0;
}

}  // namespace

COstrelMainDialog::COstrelMainDialog(std::span<const PageClass> pages)
    : setup::CMainDialog(WindowTemplate(), {}), pages_(pages) {}

COstrelMainDialog::~COstrelMainDialog() {
    // Runs while this class's members still exist. After an earlier teardown ptzControl_ is
    // already null, and deleting null does nothing.
    COstrelMainDialog::DestroySetupWindow();
}

bool COstrelMainDialog::OnInitDialog() {
    // Without this, a window opened again after DestroySetupWindow would ignore every request for
    // the pop-up.
    closing_ = false;
    return setup::CMainDialog::OnInitDialog();
}

void COstrelMainDialog::DestroySetupWindow() {
    // Set before the base tears the window down, so a page that asks for the pop-up meanwhile
    // cannot create a new one.
    closing_ = true;
    setup::CMainDialog::DestroySetupWindow();
    delete ptzControl_;
    ptzControl_ = nullptr;
}

void COstrelMainDialog::ShowPTZControl(int show, int actionCommand) {
    if (closing_) return;
    // The first call makes and connects the pop-up even if it only asks to hide it; later calls
    // reuse it and its connection.
    if (!ptzControl_) {
        ptzControl_ = new CPTZControlDlg(this);
        ptzControl_->Create();
        // Over HTTPS when the window talks HTTPS, so the account never travels in the clear.
        ptzControl_->Connect(setup::RemoteConnectInfo(Connection(), 0));
    }
    ptzControl_->SetActionCommand(actionCommand);
    if (!show) {
        ptzControl_->hide();
        return;
    }
    // Beside the window where the screen has room: over it, the pop-up would hide its tabs and buttons.
    ui::PlacePopupBeside(*ptzControl_, *this, Tree());
    ptzControl_->raise();
    ptzControl_->show();
    ptzControl_->activateWindow();
}

ui::DialogTemplate COstrelMainDialog::WindowTemplate() {
    using ui::Ctl;
    // The page area ends at 121 + 426 = 547, the full width. The buttons are 50 wide and 4 apart,
    // the last ending at 541.
    return ui::DialogTemplate{
        kTemplateId,
        QString(),
        547,
        489,
        {
            {kIdTree, Ctl::Tree, {}, {0, 0, 118, 463}},
            {kIdPageArea, Ctl::Static, {}, {121, 0, 426, 465}, ui::kHidden},
            {kIdApplyAll, Ctl::Button, QStringLiteral("Apply All"), {383, 471, 50, 14}, ui::kHidden},
            {kIdSave, Ctl::Button, QStringLiteral("Save"), {437, 471, 50, 14}},
            {kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {491, 471, 50, 14}},
        },
        0,
    };
}

bool COstrelMainDialog::LoadDeviceConfig() {
    const std::optional<setup::ConfigText> text = ReadConfigText();
    if (!text) return false;

    setup::DeviceConfig config;
    // Comes first because the port setup needs config.ipv4 and SecondGeneration needs
    // config.model.
    setup::ReadIdentity(*text, config);
    const QString modelType = text->Value("model_type");
    SetServicePorts(*text, config.ipv4);

    config.secondGeneration = SecondGeneration(config);
    if (!modelType.isEmpty()) {
        config.modelTypeSuffix = ModelTypeSuffix(modelType);
        config.modelType = modelType.left(2);
        // The model type overrides the guess made from the model name, but only for these two
        // codes: "M1C_D" is stored as "M1" and "C_D" and keeps the earlier result.
        if (config.modelType == u"M1" && config.modelTypeSuffix == u"A") config.secondGeneration = 0;
        if (config.modelType == u"M1" && config.modelTypeSuffix == u"B") config.secondGeneration = 1;
    }
    StoreConfig(std::move(config));
    return true;
}

std::optional<int> COstrelMainDialog::SaveShortcut(const setup::CSetupInterface& page,
                                                   const QString& query) const {
    // Auto scan has nothing to send unless its own controls changed.
    if (page.PageId() == pageid::kDomeAutoScan && query.isEmpty()) return 1;
    // These are never sent from here: judging the previous reply instead would
    // report a save that never happened.
    if (page.CgiPath() == u"/record/record" || page.CgiPath() == u"/record/schedule") return 0;
    // No shortcut applies, so the page takes the ordinary way to save.
    return std::nullopt;
}

setup::SaveFollowUpIds COstrelMainDialog::FollowUpIds() const {
    return {{pageid::kDateTime, -1}, pageid::kNetwork, pageid::kHttps, -1};
}

QString COstrelMainDialog::SaveFailedText() const {
    return QStringLiteral("Server busy or Saving failed.");
}

void COstrelMainDialog::ShowLoadFailure(setup::CSetupInterface& page) {
    setup::ShowMessageBox(&page, QStringLiteral("Warning"), QStringLiteral("Can not load setup information."),
                          QString(), ui::kMbOk | ui::kMbIconWarning);
}

QIcon COstrelMainDialog::TreeIcon() const {
    return ui::LoadIcon(QStringLiteral("ostrel"), 2002);
}

QLineEdit* COstrelMainDialog::MakeDomeTitleEdit(QWidget* parent, int typingLimit) const {
    auto* edit = new CAllowEdit(parent);
    edit->SetUpperCase(true);
    edit->SetTypingLimit(typingLimit);
    // The font exists once CreatePageFor has begun the dome group; an edit made without it keeps
    // its default font.
    if (const QFont* font = DomeTitleFont()) edit->setFont(*font);
    return edit;
}

}  // namespace ostrel
