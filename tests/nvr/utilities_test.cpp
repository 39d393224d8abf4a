// Text, time, file and painting utilities.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <unistd.h>

#include "nvr/core/date_time.h"
#include "nvr/core/files.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "platform/text/text.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace utilities_test {

// Pins the text, time, file, dialog, font and painting helpers to exact results, comparing return
// values, output strings, files on disk and single pixels with literals. Cases that use widgets,
// the default locale, the file dialog, fonts or painting call guitest::App() first. Several cases
// change state shared by the whole process, such as the legacy encoding, the default QLocale, the
// prompt hook and the file size limit, and put it back so later cases start from the same ground.
// Painting cases draw into a QImage, let the QPainter go out of scope, then probe the image
// through Any, Has and Painted.
TEST(Text, ConversionsUseTheLegacyEncoding) {
    EXPECT_EQ(nvr::Utf8ToWideText("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(nvr::Utf8ToWideText(nullptr), L"");
    EXPECT_EQ(nvr::ToNarrow(L"caf\u00e9"), "caf\xc3\xa9");  // UTF-8 until set
    ASSERT_TRUE(platform::text::SetLegacyEncoding("ISO-8859-1"));
    // The two UTF-8 bytes c3 a9 become one wide character, which narrows to the single Latin-1
    // byte e9.
    EXPECT_EQ(nvr::ToNarrow(nvr::Utf8ToWideText("caf\xc3\xa9")), "caf\xe9");
    EXPECT_EQ(nvr::ToWide("caf\xe9"), L"caf\u00e9");
    // The euro sign has no place in ISO-8859-1, so the conversion substitutes a question mark
    // instead of failing.
    EXPECT_EQ(nvr::ToNarrow(L"\u20ac"), "?");
    // ToNarrow and ToWide read this setting without being passed it, so leaving Latin-1 in force
    // would change their results for whatever runs next.
    platform::text::SetLegacyEncoding("UTF-8");
    EXPECT_EQ(nvr::ToWide(static_cast<const char*>(nullptr)), L"");
    std::string out;
    nvr::FormatStringA(out, "%s=%d", std::string(300, 'k').c_str(), 7);
    // 300 letters plus "=7" make 302 characters, so long output must arrive uncut.
    EXPECT_EQ(out.size(), 302u);
}

TEST(Text, APlaceholderTakesTheValueAsPlainText) {
    EXPECT_EQ(nvr::FillPlaceholder(L"Found: %s disks", L"5"), L"Found: 5 disks");
    // Percent sequences inside the value are copied as they stand; treating the result as a format
    // again would look for arguments that do not exist.
    EXPECT_EQ(nvr::FillPlaceholder(L"%s", L"%n%s%d"), L"%n%s%d");
    EXPECT_EQ(nvr::FillPlaceholder(L"%s and %s", L"a"), L"a and %s");
    EXPECT_EQ(nvr::FillPlaceholder(L"No value", L"5"), L"No value");
}

TEST(Text, SelectComboStringPicksTheFirstRowBeginningWithTheText) {
    guitest::App();
    QComboBox combo;
    combo.addItems({"Off", "On", "One shot", "10 min"});
    combo.setCurrentIndex(0);
    EXPECT_EQ(nvr::SelectComboStringA(&combo, "On"), 1);
    // Matching ignores case and needs the row to begin with the text: "one" passes over "On",
    // which is too short, and lands on "One shot" at index 2.
    EXPECT_EQ(nvr::SelectComboStringA(&combo, "one"), 2);
    EXPECT_EQ(combo.currentIndex(), 2);
    // "On shot" fails although row "On" begins it, because the match runs the other way. A failed
    // search leaves the earlier selection, row 2, in place.
    for (const char* none : {"Twenty", "", "On shot"}) {
        EXPECT_EQ(nvr::SelectComboStringA(&combo, none), nvr::kComboError) << none;
        EXPECT_EQ(combo.currentIndex(), 2) << none;
    }
}

TEST(DateTime, TheLocalesShortDateDecidesTheOrder) {
    guitest::App();
    // The day of the month is the fourth value, 13; the 0 before it does not appear in the
    // formatted text.
    const nvr::SystemTime t{2024, 5, 0, 13, 8, 7, 6, 0};
    // Order 1 puts the year first, 2 the month and 3 the day. "Yyyy" gives 2, so a capital Y does
    // not count as a leading year and month-first is the fallback.
    const struct {
        const char* format;
        int order;
        const wchar_t* text;
    } cases[] = {
        {"dd.MM.yyyy", 3, L"13-05-2024 08:07:06"}, {"yyyy/MM/dd", 1, L"2024-05-13 08:07:06"},
        {"M/d/yyyy", 2, L"05-13-2024 08:07:06"},   {"MM-dd", 2, L"05-13-2024 08:07:06"},
        {"Yyyy", 2, L"05-13-2024 08:07:06"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nvr::DateOrderOfFormat(c.format), c.order) << c.format;
        std::wstring text;
        EXPECT_EQ(nvr::FormatDateTimeText(text, &t, c.order), 1);
        EXPECT_EQ(text, c.text) << c.format;
    }
    // A default-constructed QLocale copies the current default, which is put back once the locale
    // checks are done.
    const QLocale saved;
    const std::pair<const char*, int> locales[] = {{"de_DE", 3}, {"ja_JP", 1}, {"en_US", 2}};
    for (const auto& [name, order] : locales) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(nvr::GetLocaleDateOrder(), order) << name;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::wstring text;
    // With no order argument the locale decides, so the German default set above yields day first.
    nvr::FormatDateTimeText(text, &t);
    EXPECT_EQ(text, L"13-05-2024 08:07:06");
    QLocale::setDefault(saved);
    EXPECT_EQ(nvr::FormatDateTimeText(text, nullptr), 1);
    // A null time still produces a full stamp. Its length is the same in each order: 10 for the
    // date, 1 space and 8 for the time.
    EXPECT_EQ(text.size(), 19u);
}

TEST(DateTime, SecondsAndFields) {
    nvr::SystemTime t;
    nvr::TimeToSystemTimeUtc(0, t);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{1970, 1, 1, 0, 0, 0}));
    nvr::TimeToSystemTimeUtc(1715587626, t);  // 2024-05-13 08:07:06 UTC
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{2024, 5, 13, 8, 7, 6}));
    EXPECT_EQ(nvr::SystemTimeToTimeUtc(t), 1715587626);
    // One value lies before 1970 and the other lands in the year 3237. Both must overwrite t,
    // which still holds the 2024 date on the first pass, with 1900-01-00, the fields a zeroed C tm
    // stands for.
    for (int64_t refused : {int64_t{-1}, int64_t{40000000000}}) {
        nvr::TimeToSystemTimeUtc(refused, t);
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  (std::vector<int>{1900, 1, 0, 0, 0, 0}))
            << refused;
        nvr::TimeToSystemTimeLocal(refused, t);
        EXPECT_EQ(t.year, 1900);
    }
    nvr::TimeToSystemTimeLocal(1715587626, t);
    // Day and hour depend on the machine's time zone, so they are left unchecked. The minute stays
    // 7 under offsets of whole hours.
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.minute, 7);
}

