#pragma once
// The camera-block image pages on the simulated device: a "/config.txt" of a
// camera module (model type "M1C_D", "M1C_B", "M1D_D", ...), the image group
// shown from the tree, and the previews' Live_ calls real (CameraBlockPages)
// or recorded (CameraBlockTest).

#include "tests/plugin_ostrel/image_fixture.h"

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

inline Values WithoutValue(Values values, const std::string& key) {
    std::erase_if(values, [&](const auto& pair) { return pair.first == key; });
    return values;
}

}  // namespace setuptest
