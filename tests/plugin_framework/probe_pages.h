#pragma once
// Stand-in pages for the framework tests: one class for every template of the
// Pardeen page table. A probe loads "value" from "/probe/<page id>.php" into
// its edit 100 and saves "app=set&value=<text>" (or a query the test sets).

#include "plugin/framework/main_dialog.h"

#include <array>
#include <optional>

namespace setuptest {

class ProbePage : public setup::CSetupInterface {
public:
    static constexpr int kIdValue = 100;

    ProbePage(int pageId, setup::CMainDialog* owner, int templateId)
        : setup::CSetupInterface(
              pageId,
              ui::DialogTemplate{templateId,
                                 QString(),
                                 0,
                                 0,
                                 {{-1, ui::Ctl::Static, QStringLiteral("Value")}, {kIdValue, ui::Ctl::Edit}}},
              owner),
          path_(QStringLiteral("/probe/%1.php").arg(pageId)) {}

    int LoadSetup() override {
        SetCgiPath(path_);
        ++loads;
        setup::SetupReply reply;
        if (!LoadReply(reply)) return 0;
        SetDlgItemText(kIdValue, reply.Text("value"));
        return 1;
    }
    bool MakeSetupQuery(QString& out) override {
        ++queries;
        if (refuse) return false;
        out = query ? *query : QStringLiteral("app=set&value=") + GetDlgItemText(kIdValue);
        return true;
    }
    void OnSaveFailed(int res) override { failedRes = res; }
    // Where the page loads from and saves to (also before its first load).
    void UsePath(const QString& path) {
        path_ = path;
        SetCgiPath(path);
    }

    int loads = 0;
    int queries = 0;
    int failedRes = 0;
    bool refuse = false;
    std::optional<QString> query;

private:
    QString path_;
};

template <int Template>
setup::CSetupInterface* MakeProbe(int pageId, setup::CMainDialog* owner) {
    auto* page = new ProbePage(pageId, owner, Template);
    page->Create();
    return page;
}

template <int... Templates>
constexpr std::array<setup::PageClass, sizeof...(Templates)> ProbeTable() {
    return {setup::PageClass{Templates, &MakeProbe<Templates>}...};
}

// Every template of the Pardeen page table.
inline constexpr auto kProbePages =
    ProbeTable<2004, 2047, 2005, 2007, 2008, 2010, 2009, 2011, 2055, 2070, 3515, 3516, 3528, 2012, 2013, 2014,
               2015, 2016, 2017, 2054, 3523, 3517, 3526, 3527, 2018, 2019, 2020, 2052, 2021, 2022, 2023, 2024,
               2027, 2025, 2029, 2028, 2030, 2050, 2060, 2059, 3518, 3519, 3521, 2031, 2034, 3502, 3501, 3504,
               3505, 3506, 3507, 3508, 3510, 3512, 3511, 3513>();

}  // namespace setuptest