TEST(Files, WholeFilesOnly) {
    testsupport::TempDir dir;
    const std::wstring path = platform::text::DecodeUtf8(dir.File("caf\xc3\xa9.bin"));
    ASSERT_EQ(nvr::WriteFileBytes(path, "12345", 5), 1);
    EXPECT_EQ(nvr::GetFileLength(path), 5);
    char buffer[10] = {};
    // Asking for 10 bytes of a 5-byte file fails outright rather than giving a short read, while
    // asking for fewer than the file holds succeeds.
    EXPECT_EQ(nvr::ReadFileBytes(10, path, buffer), 0);
    EXPECT_EQ(nvr::ReadFileBytes(5, path, buffer), 1);
    EXPECT_EQ(std::string(buffer, 5), "12345");
    EXPECT_EQ(nvr::ReadFileBytes(3, path, buffer), 1);
    ASSERT_EQ(nvr::WriteFileBytes(path, "ab", 2), 1);  // truncated
    EXPECT_EQ(nvr::GetFileLength(path), 2);
    const std::wstring missing = platform::text::DecodeUtf8(dir.File("missing"));
    // A missing file reports length 0, so the length alone cannot tell it from an empty one.
    EXPECT_EQ(nvr::GetFileLength(missing), 0);
    EXPECT_EQ(nvr::ReadFileBytes(1, missing, buffer), 0);
    // Parent folders are not created on the way; the write just reports failure.
    EXPECT_EQ(nvr::WriteFileBytes(platform::text::DecodeUtf8(dir.File("no/such/folder")), "x", 1), 0);
}

