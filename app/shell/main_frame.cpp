#include "app/shell/main_frame.h"

#include "app/shell/corvexa_app.h"
#include "app/shell/state_paths.h"
#include "platform/ui/prompts.h"
#include "platform/ui/resources.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace corvexa {

namespace {

constexpr int kLanguageCommands[] = {CMainFrame::kIdLanguageEnglish, CMainFrame::kIdLanguageKorean,
                                     CMainFrame::kIdLanguageRussian, CMainFrame::kIdLanguageJapanese};

std::string ConfigFile(const char* name) {
    return ConfigDir() + "/" + name;
}

}  // namespace

CMainFrame::CMainFrame(CCorvexaV2App& app) : app_(app) {
    // Crash reports go to a folder of this user only: they may hold device passwords.
    dumper_ = std::make_unique<MiniDumper>(ProgramPath());
    const std::string dumps = StateDir() + "/dump";
    if (EnsurePrivateDir(StateDir()) && CreateFolderPath(dumps) != 0) dumper_->SetDumpFolder(dumps);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::LoadFrame() {
    setWindowIcon(ui::LoadIcon(QStringLiteral("corvexa"), 128));
    LoadLanguageChoice();
}

void CMainFrame::RebuildMenu() {
    auto text = [this](const char16_t* key) { return app_.Text(u"MenuBar", key); };
    // The old menus go later: this may run from one of their own items.
    for (QMenu* old : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    menuBar()->clear();
    QMenu* file = menuBar()->addMenu(text(u"File"));
    AddCommand(file, CCorvexaV2App::kIdAppExit, text(u"Exit"));

    QMenu* help = menuBar()->addMenu(text(u"Help"));
    QMenu* languages = help->addMenu(text(u"Language"));
    const char16_t* keys[] = {u"English", u"Korean", u"Russian", u"Japanese"};
    auto* group = new QActionGroup(languages);
    for (int i = 0; i < 4; ++i) {
        QAction* action = AddCommand(languages, kLanguageCommands[i], text(keys[i]));
        action->setCheckable(true);
        action->setChecked(i == language_);
        group->addAction(action);
    }
    AddCommand(help, CCorvexaV2App::kIdAppAbout, text(u"AboutCorvexa"));
}

void CMainFrame::SelectLanguage(int language) {
    app_.Lang().Load(FindDataFile(LanguageFileName(language)));
    language_ = language;
    RebuildMenu();
    setWindowTitle(app_.Text(u"Client", u"CorvexaName"));
    update();
}

void CMainFrame::LoadLanguageChoice() {
    SelectLanguage(ReadLanguageChoice(ConfigFile("language.txt")));
}

bool CMainFrame::SaveLanguageChoice() const {
    return EnsurePrivateDir(ConfigDir()) && WriteLanguageChoice(ConfigFile("language.txt"), language_);
}

WindowRect CMainFrame::GetWindowRect() const {
    const QRect r = frameGeometry();
    return {r.y() + r.height(), r.y(), r.x(), r.x() + r.width()};
}

void CMainFrame::MoveWindow(const WindowRect& rect) {
    // The rectangle covers the frame; Qt sizes the client area inside it.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    resize(rect.right - rect.left - frameExtra.width(), rect.bottom - rect.top - frameExtra.height());
    move(rect.left, rect.top);
}

bool CMainFrame::OnCommand(int id, int code) {
    if (ui::FrameWnd::OnCommand(id, code)) return true;
    if (code != ui::kClicked) return false;
    switch (id) {
        case CCorvexaV2App::kIdAppExit:
            exiting_ = true;
            close();
            exiting_ = false;
            return true;
        case CCorvexaV2App::kIdAppAbout:
            app_.OnAppAbout();
            return true;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) {
        if (id != kLanguageCommands[i]) continue;
        SelectLanguage(i);
        return true;
    }
    return false;
}

bool CMainFrame::OnClose() {
    const std::string config = ConfigFile("config");
    if (!EnsurePrivateDir(ConfigDir()) || !WriteWindowRect(config, GetWindowRect())) {
        ui::MessageBox(this,
                       QStringLiteral("An unexpected error occurred while accessing %1.")
                           .arg(QString::fromStdString(config)),
                       QStringLiteral("Corvexa"), ui::kMbOk | ui::kMbIconError);
        return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // File > Exit writes "config"; the title-bar close leaves it as it was.
    // Both save the language choice and shut down in order.
    if (exiting_ && !OnClose()) {
        event->ignore();
        return;
    }
    SaveLanguageChoice();
    event->accept();
}

}  // namespace corvexa
