#pragma once
// A stand-in Wistra page for the window tests: it loads "value" from
// "/admin/probe.html" (channel pages add their "ch") into edit 100 and saves
// "app=set&user=..&pwd=..&value=<text>", or a query the test sets. The window
// below shows it for "Video"; when a probe goes it notes what was still running.

#include "plugin/wistra/wistra_page.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace setuptest {

class WistraProbePage : public wistra::CWistraPage {
public:
    static constexpr int kIdValue = 100;

    WistraProbePage(int pageId, setup::CMainDialog* owner, std::vector<std::string>* gone)
        : wistra::CWistraPage(
              pageId,
              ui::DialogTemplate{9001,
                                 QString(),
                                 0,
                                 0,
                                 {{-1, ui::Ctl::Static, QStringLiteral("Value")}, {kIdValue, ui::Ctl::Edit}}},
              owner, "probe"),
          gone_(gone) {}
    ~WistraProbePage() override {
        if (!gone_) return;
        gone_->push_back(std::string("page gone: session ") + (Owner()->LiveSession() ? "live" : "ended") +
                         ", workers " + (Owner()->WorkerPool().IsStarted() ? "running" : "stopped"));
    }

    int LoadSetup() override {
        ++loads;
        setup::SetupReply reply;
        if (!LoadPage(reply)) return 0;
        SetDlgItemText(kIdValue, reply.Text("value"));
        return 1;
    }
    bool MakeSetupQuery(QString& out) override {
        out = query ? *query : AccountSetQuery({{QStringLiteral("value"), GetDlgItemText(kIdValue)}});
        return true;
    }
    void OnSaveFailed(int res) override { failed.push_back(res); }

    int loads = 0;
    std::vector<int> failed;
    std::optional<QString> query;

private:
    std::vector<std::string>* gone_;
};

// The Wistra window with a probe page under "Video" (page id 2, the channel the test sets).
class ProbeWistraDialog : public wistra::CMainDialog {
public:
    setup::CSetupInterface* CreatePageFor(int effectiveId) override {
        if (effectiveId != wistra::treeid::kVideo) return wistra::CMainDialog::CreatePageFor(effectiveId);
        auto* page = new WistraProbePage(2, this, gone);
        page->SetChannel(channel);
        page->Create();
        probe = page;
        return page;
    }

    int channel = wistra::CWistraPage::kNoChannel;
    std::vector<std::string>* gone = nullptr;
    WistraProbePage* probe = nullptr;
};

class WistraProbeTest : public WistraPageTest {
protected:
    std::unique_ptr<setup::CMainDialog> MakeDialog() const override {
        auto dialog = std::make_unique<ProbeWistraDialog>();
        dialog->channel = channel;
        dialog->gone = gone;
        return dialog;
    }
    ProbeWistraDialog& ProbeDialog() { return static_cast<ProbeWistraDialog&>(Dialog()); }
    WistraProbePage& Probe() { return *ProbeDialog().probe; }

    int channel = wistra::CWistraPage::kNoChannel;
    std::vector<std::string>* gone = nullptr;
};

}  // namespace setuptest