// A write that fails part way (here past a file size limit of the process)
// leaves the user's earlier file byte for byte and no partial file beside it.
TEST(Files, AFailedWriteKeepsTheEarlierFile) {
    testsupport::TempDir dir;
    const std::string file = dir.File("log.txt");
    const std::string earlier = "the earlier export\n";
    testsupport::WriteFile(file, earlier);
    const std::string longer(8192, 'x');
    // Starting at -1 shows that the 0 checked below came from the call.
    int written = -1;
    {
        // The limit is half of the 8192 bytes to be written, so the write breaks off midway. The
        // scope lifts it before the checks run.
        const testsupport::FileSizeLimit full(4096);
        ASSERT_TRUE(full.Held());
        written = nvr::WriteFileBytes(platform::text::DecodeUtf8(file), longer.data(),
                                      static_cast<long long>(longer.size()));
    }
    EXPECT_EQ(written, 0);
    EXPECT_EQ(testsupport::ReadFile(file), earlier);
    // Hidden entries are counted too, so a leftover temporary file with a leading dot would also
    // raise the count above 1.
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Stands in for the user while it is alive: the constructor installs it as the prompt hook and the
// destructor reinstates the one before, so instances must be destroyed in reverse order of
// creation. Message boxes and task dialogs are answered with OK.
class AnsweringFileDialog : public ui::PromptHook {
public:
    AnsweringFileDialog() { previous_ = ui::SetPromptHook(this); }
    ~AnsweringFileDialog() override { ui::SetPromptHook(previous_); }
    int MessageBox(const ui::MessageBoxRequest&) override { return ui::kIdOk; }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest& request, QString* path) override {
        // Recorded before the answer is looked at, so cancelled requests can be inspected as well.
        asked.push_back(request);
        // An empty answer plays the user cancelling, and the caller's path is left untouched.
        if (answer.isEmpty()) return ui::kIdCancel;
        *path = answer;
        return ui::kIdOk;
    }
    std::vector<ui::FileDialogRequest> asked;
    QString answer;

private:
    ui::PromptHook* previous_ = nullptr;
};

TEST(Files, BrowseFileAsksTheFileDialog) {
    guitest::App();
    AnsweringFileDialog dialog;
    dialog.answer = "/tmp/nvr.cfg";
    std::wstring path;
    // The first argument selects opening when true and saving when false, which the recorded save
    // flag confirms for both calls.
    ASSERT_EQ(nvr::BrowseFile(false, L"cfg", L"backup.cfg", L"Config (*.cfg)|*.cfg||", path), 1);
    EXPECT_EQ(path, L"/tmp/nvr.cfg");
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(dialog.asked[0].save);
    EXPECT_TRUE(dialog.asked[0].flags & ui::kOfnOverwritePrompt);
    EXPECT_EQ(dialog.asked[0].defaultExt, "cfg");
    EXPECT_EQ(dialog.asked[0].fileName, "backup.cfg");
    // The filter is a list of description and pattern pairs split by bars; the Qt form keeps the
    // description, which already carries the pattern in brackets.
    EXPECT_EQ(ui::QtNameFilters(dialog.asked[0].filter), QStringList{"Config (*.cfg)"});
    dialog.answer.clear();
    // A preset value makes it visible that cancelling does not clear or replace the caller's path.
    path = L"kept";
    EXPECT_EQ(nvr::BrowseFile(true, L"", L"", L"", path), 0);
    EXPECT_EQ(path, L"kept");
    EXPECT_FALSE(dialog.asked[1].save);
}

