// The imaging page's numbers in every form a device may write them (leading
// zeros, a sign, an exponent, more digits than single precision holds): a save
// without an edit gives each back in the device's own text, and one edit
// changes its value alone. Every number of the settings meets every form once,
// beside other numbers' other forms.

#include "plugin/dravent/imaging_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace float_text_test {

using draventtest::DraventDialogTest;
using Page = dravent::OnvifImageSetup;

// A number of the settings: its path below "imaging.vs0.settings" and a whole
// value whose every form below lies inside the device's range.
struct Number {
    const char* path;
    int base;
};
constexpr Number kNumbers[] = {
    {"Brightness", 50},
    {"ColorSaturation", 40},
    {"Contrast", 60},
    {"Sharpness", 30},
    {"BacklightCompensation.Level", 7},
    {"Exposure.MinExposureTime", 10},
    {"Exposure.MaxExposureTime", 30000},
    {"Exposure.MinGain", 1},
    {"Exposure.MaxGain", 90},
    {"Exposure.MinIris", 1},
    {"Exposure.MaxIris", 8},
    {"Exposure.ExposureTime", 20000},
    {"Exposure.Gain", 30},
    {"Exposure.Iris", 5},
    {"Focus.DefaultSpeed", 1},
    {"Focus.NearLimit", 2},
    {"Focus.FarLimit", 8},
    {"WideDynamicRange.Level", 60},
    {"WhiteBalance.CrGain", 20},
    {"WhiteBalance.CbGain", 25},
};

// The forms of a whole number b a device may write.
std::string Form(size_t form, int b) {
    const std::string n = std::to_string(b);
    switch (form % 7) {
        case 0:
            return "0" + n;
        case 1:
            return n + ".0";
        case 2:
            return n + ".123456";
        case 3:
            return n + ".987654321";
        case 4:
            return n + ".000017";
        case 5:
            return "+" + n;
        default:
            return n + "e0";
    }
}
constexpr size_t kForms = 7;

// Number i's text in round r.
std::string TextOf(size_t i, size_t round) {
    return Form(i + round, kNumbers[i].base);
}

// The settings with each number at its round's text, every group in the mode that uses its numbers.
std::string Config(size_t round) {
    QJsonObject settings{
        {"BacklightCompensation", QJsonObject{{"Mode", "ON"}}},
        {"Exposure",
         QJsonObject{
             {"Mode", "MANUAL"},
             {"Priority", "LowNoise"},
             {"Window", QJsonObject{{"@bottom", "1"}, {"@top", "0"}, {"@right", "1"}, {"@left", "0"}}}}},
        {"Focus", QJsonObject{{"AutoFocusMode", "MANUAL"}}},
        {"IrCutFilter", "AUTO"},
        {"WideDynamicRange", QJsonObject{{"Mode", "ON"}}},
        {"WhiteBalance", QJsonObject{{"Mode", "MANUAL"}}},
    };
    for (size_t i = 0; i < std::size(kNumbers); ++i) {
        const QString path = QString::fromLatin1(kNumbers[i].path);
        const QString text = QString::fromStdString(TextOf(i, round));
        const qsizetype dot = path.indexOf(u'.');
        if (dot < 0) {
            settings[path] = text;
            continue;
        }
        QJsonObject group = settings[path.left(dot)].toObject();
        group[path.mid(dot + 1)] = text;
        settings[path.left(dot)] = group;
    }
    return QJsonDocument(QJsonObject{{"imaging.vs0.settings", settings}}).toJson().toStdString();
}

class FloatTexts : public DraventDialogTest {
protected:
    // The device's text of each number now, "-" for one it does not hold.
    std::map<std::string, std::string> Held() {
        const QJsonObject state =
            QJsonDocument::fromJson(QByteArray::fromStdString(Device().Dump())).object();
        const QJsonObject settings = state["imaging"].toObject()["vs0"].toObject()["settings"].toObject();
        std::map<std::string, std::string> held;
        for (const Number& number : kNumbers) {
            const QString path = QString::fromLatin1(number.path);
            const qsizetype dot = path.indexOf(u'.');
            const QJsonValue value =
                dot < 0 ? settings[path] : settings[path.left(dot)].toObject()[path.mid(dot + 1)];
            held[number.path] = value.isString() ? value.toString().toStdString() : "-";
        }
        return held;
    }
    std::map<std::string, std::string> Expected(size_t round) const {
        std::map<std::string, std::string> expected;
        for (size_t i = 0; i < std::size(kNumbers); ++i)
            expected[kNumbers[i].path] = TextOf(i, round);
        return expected;
    }
};

TEST_F(FloatTexts, AnUntouchedSaveGivesEveryNumberBackInTheDevicesTextAndAnEditChangesItsOwn) {
    for (size_t round = 0; round < kForms; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        prompts.clear();
        ASSERT_NE(Open(Config(round)), nullptr);
        Click("Image");
        ASSERT_TRUE(prompts.empty()) << prompts[0].mainInstruction.toStdString();
        const std::map<std::string, std::string> loaded = Expected(round);
        ASSERT_EQ(Held(), loaded) << "the device holds the texts it was given";
        EXPECT_EQ(SaveResult(), "Update Success");
        EXPECT_EQ(Held(), loaded);
        // One edit: the contrast goes as typed, every other number as the device wrote it.
        Type(Page::kContrast.edit, "55");
        EXPECT_EQ(SaveResult(), "Update Success");
        std::map<std::string, std::string> edited = loaded;
        edited["Contrast"] = "55";
        EXPECT_EQ(Held(), edited);
    }
}

}  // namespace float_text_test
