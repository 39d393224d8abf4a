#pragma once
// The camera-block image pages on the simulated device: a "/config.txt" of a
// camera module (model type "M1C_D", "M1C_B", "M1D_D", ...), the image group
// shown from the tree, and the previews' Live_ calls real (CameraBlockPages)
// or recorded (CameraBlockTest).

#include "tests/plugin_ostrel/image_fixture.h"

#include <QTest>

#include <span>
#include <string>

namespace setuptest {

class CameraBlockPages : public OstrelImagePages {
protected:
    static DeviceSpec CameraSpec(const std::string& modelType) {
        DeviceSpec spec = OstrelSpec();
        spec.Set("options", "AEAWB");
        spec.Set("model_type", modelType);
        return spec;
    }
    // Opens a camera module holding values at path and shows the image group's tab.
    void ShowCameraTab(const std::string& modelType, const std::string& path, const Values& values,
                       const QString& tab) {
        DeviceSpec spec = CameraSpec(modelType);
        spec.Page(path, values);
        ShowImageTab(spec, tab);
    }
    // Opens a module of modelType and model holding values at "/video/ae_awb.php" and shows "AE && AWB".
    void ShowAeAwbTab(const std::string& modelType, const std::string& model, const Values& values) {
        DeviceSpec spec = CameraSpec(modelType);
        spec.Set("model", model);
        spec.Page("/video/ae_awb.php", values);
        ShowImageTab(spec, "AE && AWB");
    }
    bool Visible(int id) const { return Control(id)->isVisible(); }
    // Clicks the middle of cell (column, row) of the 16 x 16 spot grid on the shown page's picture.
    void ClickSpotCell(int column, int row) {
        QWidget* picture = Page()->Preview().Manager()->Window();
        const int cellWidth = picture->width() / 16, cellHeight = picture->height() / 16;
        QTest::mouseClick(picture, Qt::LeftButton, {},
                          QPoint(cellWidth * column + cellWidth / 2, cellHeight * row + cellHeight / 2));
    }
    // The titles of the prompts shown, with their main instructions.
    std::string PromptTexts() const {
        std::string texts;
        for (const Prompt& p : prompts)
            texts += p.title.toStdString() + ": " + p.mainInstruction.toStdString() + "\n";
        return texts;
    }
};

class CameraBlockTest : public CameraBlockPages {
protected:
    doubles::LiveCallsRecorder live_;
};

inline Values WithValue(Values values, const std::string& key, const std::string& value) {
    SetValue(values, key, value);
    return values;
}

// "app=set" with values in the order of keys, changed in their place.
inline std::string SetBody(std::span<const char* const> keys, const Values& values,
                           const Values& changed = {}) {
    Values sent = values;
    for (const auto& [key, value] : changed)
        SetValue(sent, key, value);
    std::string body = "app=set";
    for (const char* key : keys)
        for (const auto& [name, value] : sent)
            if (name == key) body += "&" + name + "=" + value;
    return body;
}

// The body of an "AE && AWB" save.
inline std::string AeAwbBody(const Values& values, const Values& changed = {}) {
    static const char* const kQueryOrder[] = {
        "ae_mode",         "ae_spot",          "ae_spot_x",    "ae_spot_y", "ae_slow_ae_response",
        "ae_gain_limit",   "ae_shutter_speed", "ae_exposure",  "ae_gain",   "ae_bright",
        "ae_slow_shutter", "ae_blc_mode",      "wb_mode",      "wb_rgain",  "wb_bgain",
        "ae_dnn_mode",     "ae_dnn_threshold", "ae_dnn_irmode"};
    return SetBody(kQueryOrder, values, changed);
}

inline Values WithoutValue(Values values, const std::string& key) {
    std::erase_if(values, [&](const auto& pair) { return pair.first == key; });
    return values;
}

}  // namespace setuptest