TEST(Files, TheProgramsFolder) {
    std::wstring folder;
    ASSERT_EQ(nvr::GetExeFolder(folder), 1);
    char exe[4096] = {};
    // readlink writes no terminating zero, so the zeroed buffer and the byte held back keep exe a
    // valid C string.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string path(exe);
    EXPECT_EQ(platform::text::EncodeUtf8(folder), path.substr(0, path.rfind('/')));
    EXPECT_EQ(nvr::FolderOf(L"/usr/bin/app"), L"/usr/bin");
    EXPECT_EQ(nvr::FolderOf(L"app"), L"");
}

TEST(Fonts, TheFourSharedFontsKeepTheirPixelSizes) {
    guitest::App();
    nvr::CreateSharedFonts();
    nvr::CreateSharedFonts();  // a second holder
    const std::pair<const QFont*, std::pair<int, int>> fonts[] = {
        {&nvr::CaptionFont(), {15, 600}},
        {&nvr::RegularFont(), {15, 400}},
        {&nvr::SecondBoldFont(), {15, 600}},
        {&nvr::SmallFont(), {13, 400}},
    };
    for (const auto& [font, size] : fonts) {
        EXPECT_EQ(font->pixelSize(), size.first);
        EXPECT_EQ(font->weight(), size.second);
        EXPECT_FALSE(font->family().isEmpty());
    }
    nvr::DeleteSharedFonts();
    // One of the two holds is still outstanding here, so the font must keep its size; the next
    // call balances the other create.
    EXPECT_EQ(nvr::RegularFont().pixelSize(), 15);
    nvr::DeleteSharedFonts();
    EXPECT_EQ(nvr::LoadHandCursor().shape(), Qt::PointingHandCursor);
    // CaptionFont() is used after the last release, so the accessor has to return a usable font
    // even then. Glyph widths vary with the installed fonts, hence a comparison rather than fixed
    // numbers.
    const QSize wide = nvr::MeasureText(nvr::CaptionFont(), L"Camera Registration");
    const QSize narrow = nvr::MeasureText(nvr::CaptionFont(), L"Log");
    EXPECT_GT(wide.width(), narrow.width());
    EXPECT_GE(wide.height(), 15);
}

QImage Canvas(int w, int h, QColor colour = QColor(83, 83, 83)) {
    // A new QImage holds undefined pixels until it is filled. RGB32 has no transparency, so
    // colours read back can be compared exactly.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Whether any pixel of the rectangle is (or, with differs, is not) the colour.
bool Any(const QImage& image, const QRect& area, QColor colour, bool differs = false) {
    // QRect's bottom() and right() are inclusive: QRect(0, 0, 29, 34) covers x 0 to 28 and y 0 to
    // 33. Areas must lie inside the image, since a pixel outside reads as an invalid colour and
    // would count as different.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixelColor(x, y) == colour) != differs) return true;
    return false;
}
// Needs one pixel of exactly this colour; blended edge pixels of smoothed text do not count.
bool Has(const QImage& image, const QRect& area, QColor colour) {
    return Any(image, area, colour);
}
// Any change from the background counts, blended edges included, so a false result means the area
// was left as it was.
bool Painted(const QImage& image, const QRect& area, QColor background) {
    return Any(image, area, background, true);
}

TEST(Painting, FillAndBorderWithoutTopEdge) {
    guitest::App();
    // White differs from the fill colour, so a FillDC that did nothing would be noticed.
    QImage image = Canvas(40, 30, Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&image);
        nvr::FillDC(p, QColor(83, 83, 83));
        nvr::DrawBorder(p);
    }
    const QColor black(Qt::black), fill(83, 83, 83);
    EXPECT_EQ(image.pixelColor(1, 1), black);    // left edge, from (1, 1)
    EXPECT_EQ(image.pixelColor(1, 28), black);   // down to height - 2
    EXPECT_EQ(image.pixelColor(20, 29), black);  // bottom edge
    EXPECT_EQ(image.pixelColor(39, 15), black);  // right edge
    EXPECT_EQ(image.pixelColor(39, 2), black);
    EXPECT_EQ(image.pixelColor(39, 1), fill);  // up to 2 only
    EXPECT_EQ(image.pixelColor(20, 1), fill);  // no top edge
    EXPECT_EQ(image.pixelColor(20, 0), fill);
    EXPECT_EQ(image.pixelColor(0, 15), fill);
    EXPECT_EQ(image.pixelColor(20, 15), fill);
}

