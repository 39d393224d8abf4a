#pragma once
// The rule dialog of the event map: one event input of the device and the
// outputs it triggers. Prepare it with the device's reply (add: the inputs to
// choose from; modify: the rule), run it modally; after kIdOk, Query() is the
// rule's "app=set" query. Outputs the device does not have are hidden and
// still sent: 0 when adding, the device's value when modifying. A modified
// rule is read again at Save (dialog_write.h): the outputs the user left go as
// the device holds them then, and a conflict keeps the dialog open.

#include "platform/ui/dialog.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/setup_interface.h"

#include <array>
#include <functional>
#include <map>
#include <utility>

namespace setup {

class CMainDialog;

class CSetupEventMapPop : public ui::Dialog {
public:
    static constexpr int kTemplateId = 2041;
    static constexpr int kIdName = 2126;
    static constexpr int kIdEventIn = 2201;
    static constexpr int kIdEmail = 2246;
    static constexpr std::array<int, 8> kIdReceiverChecks = {2245, 2248, 2250, 2252, 2254, 2256, 2258, 2260};
    static constexpr std::array<int, 8> kIdReceiverEdits = {2247, 2249, 2251, 2253, 2255, 2257, 2259, 2261};
    static constexpr int kIdSubject = 2262;
    static constexpr int kIdInformation = 2263;
    static constexpr int kIdFtp = 2264;
    static constexpr int kIdHttp = 2265;
    static constexpr int kIdMessage = 2266;
    static constexpr int kIdAlarmOut = 2267;
    static constexpr int kIdAudio = 2268;
    static constexpr int kIdAudioFile1 = 2269;
    static constexpr int kIdAudioFile3 = 2271;
    static constexpr int kIdPreset = 2272;
    static constexpr int kIdPresetNumber = 2273;
    static constexpr int kIdPresetHome = 2274;
    static constexpr int kIdRecord = 2306;
    static constexpr int kIdEventPush = 2312;
    static constexpr int kIdLight = 2310;
    static constexpr int kIdEventNoti = 3091;
    static constexpr int kIdBoost = 3092;
    static constexpr int kIdAudioLine = 2309;
    static constexpr int kIdPresetLine = 2307;
    static constexpr int kIdSave = 2177;
    static constexpr int kIdCancel = 2215;
    // The Ostrel build's template: its alarm out always shown, Day && Night for
    // the camera-module domes, no event push, light, notification or boost.
    static constexpr int kOstrelTemplateId = 2040;
    static constexpr int kOstrelIdAlarmOut = 2107;
    static constexpr int kOstrelIdDayNight = 2307;
    static constexpr int kOstrelIdRecordLine = 2308;
    static constexpr int kOstrelIdPresetLine = 2311;
    static constexpr int kOstrelIdDayNightLine = 2313;
    static constexpr int kOstrelIdMessageLabel = 2314;

    enum class Mode { Add, Modify };

    CSetupEventMapPop(CMainDialog* owner, QWidget* parent);

    // text: the reply as the device wrote it, so that a modified rule sends the
    // values the user did not touch as it holds them; again reads the rule
    // just before the write.
    void Prepare(Mode mode, const SetupReply& reply, const QString& text, DialogReadAgain again = {});
    // A new rule's Save first reads the device's rule for the chosen input (read, by the input's id):
    // one another client mapped meanwhile is told (fields name its line) and nothing is saved.
    void CheckInputFree(std::function<DialogRead(const QString& inputId)> read,
                        std::vector<DialogField> fields) {
        inputRead_ = std::move(read);
        inputFields_ = std::move(fields);
    }
    const QString& Query() const { return query_; }

protected:
    bool OnInitDialog() override;
    // Enter saves as the Save button does; it never ends the dialog without a query.
    void OnOK() override { Save(); }

private:
    void HideAbsentOutputs();
    // Ostrel: Day && Night only for the inputs that can switch it.
    void OnEventInChanged();
    // Ostrel: a save needs receivers for mail and at least one output.
    bool OutputsChosen();
    void FillForAdd();
    void FillForModify();
    // Checks the name, builds the query and ends with kIdOk; an empty name is refused. A modified
    // rule goes through the read: a conflict or a failed read is told and the dialog stays.
    void Save();
    // The chosen input is mapped by no rule on the device now; else the user is told why not.
    bool InputStillFree();
    // After a conflict: the rule the device holds now in every control the user left.
    void ShowHeld(const DialogWrite::Result& conflict);
    // The rule's fields as the conflict box names them.
    std::vector<DialogField> Fields() const;
    QString BuildQuery(const QString& name) const;
    int Checked(int id) const;
    // Ticks box id for the rule's switch key (any value but 0) and keeps its text.
    void ShowSwitch(int id, const char* key);
    // The kept text while box id is as loaded; else 1 or 0.
    QString SwitchValue(int id) const;

    CMainDialog* owner_;
    bool ostrel_;
    int alarmOut_;  // the build's "Alarm out" box
    Mode mode_ = Mode::Add;
    SetupReply reply_;
    QString replyText_;
    DialogReadAgain again_;
    DialogWrite write_;  // a modified rule's texts; nothing for a new one
    std::function<DialogRead(const QString& inputId)> inputRead_;
    std::vector<DialogField> inputFields_;
    QString query_;
    std::map<int, std::pair<QString, int>> switches_;  // box id: the rule's text and the state it gave
    QString loadedName_;
    QString privacyMask_ = QStringLiteral("0");  // not shown: a modified rule keeps the device's
};

}  // namespace setup
