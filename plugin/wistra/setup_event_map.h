#pragma once
// "Event" under "Alarm" ("/admin/event.html", no channel): which actions each
// event starts (the alarm output "Alarm", "Email", "FTP", a "Preset"), and the
// forced ("mandatory") state of the alarm output. While the output is forced
// the events' "Alarm" boxes are greyed (and still sent). CSetupEventMap has
// one motion row; CSetup4CHEventMap one per channel and the quad picture.

#include "plugin/wistra/wistra_page.h"

#include <span>

namespace wistra {

// One check box of the matrix and its device key.
struct EventBox {
    int id;
    const char* key;
};

// What both event pages share: the matrix's boxes, the mandatory output and its rule.
class CEventMapPage : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kIdAlarmIn1Out = 1066;  // then Email, FTP, Preset
    static constexpr int kIdAlarmIn1Preset = 1069;
    static constexpr int kIdAlarmIn2Out = 1070;  // then Email, FTP, Preset
    static constexpr int kIdAlarmIn2Preset = 1073;
    static constexpr int kIdMandatory = 1074;
    static constexpr int kIdMandatoryMode = 1075;

    // boxes: every box of the matrix; alarmBoxes: the ids of its "Alarm" column.
    CEventMapPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                  std::span<const EventBox> boxes, std::span<const int> alarmBoxes);
    int LoadSetup() override;

protected:
    bool OnInitDialog() override;
    // "<key>=<0|1>" of each box, in order.
    setup::QueryPairs BoxPairs(std::span<const EventBox> boxes) const;
    // mandatory_out_enable and mandatory_out_mode.
    setup::QueryPairs MandatoryPairs() const;
    // Whether the page follows the mandatory output at all.
    virtual bool HasMandatoryRule() const { return true; }

private:
    void ApplyMandatoryRule();

    std::span<const EventBox> boxes_;
    std::span<const int> alarmBoxes_;
    QString loadedMode_ = QStringLiteral("0");  // the mode the device sent
};

class CSetupEventMap : public CEventMapPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1012;
    static constexpr int kIdMotionOut = 1063;  // then Email, FTP

    CSetupEventMap(int pageId, setup::CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    bool HasMandatoryRule() const override;
};

class CSetup4CHEventMap : public CEventMapPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1024;
    // "Alarm" of channel 1-4, or of the quad picture for 0; Email and FTP follow it.
    static int MotionOut(int channel) { return channel == 0 ? 1165 : 1153 + 3 * (channel - 1); }

    CSetup4CHEventMap(int pageId, setup::CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;
};

}  // namespace wistra
