// The "Wistra" family's page.

#include "multisetup/quick_setup_pages.h"

namespace multisetup {

namespace {

// Lays out and reads the video page on which each list starts unselected and an untouched list
// adds nothing to the query. OnInitDialog fills the lists under these ids, and OnOK walks the same
// ids in its own order to build the query. The model name must be set before the page opens, since
// it decides whether the default source list takes part; that choice is also kept apart from the
// query for the caller.
enum : int {
    kGenericResolution = 2000,
    kGenericCompression,
    kGenericFramerate,
    kGenericRateControl,
    kGenericProfile,
    kGenericDefaultSource
};

ui::DialogTemplate GenericTemplate() {
    return PageTemplate(2001, QStringLiteral("Video Setup"), QStringLiteral(" Video "),
                        {{"Resolution", kGenericResolution},
                         {"Compression", kGenericCompression},
                         {"Framerate", kGenericFramerate},
                         {"Bit-rate Control", kGenericRateControl},
                         {"Profile", kGenericProfile},
                         {"Default Source(for 4ch Video Server)", kGenericDefaultSource}});
}

// 3500 down to 300 by 100, then 200 down to 10 by 10 (kbit/s).
std::vector<Choice> Compressions() {
    std::vector<Choice> rates;
    // This loop gives 33 entries and the next one 20, so the list holds 53 rates.
    for (int rate = 3500; rate >= 300; rate -= 100)
        rates.push_back({QString::number(rate), QString()});
    for (int rate = 200; rate >= 10; rate -= 10)
        rates.push_back({QString::number(rate), QString()});
    return rates;
}

}  // namespace

CMultiQuickSetup::CMultiQuickSetup(QWidget* parent) : QuickSetupPage(GenericTemplate(), parent) {}

bool CMultiQuickSetup::OnInitDialog() {
    // An empty second value means the shown text is sent: "640x480" goes out as it stands, while
    // "D1" goes out as 720x480. The -1 leaves the list without a selection.
    FillChoices(kGenericResolution, {{"D1", "720x480"}, {"640x480", ""}, {"320x240", ""}, {"160x120", ""}},
                -1);
    FillChoices(kGenericCompression, Compressions(), -1);
    FillChoices(kGenericFramerate,
                {{"30", ""},
                 {"25", ""},
                 {"20", ""},
                 {"15", ""},
                 {"10", ""},
                 {"5", ""},
                 {"4", ""},
                 {"3", ""},
                 {"2", ""}},
                -1);
    FillChoices(kGenericRateControl, {{"Variable bit rate", "vbr"}, {"Constant bit rate", "cbr"}}, -1);
    FillChoices(kGenericProfile, {{"Advanced Simple Profile", "asp"}, {"Simple Profile", "sp"}}, -1);
    FillChoices(
        kGenericDefaultSource,
        {{"Channel1", "1"}, {"Channel2", "2"}, {"Channel3", "3"}, {"Channel4", "4"}, {"Quad Stream", "0"}},
        -1);
    // The list is visible for each model but can be used for this one alone.
    EnableDlgItem(kGenericDefaultSource, modelName_ == QLatin1String("eSorn4CH"));
    return true;
}

void CMultiQuickSetup::OnOK() {
    query_ = QStringLiteral("app=set");
    // The model is tested here as well as the selection, so other models never get a "ch" key.
    if (modelName_ == QLatin1String("eSorn4CH") && HasSelection(kGenericDefaultSource)) {
        liveSource_ = Sent(kGenericDefaultSource);
        query_ += QStringLiteral("&ch=") + liveSource_;
    }
    // In this order; the compression list is in kbit/s, the device takes bit/s.
    const struct {
        int id;
        const char* key;
        const char* unit;
    } keys[] = {{kGenericResolution, "&size=", ""},
                {kGenericFramerate, "&mpeg4_fps=", ""},
                {kGenericCompression, "&mpeg4_br=", "000"},
                {kGenericRateControl, "&mpeg4_rc=", ""},
                {kGenericProfile, "&mpeg4_pf=", ""}};
    // Choosing 320x240, 15 frames and 1500 kbit/s gives
    // "app=set&size=320x240&mpeg4_fps=15&mpeg4_br=1500000". With nothing chosen the query stays
    // "app=set" and the page still ends with OK.
    for (const auto& key : keys)
        if (HasSelection(key.id))
            query_ += QString::fromLatin1(key.key) + Sent(key.id) + QString::fromLatin1(key.unit);
    EndDialog(ui::kIdOk);
}

}  // namespace multisetup
