#pragma once
// Log page (template 1060): the recorder's system log fetched for a period
// and a choice of kinds, read 24 records a page, narrowed down by a text and
// exported with a heading about the recorder. It writes nothing: apply
// always passes and the page never counts as modified.

#include <QDateTime>
#include <QRect>

#include <vector>

#include "nvr/core/sub_setup.h"
#include "nvr/pages/log_records.h"

namespace nvr {

class CTButton;
class CTextLV;

class CSysLog : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1060;
    static constexpr int kHeaderCode = 1000400;
    static constexpr int kRowsPerPage = 24;
    static constexpr int kStartPickerId = 1081;
    static constexpr int kEndPickerId = 1082;
    static constexpr int kListId = 1083;
    static constexpr int kPageNumberId = 1012;
    static constexpr int kFilterTextId = 1014;
    static constexpr int kFromFirstId = 100;
    static constexpr int kToLastId = 101;
    static constexpr int kFilterToggleId = 102;
    static constexpr int kAllKindsId = 110;  // then access, event, setup, control
    static constexpr int kSearchId = 200;
    static constexpr int kPreviousId = 202;
    static constexpr int kNextId = 203;
    static constexpr int kApplyFilterId = 204;
    static constexpr int kExportId = 205;

    CSysLog();

    // Forgets the records and goes back to page 0; asks the recorder nothing.
    int LoadSetup() override;
    int ApplyControls() override { return 1; }
    int IsModified() override { return 0; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeToggles();
    void MakeButtons();
    void MakeList();
    void PlaceRows();
    bool IsOn(int toggleId) const;
    void SetOn(int toggleId, bool on);
    void OnKindToggle(int toggleId);
    void EnablePickers();
    void ShowFilter();
    std::string KindQuery() const;
    std::string PeriodQuery() const;
    std::string TimeRangeText() const;
    void Search();
    void ShowPage(int page);
    void ShowTypedPage();
    void ApplyFilter();
    void Export();
    QDateTime PickerTime(int id) const;

    std::vector<LogRecord> records_;
    std::string logText_;
    int currentPage_ = 0;
    int pageCount_ = 0;
    CTextLV* list_ = nullptr;
    // Where the painted texts of the search rows go, after PlaceRows.
    struct Labels {
        QRect periodHeading{25, 43, 75, 20};
        QRect kindHeading{25, 73, 75, 20};
        QRect fromLabel{120, 43, 50, 20};
        QRect tilde{330, 42, 20, 20};
        QRect toLabel{370, 43, 50, 20};
        QRect kinds[5];
        QRect filter{50, 144, 170, 20};
    } labels_;
};

}  // namespace nvr
