// The option tables and the one routine that fills lists from them, whole or
// in part, selects a device value and reads back what goes out.

#include "plugin/framework/option_tables.h"

#include "tests/ui/gui_test.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace option_tables_test {

using setup::OptionTable;

// The tests build real combo boxes, and Qt allows no widget before its application object exists,
// so SetUp makes sure of one.
class OptionTables : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
};

// Reads the texts without touching the selection, unlike Values below.
QStringList Labels(const QComboBox& list) {
    QStringList labels;
    for (int i = 0; i < list.count(); ++i)
        labels << list.itemText(i);
    return labels;
}

// The value each item carries, in list order.
QStringList Values(QComboBox& list) {
    QStringList values;
    for (int i = 0; i < list.count(); ++i) {
        // SelectedOptionValue works on the current row, so each row is selected in turn. The
        // values are thus read the way a page reads them, and the list is left on its last row.
        list.setCurrentIndex(i);
        values << setup::SelectedOptionValue(&list);
    }
    return values;
}

TEST_F(OptionTables, PardeenTablesHoldTheirRowsInOrder) {
    // Each table is checked by its row count and by one sample row, compared letter for letter.
    // The capture mode tables have empty labels because the device supplies those texts;
    // FillOptionsLabelled puts them in.
    const struct {
        const char* name;
        OptionTable table;
        size_t rows;
        QStringList someRow;  // label, value of one row
        size_t at;
    } cases[] = {
        {"G726Codec", setup::G726CodecOptions(), 1, {"G726", "G726"}, 0},
        {"G711Codec", setup::G711CodecOptions(), 2, {"G.711 A-law", "G711A"}, 1},
        {"JpegQuality", setup::JpegQualityOptions(), 5, {"Middel", "Middel"}, 2},
        {"JpegSize", setup::JpegSizeOptions(), 8, {"1152x865", "1152x865"}, 2},
        {"VideoStandard", setup::VideoStandardOptions(), 3, {"PAL", "pal"}, 2},
        {"DdnsServer", setup::DdnsServerOptions(), 2, {"dyn.zelvo.com", "dyn.zelvo.com"}, 1},
        {"OemDdnsServer", setup::OemDdnsServerOptions(), 1, {"ddns.tolek.net", "ddns.tolek.net"}, 0},
        {"StreamProfile", setup::StreamProfileOptions(), 4, {"MPEG4 Advanced Simple Profile", "MPEG4ASP"}, 2},
        {"CifResolution", setup::CifResolutionOptions(), 7, {"QQVGA", "QQVGA"}, 6},
        {"StreamProfileHigh", setup::StreamProfileHighOptions(), 4, {"H.264 High Profile", "H264HP"}, 0},
        {"VgaResolution", setup::VgaResolutionOptions(), 4, {"640x480", "VGA"}, 0},
        {"FourCifResolution", setup::FourCifResolutionOptions(), 4, {"VGA", "VGA"}, 2},
        {"MegapixelResolution", setup::MegapixelResolutionOptions(), 12, {"704x480", "480P"}, 7},
        {"StreamDependency", setup::StreamDependencyOptions(), 2, {"Depend on Stream 2", "stream2"}, 1},
        {"Capped30Resolution", setup::Capped30ResolutionOptions(), 3, {"1600x1200 Max. 15fps", "UXGA"}, 0},
        {"Capped25Resolution", setup::Capped25ResolutionOptions(), 3, {"800x600 Max. 25fps", "SVGA"}, 2},
        {"CaptureModeFps", setup::CaptureModeFpsOptions(), 2, {"", "1080P_2530FPS"}, 1},
        {"CaptureMode1080", setup::CaptureMode1080Options(), 2, {"", "1080P_5060"}, 0},
        {"CaptureModeQxga", setup::CaptureModeQxgaOptions(), 2, {"", "1080P"}, 1},
        {"AllResolution", setup::AllResolutionOptions(), 18, {"2048x1536", "1536P"}, 1},
        {"StreamCodec", setup::StreamCodecOptions(), 6, {"MJPEG", "MJPEG"}, 5},
        {"ostrel::JpegQuality", setup::ostrel::JpegQualityOptions(), 5, {"Very Low", "49"}, 4},
        {"ostrel::JpegSize", setup::ostrel::JpegSizeOptions(), 2, {"320x240", "320x240"}, 1},
        {"ostrel::PtzProtocol", setup::ostrel::PtzProtocolOptions(), 8, {"VENTORA-IIE", "12"}, 1},
        {"ostrel::H264Profile", setup::ostrel::H264ProfileOptions(), 3, {"High", "H264HP"}, 2},
        {"ostrel::Resolution", setup::ostrel::ResolutionOptions(), 12, {"1152x864", "1152x864"}, 4},
        {"wistra::WhiteBalance", setup::wistra::WhiteBalanceOptions(), 8, {"AUTO", "8"}, 6},
        {"wistra::RateControl", setup::wistra::RateControlOptions(), 2, {"Contant bit rate", "cbr"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrong size ends the test here, before the sample index could reach past the end of a
        // shorter table.
        ASSERT_EQ(c.table.size(), c.rows);
        EXPECT_EQ(c.table[c.at].label.toString(), c.someRow[0]);
        EXPECT_EQ(c.table[c.at].value.toString(), c.someRow[1]);
    }
    // Number-valued rows carry their number beside its text.
    for (OptionTable table : {setup::ostrel::JpegQualityOptions(), setup::ostrel::PtzProtocolOptions(),
                              setup::wistra::WhiteBalanceOptions()})
        for (const setup::OptionRow& row : table)
            EXPECT_EQ(row.value.toString(), QString::number(row.number))
                << row.label.toString().toStdString();
    // This table has a fixed number of rows but no content of its own, so the size and the
    // emptiness of every row are all there is to check.
    EXPECT_EQ(setup::ostrel::StreamWorkTable().size(), 30u);
    for (const auto& row : setup::ostrel::StreamWorkTable())
        EXPECT_TRUE(row.text.isEmpty() && row.number == 0) << "empty until the video page fills it";
}

TEST_F(OptionTables, PartialFillsCountPositionsOverTheRowsTheyInsert) {
    using Fill = std::function<void(QComboBox*)>;
    // Rows come out in table order, whatever order the words have: "1536P|VGA|QXGA" gives QXGA,
    // 1536P, VGA. Words that match no row are ignored, so "CIFP|QVGAX" gives CIFP alone and not
    // QVGA. Starting from "704x480", which is row 7 of the twelve megapixel rows counted from 0,
    // leaves rows 7 to 11, five in all.
    const struct {
        const char* what;
        Fill fill;
        QStringList labels, values;
    } cases[] = {
        {"codec words by substring",
         [](QComboBox* l) { setup::FillCodecOptions(l, setup::StreamCodecOptions(), "H264HP,MJPEG"); },
         {"H.264 High Profile", "MJPEG"},
         {"H264HP", "MJPEG"}},
        {"an advanced profile does not offer the simple one",
         [](QComboBox* l) { setup::FillCodecOptions(l, setup::StreamCodecOptions(), "MPEG4ASP"); },
         {"MPEG4 Advanced Simple Profile"},
         {"MPEG4ASP"}},
        {"listed words, both labels of one size",
         [](QComboBox* l) { setup::FillListedOptions(l, setup::AllResolutionOptions(), "1536P|VGA|QXGA"); },
         {"2048x1536", "2048x1536", "640x480"},
         {"QXGA", "1536P", "VGA"}},
        {"listed words match whole words only",
         [](QComboBox* l) { setup::FillListedOptions(l, setup::AllResolutionOptions(), "CIFP|QVGAX"); },
         {"352x288"},
         {"CIFP"}},
        {"megapixel rows from the input's label down",
         [](QComboBox* l) { setup::FillOptionsFrom(l, setup::MegapixelResolutionOptions(), "704x480"); },
         {"704x480", "640x480", "352x288", "352x240", "320x240"},
         {"480P", "VGA", "CIFP", "CIFN", "QVGA"}},
        {"an input no row is labelled with gives none",
         [](QComboBox* l) { setup::FillOptionsFrom(l, setup::MegapixelResolutionOptions(), "1280x960"); },
         {},
         {}},
        {"capture modes under the device's labels",
         [](QComboBox* l) {
             // Labels are paired with rows by position. The table has two rows, so the third label
             // finds none and adds no item.
             setup::FillOptionsLabelled(l, setup::CaptureModeQxgaOptions(),
                                        {"2048x1536 Max. 30fps", "1920x1080 Max. 30fps", "extra"});
         },
         {"2048x1536 Max. 30fps", "1920x1080 Max. 30fps"},
         {"QXGA", "1080P"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox list;
        // Each fill gets a new, empty list, so the items compared below are exactly those that
        // this one call inserted.
        c.fill(&list);
        EXPECT_EQ(Labels(list), c.labels);
        // Comparing the values as well as the labels matters where two rows look alike: both
        // "2048x1536" items read the same and differ only in what they send.
        EXPECT_EQ(Values(list), c.values);
    }
}

TEST_F(OptionTables, DeviceValuesSelectTheirRowOrNoneAndAnUnknownOneGoesBack) {
    // In every case the value sent equals the value the device gave, whether or not a row was
    // found for it. Saving a page that nobody changed therefore does not alter a setting the table
    // does not know.
    const struct {
        QString device;
        int shown;
        QString sent;
    } cases[] = {
        {"Middel", 2, "Middel"},  {"Very Low", 4, "Very Low"},
        {"middel", -1, "middel"},  // whole and case-sensitive
        {"Best", -1, "Best"},     {"", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        QComboBox list;
        setup::FillOptionList(&list, setup::JpegQualityOptions());
        // Starts from a selected row, so that a result of -1 proves the selection was cleared and
        // not merely never made.
        list.setCurrentIndex(1);
        setup::ShowDeviceOption(&list, c.device);
        EXPECT_EQ(list.currentIndex(), c.shown);
        // With no row selected the value cannot come from the list's current item. The device's
        // own text has to be remembered by ShowDeviceOption and handed back here.
        EXPECT_EQ(setup::DeviceOptionValue(&list), c.sent);
        // Stands for the user's pick. From then on the selected row counts and the remembered
        // device text no longer does, even where that text matched no row.
        list.setCurrentIndex(3);
        EXPECT_EQ(setup::DeviceOptionValue(&list), "Low") << "a pick sends its row";
    }
}

}  // namespace option_tables_test
