#pragma once
// The Ostrel window on the simulated CGI device: OstrelPageTest opens it with
// the build's own pages (or the probes below) on an Ostrel "/config.txt".
//
//   class StreamTest : public setuptest::OstrelPageTest {};
//   TEST_F(StreamTest, Saves) {
//       DeviceSpec spec = OstrelSpec();
//       spec.Page("/video/video.php", {{"ch1_strm1_codec", "H264MP"}});
//       ASSERT_TRUE(Open(spec));
//       Click("Stream");
//       Save();
//       EXPECT_EQ(LastSet("/video/video.php"), "app=set&ch=1&strm=1&...");
//   }

#include "plugin/ostrel/ostrel_main_dialog.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/plugin_ostrel/ostrel_spec.h"

#include <array>

namespace setuptest {

// A probe page with a channel and stream: loads "/probe/<page id>.php".
class OstrelProbe : public ProbePage {
public:
    OstrelProbe(int pageId, setup::CMainDialog* owner, int templateId)
        : ProbePage(pageId, owner, templateId) {}
    void SetChannelStream(int channel, int stream) {
        this->channel = channel;
        this->stream = stream;
        beforeWindow = GetDlgItem(kIdValue) == nullptr;
    }
    int channel = 0;
    int stream = 0;
    bool beforeWindow = false;  // the setter came before the window's controls existed
};

template <int Template>
setup::CSetupInterface* ConstructOstrelProbe(int pageId, setup::CMainDialog* owner) {
    return new OstrelProbe(pageId, owner, Template);
}

template <int... Templates>
constexpr std::array<ostrel::PageClass, sizeof...(Templates)> OstrelProbeTable() {
    return {ostrel::PageClass{Templates, &ConstructOstrelProbe<Templates>,
                              &ostrel::SetChannelStream<OstrelProbe>}...};
}

// Every template of the Ostrel factory.
inline constexpr auto kOstrelProbes =
    OstrelProbeTable<2004, 2036, 2026, 2035, 2047, 2049, 2050, 2051, 2052, 2053, 3000, 3001, 3002, 3003, 2055,
                     3019, 3028, 3029, 3030, 3020, 3021, 3032, 3033, 2005, 2008, 2010, 2009, 2012, 2013, 2014,
                     2015, 2016, 2017, 3034, 2018, 2019, 2020, 3031, 2021, 2022, 2023, 2024, 2027, 2025, 2029,
                     2028, 2030, 2031, 2034, 3004, 3005, 3024, 3008, 3009, 3025, 3027, 3010, 3011, 3026, 3014,
                     3013>();

class OstrelPageTest : public SetupDialogTest {
protected:
    // The page classes of the window; the build's own unless a test uses the probes.
    std::span<const ostrel::PageClass> pages = ostrel::OstrelPages();

    std::unique_ptr<setup::CMainDialog> MakeDialog() const override {
        return std::make_unique<ostrel::COstrelMainDialog>(pages);
    }
    ostrel::COstrelMainDialog& Ostrel() { return static_cast<ostrel::COstrelMainDialog&>(Dialog()); }
    QStringList Rows(int id) const {
        QStringList rows;
        if (auto* list = Control<QComboBox>(id))
            for (int i = 0; i < list->count(); ++i)
                rows << list->itemText(i);
        return rows;
    }
    // The selected row's text; empty when none is selected.
    QString Selected(int id) const {
        auto* list = Control<QComboBox>(id);
        return list ? list->currentText() : QString();
    }
    // Picks the row with that text as the user does.
    void Pick(int id, const QString& text) {
        auto* list = Control<QComboBox>(id);
        ASSERT_NE(list, nullptr) << "no list " << id;
        const int row = list->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        list->setCurrentIndex(row);
        emit list->activated(row);
    }
};

}  // namespace setuptest