TEST(Painting, GroupCaptionDrawsCaptionLineAndPanelAndReturnsTheInnerArea) {
    guitest::App();
    const QColor background(83, 83, 83), group(100, 100, 100);
    QImage image = Canvas(400, 200, background);
    // The rectangle is both input and output: left moves in by 10, top down by 25 and right in by
    // 20, while bottom stays at 190.
    nvr::Rect rect{20, 10, 380, 190};
    {
        QPainter p(&image);
        nvr::DrawGroupCaption(p, group, L"Network", rect);
    }
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 35);
    EXPECT_EQ(rect.right, 360);
    EXPECT_EQ(rect.bottom, 190);
    // Caption size depends on the font in use, so the expected line position is derived from the
    // same measurement rather than written as a number.
    const int textWidth = nvr::MeasureText(nvr::CaptionFont(), L"Network").width();
    const int lineY = 10 + nvr::MeasureText(nvr::CaptionFont(), L"Network").height() / 2 + 1;
    // The caption in the label colour's neighbourhood, left of the line.
    EXPECT_TRUE(Painted(image, QRect(30, 10, textWidth, 20), background));
    EXPECT_FALSE(Painted(image, QRect(0, 0, 29, 34), background));
    // The line: two pixels high from 10 after the caption to the right edge.
    EXPECT_EQ(image.pixelColor(30 + textWidth + 12, lineY), group);
    EXPECT_EQ(image.pixelColor(355, lineY + 1), group);
    // Five pixels after the caption is still inside the 10-pixel gap, and x 365 below lies beyond
    // the inner right edge at 360.
    EXPECT_EQ(image.pixelColor(30 + textWidth + 5, lineY), background);
    EXPECT_EQ(image.pixelColor(365, lineY), background);
    // The panel fills the inner area; nothing right of it.
    EXPECT_EQ(image.pixelColor(200, 100), group);
    EXPECT_EQ(image.pixelColor(35, 40), group);
    EXPECT_EQ(image.pixelColor(370, 100), background);
    // Row 30 falls between the line and the panel, which starts at 35.
    EXPECT_EQ(image.pixelColor(200, 30), background);
}

TEST(Painting, RowsAndLabelsGoWhereTheyAreAsked) {
    guitest::App();
    const QColor background(83, 83, 83), colour(0, 144, 255);
    QImage image = Canvas(400, 200, background);
    const std::wstring rows[] = {L"First", L"Second"};
    {
        QPainter p(&image);
        nvr::DrawTextRows(nullptr, 1, p, rows, 2, 40, 150, 30, colour, Qt::AlignLeft);
        nvr::DrawLabel(L"Label", p, nvr::Rect{250, 150, 350, 170}, nullptr, Qt::AlignRight);
    }
    // Level 1: rows start at x 70; row 0 at 40..60, row 1 at 70..90.
    EXPECT_TRUE(Painted(image, QRect(70, 40, 150, 20), background));
    EXPECT_TRUE(Painted(image, QRect(70, 70, 150, 20), background));
    EXPECT_FALSE(Painted(image, QRect(0, 0, 69, 150), background));
    // Covers y 61 to 68, the gap between the two rows, which must stay blank.
    EXPECT_FALSE(Painted(image, QRect(70, 61, 150, 8), background));
    EXPECT_TRUE(Has(image, QRect(70, 40, 150, 50), colour));
    // The label in the label colour, right-aligned.
    EXPECT_TRUE(Has(image, QRect(300, 150, 50, 20), nvr::kLabelColor));
    // Right alignment leaves the left end of the 100-pixel box empty, while the check above finds
    // the text in its right half.
    EXPECT_FALSE(Painted(image, QRect(250, 150, 10, 20), background));
    EXPECT_FALSE(Painted(image, QRect(250, 100, 150, 49), background));
}

}  // namespace utilities_test
