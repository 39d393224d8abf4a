#pragma once
// Event log page (template 1048): made and kept hidden with the other pages,
// with no row of its own. The recorder offers no event search here, so the
// page holds no data: it loads and applies nothing, its save sends nothing
// and reports 200, and it is never modified. Its criteria still open their
// pickers (record channels, event kinds) and show what was chosen.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

class CEvtLog : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1048;
    static constexpr int kFromToggleId = 100;
    static constexpr int kToToggleId = 101;
    static constexpr int kFromTimeId = 1081;
    static constexpr int kToTimeId = 1082;
    static constexpr int kResultListId = 1083;
    static constexpr int kPageNumberId = 1012;
    static constexpr int kCriteriaTableId = 150;

    CEvtLog();

    int LoadSetup() override { return 1; }
    int ApplyControls() override { return 1; }
    int SaveSetup() override { return 200; }
    int IsModified() override { return 0; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeTimeFilter(int toggleId, int timeId, int top);
    void MakeCriteria();
    void MakeResults();
    void OnCriteriaClick(int row);

    CTable* criteria_ = nullptr;
};

}  // namespace nvr
