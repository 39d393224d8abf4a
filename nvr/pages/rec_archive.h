#pragma once
// Archive page (template 1043): per channel the weekly archive plan, always
// for 16 channels. The main dialog does not offer it.

#include "nvr/pages/rec_schedule_page.h"

namespace nvr {

class CRecArchive : public CRecSchedulePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1043;
    static constexpr int kReadCode = 1020300;
    static constexpr int kChannels = 16;

    CRecArchive();

protected:
    void paintEvent(QPaintEvent* event) override;
    int ChannelCount() const override { return kChannels; }
    ScheduleLegend Legend() const override;
};

}  // namespace nvr
