#pragma once
// The program's main window.

#include "app/shell/mini_dumper.h"
#include "app/shell/window_rect.h"
#include "platform/ui/window.h"

#include <memory>

namespace corvexa {

class CCorvexaV2App;

class CMainFrame : public ui::FrameWnd {
    Q_OBJECT
public:
    static constexpr int kIdLanguageEnglish = 32823;
    static constexpr int kIdLanguageKorean = 32824;
    static constexpr int kIdLanguageRussian = 32841;
    static constexpr int kIdLanguageJapanese = 32843;

    explicit CMainFrame(CCorvexaV2App& app);
    ~CMainFrame() override;

    // The creation steps: menu, icon, saved language.
    void LoadFrame();
    // Loads the language file on top of the table, checks its menu item,
    // rebuilds the menu texts and sets the title.
    void SelectLanguage(int language);
    int LanguageIndex() const { return language_; }
    void LoadLanguageChoice();
    bool SaveLanguageChoice() const;

    // The whole window's rectangle, as "config" stores it.
    WindowRect GetWindowRect() const;
    // Places the whole window as given, whatever the values.
    void MoveWindow(const WindowRect& rect);

    const MiniDumper& Dumper() const { return *dumper_; }

protected:
    bool OnCommand(int id, int code) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RebuildMenu();
    // File > Exit: false (with a message) when "config" cannot be written.
    bool OnClose();

    CCorvexaV2App& app_;
    std::unique_ptr<MiniDumper> dumper_;
    int language_ = kEnglish;
    bool exiting_ = false;
};

}  // namespace corvexa
