#include "plugin/pages/setup_dome_motor.h"

namespace setup {

namespace {

// Speeds in degrees per second, in finer steps at the slow end.
const std::vector<KeyedList>& MotorLists() {
    const QStringList slow = NumberTexts({{19, 28, 3}, {32, 40, 4}, {45, 90, 5}});
    static const std::vector<KeyedList> lists = {
        {"motor_pt",
         CSetupDomeMotor::kIdProportional,
         QStringLiteral("* Proportional P/T"),
         {QStringLiteral("Off"), QStringLiteral("On")}},
        {"motor_mode",
         CSetupDomeMotor::kIdMode,
         QStringLiteral("* P/T Mode"),
         {QStringLiteral("Slow"), QStringLiteral("Normal"), QStringLiteral("Turbo")}},
        {"motor_slow_pan", CSetupDomeMotor::kIdSlowPan, QStringLiteral("* Slow Pan Max."), slow},
        {"motor_slow_tilt", CSetupDomeMotor::kIdSlowTilt, QStringLiteral("* Slow Tilt Max."), slow},
        {"motor_normal_pan", CSetupDomeMotor::kIdNormalPan, QStringLiteral("* Normal Pan Max."),
         NumberTexts({{40, 95, 5}, {100, 360, 10}})},
        {"motor_normal_tilt", CSetupDomeMotor::kIdNormalTilt, QStringLiteral("* Normal Tilt Max"),
         NumberTexts({{40, 95, 5}, {100, 190, 10}})},
        {"motor_turbo_pan", CSetupDomeMotor::kIdTurboPan, QStringLiteral("* Turbo Pan Max."),
         NumberTexts({{200, 380, 10}})},
        {"motor_turbo_tilt", CSetupDomeMotor::kIdTurboTilt, QStringLiteral("* Turbo Tilt Max."),
         NumberTexts({{90, 95, 5}, {100, 300, 10}})},
    };
    return lists;
}

constexpr const char* kMotorQueryKeys[] = {"motor_pt",        "motor_mode",       "motor_slow_pan",
                                           "motor_slow_tilt", "motor_normal_pan", "motor_normal_tilt",
                                           "motor_turbo_pan", "motor_turbo_tilt"};

ui::DialogTemplate MotorTemplate() {
    ui::DialogTemplate tpl{CSetupDomeMotor::kTemplateId};
    tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("Motor Setting")});
    AppendListRows(tpl.controls, MotorLists());
    return tpl;
}

}  // namespace

CSetupDomeMotor::CSetupDomeMotor(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, MotorTemplate(), owner, QStringLiteral("/ptz/motor.php"), MotorLists(),
                     kMotorQueryKeys) {}

}  // namespace setup
