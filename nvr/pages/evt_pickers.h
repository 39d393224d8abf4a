#pragma once
// The event pages' three pickers (see evt_picker.h), each given the cell's
// screen text and handing back a new one in the forms the list codecs read:
// - CEvtAction (1100): the actions to take, "All" or names joined by ", ";
// - CEvtRecord (1103): the channels to record, "All" or numbers joined by ", ";
// - CEvtEvent (1105): the event kinds the event log searches for.

#include <string>
#include <vector>

#include "nvr/pages/evt_picker.h"

namespace nvr {

class CEvtAction : public CEvtPicker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1100;
    static constexpr int kAllId = 11;
    // The alarm outputs are read now, from the current main handle's dialog.
    CEvtAction(const CMultiLang& lang, int logoId, std::string text, QWidget* parent = nullptr);

    // Command of the toggle of action code (1..11, Beep 11), or 0 when not offered.
    int CommandOf(int code) const;
    const std::string& Text() const { return text_; }

protected:
    void MakeToggles() override;
    void TakeResult() override;

private:
    // The action codes offered, in order, Beep (11) last.
    std::vector<int> offered_;
    int alarmOutputs_;
    std::string text_;
};

class CEvtRecord : public CEvtPicker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1103;
    static constexpr int kAllId = 10;
    CEvtRecord(const CMultiLang& lang, int logoId, std::string text, int channels = 32,
               QWidget* parent = nullptr);

    const std::string& Text() const { return text_; }

protected:
    void MakeToggles() override;
    void TakeResult() override;

private:
    int channels_;
    std::string text_;
};

class CEvtEvent : public CEvtPicker {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1105;
    static constexpr int kAllId = 10;
    CEvtEvent(const CMultiLang& lang, int logoId, QWidget* parent = nullptr);

    const std::wstring& Text() const { return text_; }

protected:
    void MakeToggles() override;
    void TakeResult() override;

private:
    std::wstring text_;
};

}  // namespace nvr
