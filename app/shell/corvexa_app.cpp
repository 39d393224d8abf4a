#include "app/shell/corvexa_app.h"

#include "app/paths/state_paths.h"
#include "app/shell/about_dlg.h"
#include "app/shell/commands/device_commands.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/main_frame.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "app/shell/single_instance.h"
#include "app/shell/version.h"
#include "platform/tls/client_engine.h"

#include <QApplication>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace corvexa {

CCorvexaV2App* CCorvexaV2App::instance_ = nullptr;

CCorvexaV2App::CCorvexaV2App() {
    instance_ = this;
    SetApplicationLanguage(&lang_);
}

CCorvexaV2App::~CCorvexaV2App() {
    frame_.reset();
    single_.reset();
    if (instance_ == this) {
        instance_ = nullptr;
        SetApplicationLanguage(nullptr);
    }
}

QString CCorvexaV2App::Text(std::u16string_view section, std::u16string_view key) const {
    return QString::fromStdU16String(lang_.GetValue(section, key));
}

bool CCorvexaV2App::InitInstance() {
    const std::string runtime = RuntimeDir();
    EnsurePrivateDir(runtime);
    single_ = std::make_unique<SingleInstance>(QString::fromStdString(runtime));
    switch (single_->Start([this] { return BringToFront(); })) {
        case SingleInstance::Outcome::First:
            break;
        case SingleInstance::Outcome::HandedOver:
            std::fputs("Corvexa is already running; its window was brought to the front.\n", stderr);
            return false;
        case SingleInstance::Outcome::NotRaised:
        case SingleInstance::Outcome::NoAnswer:
            std::fputs("Corvexa is already running.\n", stderr);
            return false;
    }

    frame_ = std::make_unique<CMainFrame>(*this, LoadFrameOptions());
    if (!frame_->LoadFrame()) return false;
    // Placed before it shows, so that the window manager puts the frame, not the client area, there.
    if (const auto rect = ReadWindowRect(ConfigDir() + "/config")) frame_->MoveWindow(*rect);
    frame_->show();
    CreateSetupLoaders();
    return true;
}

int CCorvexaV2App::ExitInstance() {
    // Assign IP and export workers use the device table, which goes with the frame.
    StopCommandWorkers();
    // A new start may open its window from here on: a plug-in's end below can take as long as a stop
    // it still owes a dome (at most two minutes), with no window left.
    if (single_) single_->Release();
    // The plug-ins' windows and objects go while the QApplication still exists.
    DestroySetupLoaders();
    return 0;
}

void CCorvexaV2App::OnAppAbout() {
    CAboutDlg about(*this, frame_.get());
    about.DoModal();
}

bool CCorvexaV2App::BringToFront() {
    if (!frame_ || frame_->windowTitle() != QLatin1String("Corvexa")) return false;
    frame_->showNormal();
    frame_->raise();
    frame_->activateWindow();
    return true;
}

namespace {

// CORVEXA_TEST_CRASH=1 makes the program fault once it runs, so that tests can
// check the crash report. The address is read at run time: a fault the
// compiler can see would become a trap instead. The sanitizer build must not
// stop the store itself, so that the crash handler sees the real fault.
__attribute__((no_sanitize("null"))) void CrashForTest() {
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

int RunCorvexa(int argc, char** argv) {
    // The web-page window (Qt WebEngine) needs this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvexa"));
    // The certificate pins live in the program's data folder, named as the program.
    platform::tls::SetProgramFolderName(QApplication::applicationName().toStdString());
    QApplication::setApplicationDisplayName(QStringLiteral("Corvexa"));
    QApplication::setApplicationVersion(QLatin1String(kFileVersionText));

    CCorvexaV2App app;
    if (!app.InitInstance()) return app.ExitInstance();
    if (const char* crash = std::getenv("CORVEXA_TEST_CRASH"); crash && *crash == '1')
        QTimer::singleShot(0, &qapp, CrashForTest);
    QApplication::exec();
    return app.ExitInstance();
}

}  // namespace corvexa
