/*
 * Describes eight motor lists to the keyed list base, which does the loading, showing and saving.
 * One maker fills the table for both builds from a set of control ids, and the same table feeds
 * the dialog layout and the base. The builds share the path and the query keys and differ in
 * template, ids and two speed ranges.
 */
#include "plugin/pages/setup_dome_motor.h"

namespace setup {

namespace {

using MotorPage = CSetupDomeMotor;

// The controls of a build, in the order the lists are shown.
struct MotorIds {
    // Both id sets below are filled by position. Two ids swapped there would still compile and
    // would tie a list to the wrong control.
    int proportional, mode, slowPan, slowTilt, normalPan, normalTilt, turboPan, turboTilt;
};
constexpr MotorIds kPardeenMotorIds = {
    MotorPage::kIdProportional, MotorPage::kIdMode,       MotorPage::kIdSlowPan,  MotorPage::kIdSlowTilt,
    MotorPage::kIdNormalPan,    MotorPage::kIdNormalTilt, MotorPage::kIdTurboPan, MotorPage::kIdTurboTilt};
constexpr MotorIds kOstrelMotorIds = {MotorPage::kOstrelIdProportional, MotorPage::kOstrelIdMode,
                                      MotorPage::kOstrelIdSlowPan,      MotorPage::kOstrelIdSlowTilt,
                                      MotorPage::kOstrelIdNormalPan,    MotorPage::kOstrelIdNormalTilt,
                                      MotorPage::kOstrelIdTurboPan,     MotorPage::kOstrelIdTurboTilt};

// Speeds in degrees per second, in finer steps at the slow end. The Ostrel
// build's normal tilt runs as its normal pan, and its turbo pan one step further.
std::vector<KeyedList> MakeMotorLists(const MotorIds& ids, bool ostrel) {
    // Each triple is first, last and step: 19, 22, 25, 28, then 32, 36, 40, then 45 to 90. Since
    // the index is what is sent, 32 goes out as 4, and a speed inserted in the middle would change
    // the meaning of every later one.
    const QStringList slow = NumberTexts({{19, 28, 3}, {32, 40, 4}, {45, 90, 5}});
    // Twelve entries from 40 to 95 come first, so 100 sits at index 12.
    const QStringList normalPan = NumberTexts({{40, 95, 5}, {100, 360, 10}});
    // Where the builds differ, the shorter range is the start of the longer one. Turbo pan 380 is
    // index 18 in both, and only the Ostrel list has 390 at index 19.
    return {
        {"motor_pt",
         ids.proportional,
         QStringLiteral("* Proportional P/T"),
         {QStringLiteral("Off"), QStringLiteral("On")}},
        {"motor_mode",
         ids.mode,
         QStringLiteral("* P/T Mode"),
         {QStringLiteral("Slow"), QStringLiteral("Normal"), QStringLiteral("Turbo")}},
        {"motor_slow_pan", ids.slowPan, QStringLiteral("* Slow Pan Max."), slow},
        {"motor_slow_tilt", ids.slowTilt, QStringLiteral("* Slow Tilt Max."), slow},
        {"motor_normal_pan", ids.normalPan, QStringLiteral("* Normal Pan Max."), normalPan},
        {"motor_normal_tilt", ids.normalTilt, QStringLiteral("* Normal Tilt Max"),
         ostrel ? normalPan : NumberTexts({{40, 95, 5}, {100, 190, 10}})},
        {"motor_turbo_pan", ids.turboPan, QStringLiteral("* Turbo Pan Max."),
         NumberTexts({{200, ostrel ? 390 : 380, 10}})},
        {"motor_turbo_tilt", ids.turboTilt, QStringLiteral("* Turbo Tilt Max."),
         NumberTexts({{90, 95, 5}, {100, 300, 10}})},
    };
}

// Both tables are made at the first call, whichever build asks, and live on, so references to them
// stay valid.
const std::vector<KeyedList>& MotorLists(bool ostrel) {
    static const std::vector<KeyedList> pardeen = MakeMotorLists(kPardeenMotorIds, false);
    static const std::vector<KeyedList> ostrelLists = MakeMotorLists(kOstrelMotorIds, true);
    return ostrel ? ostrelLists : pardeen;
}

// Shared by both builds, since MakeMotorLists gives the lists the same keys in each.
constexpr const char* kMotorQueryKeys[] = {"motor_pt",        "motor_mode",       "motor_slow_pan",
                                           "motor_slow_tilt", "motor_normal_pan", "motor_normal_tilt",
                                           "motor_turbo_pan", "motor_turbo_tilt"};

ui::DialogTemplate MotorTemplate(bool ostrel) {
    ui::DialogTemplate tpl{ostrel ? MotorPage::kOstrelTemplateId : MotorPage::kTemplateId};
    tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("Motor Setting")});
    AppendListRows(tpl.controls, MotorLists(ostrel));
    return tpl;
}

}  // namespace

CSetupDomeMotor::CSetupDomeMotor(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, MotorTemplate(OstrelWindow(owner)), owner, QStringLiteral("/ptz/motor.php"),
                     MotorLists(OstrelWindow(owner)), kMotorQueryKeys) {
    KeepListsApart();
}

}  // namespace setup
