#pragma once
// The event-input tabs made of one "Enable" box, an optional level and a
// dwell time (On Boot, Video Loss, Network Loss, PIR, Audio Detection,
// Tampering): each names its texts and keys, this class does the rest.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

struct EventInputSwitch {
    const char* path;
    int groupId;  // -1: none
    const char* groupTitle;
    const char* enableLabel;
    const char* enableKey;
    const char* timeKey;
    // The "Low", "Middle", "High" combo (levels 1-3), or levelId 0.
    int levelId = 0;
    const char* levelLabel = nullptr;
    const char* levelKey = nullptr;
};

class CSetupEINSwitch : public CSetupEINPage {
public:
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdTime = 2017;

    CSetupEINSwitch(int pageId, int templateId, CMainDialog* owner, const EventInputSwitch& keys);

    // "app=set&<enable>=%d[&<level>=%d]&<time>=%s"
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;

private:
    EventInputSwitch keys_;
};

}  // namespace setup
