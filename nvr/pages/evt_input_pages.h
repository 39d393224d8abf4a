#pragma once
// The event input pages: a row per input with its switch, dwell time,
// actions and record channels (and, on the NVR alarm page, the contact
// type). The camera alarm (1044), motion (1045) and video loss (1046) pages
// have a row per channel in table 1 and check the dwell of rows not switched
// off; the NVR alarm page (1111) has 8 rows in table 2, loads and writes the
// recorder's inputs among them and checks every such row's dwell. A click on
// an action or record cell opens its picker; nothing is sent before Apply.

#include <string>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

// What tells the input pages apart.
struct EventInputSpec {
    int templateId;
    int readCode;
    // The key of row i: head, i, tail and a suffix ("ch" 3 "_alarm_" "dwell").
    const char* keyHead;
    const char* keyTail;
    int groupStringId;
    bool nvrAlarm;  // the NVR alarm page's shape
};

class CEvtInputPage : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    // inputs: the rows loaded and written on the NVR alarm page (above 8: 8).
    explicit CEvtInputPage(const EventInputSpec& spec, int inputs = 2);

    int LoadSetup() override;
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string Key(int row, const char* suffix) const;
    int TableRows() const;
    int ActionColumn() const { return spec_.nvrAlarm ? 4 : 3; }
    void MakeRow(int row);
    void OnCellClick(int row, int column);
    // The contact type cell into the row's key, unless it still shows the loaded type.
    void ApplyContactType(int row);

    EventInputSpec spec_;
    int inputs_;
    int channels_ = 16;
    CTable* table_ = nullptr;
};

// Camera alarm inputs: "ch%d_alarm_*", read code 1030100.
class CEvtAlarmIn : public CEvtInputPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1044;
    CEvtAlarmIn();
};

class CEvtMotion : public CEvtInputPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1045;
    CEvtMotion();
};

class CEvtVLoss : public CEvtInputPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1046;
    CEvtVLoss();
};

// The recorder's own alarm inputs: "nvr_alarm%d_*" with the contact type,
// the camera alarm's setup codes.
class CEvtAlarmInNVR : public CEvtInputPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1111;
    // Most inputs a recorder has.
    static constexpr int kTableRows = 8;
    explicit CEvtAlarmInNVR(int alarmInputs = 2);
};

}  // namespace nvr
