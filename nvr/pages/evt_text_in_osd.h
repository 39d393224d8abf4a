#pragma once
// Text-in overlay page (template 1114): per channel, whether the text-in
// text is laid over the live and the playback picture. Channels i and
// i + N/2 share row i; with an odd count the last channel has a row of its
// own. Apply never refuses.

#include <functional>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

class CEvtTextInOSD : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1114;
    static constexpr int kReadCode = 1030501;
    static constexpr int kTableId = 1;

    CEvtTextInOSD();

    int LoadSetup() override;
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int Rows() const;
    // The channel in row, left (0) or right (1) half; 0 for none.
    int ChannelAt(int row, int half) const;
    // Every overlay list cell: (row, column, channel, view 0 live / 1 playback).
    void ForEachCell(const std::function<void(int, int, int, int)>& visit) const;

    int channels_ = 16;
    CTable* table_ = nullptr;
};

}  // namespace nvr
