#pragma once
// What the Video and Audio tabs of the camera edit window share: the camera's
// sources (shown only), the list of its encoders with the one shown, the name
// and codec of that encoder, and the codec's options, which a tab adds. A
// codec picked in the list refills its options only; the encoder takes the
// controls at Apply or when another encoder is chosen. Save sends each
// encoder that differs from the loaded copy, one request each, and stops at
// the first that fails or is refused; the loaded copy follows only a
// complete save, so what was not sent stays pending.

#include <QRect>

#include <memory>
#include <string>
#include <vector>

#include "nvr/cameras/cam_edit_tab.h"

namespace nvr {

template <class Detail, class Sources>
class CCamEditEncoderTab : public CCamEditTab {
public:
    using Encoder = typename decltype(Detail::encoders)::value_type;
    // A label string at the height of its control.
    struct TabLabel {
        int stringId;
        int y;
    };
    struct TabLayout {
        int sources;   // the source list
        int encoders;  // the encoders' tokens
        int name;
        int codec;
        // The labels from the encoder list down: encoders, name, codec, then the tab's own.
        std::vector<TabLabel> labels;
        int settingsBottom;  // where the settings group ends
    };

    int LoadSetup() override;
    int ApplyControls() override;
    int IsModified() override;
    int SaveSetup() override;

protected:
    CCamEditEncoderTab(int templateId, CCamEdit& owner, TabLayout layout);

    // The source list, the encoder list, the name edit and the codec list at
    // the heights of their labels, with their handlers.
    void MakeSharedControls();
    // Where the tab's own control of label n (from 3) goes: a list, or an edit.
    QRect ListPlace(int label) const;
    QRect EditPlace(int label) const;
    // Background, the two groups and the labels.
    void paintEvent(QPaintEvent* event) override;

    // What the tab shows between the codec and its options.
    virtual void ShowFields(const Encoder& encoder) = 0;
    // The option lists of codec for encoder, its own values chosen; a codec
    // word with no options empties them.
    virtual void ShowOptions(const Encoder& encoder, const std::string& codec) = 0;
    virtual void ClearFields() = 0;
    // The tab's own controls into encoder; a list without a choice leaves its field.
    virtual void TakeFields(Encoder& encoder) = 0;

private:
    void FillSources();
    void FillEncoderList();
    void ShowEncoder(int index);
    void OnEncoderChosen();
    void OnCodecChosen();
    Encoder* Shown();

    TabLayout layout_;
    std::unique_ptr<Sources> sources_;
    std::unique_ptr<Detail> working_;
    std::unique_ptr<Detail> loaded_;
    int shown_ = 0;
    // The encoders kept over a conflict at the last save: " *" after their tokens, until a save or a load.
    std::vector<std::string> marked_;
};

}  // namespace nvr
