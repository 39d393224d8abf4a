// Every text of every shipped language file is drawn with real glyphs in the
// fonts the program paints with (their fall-backs included): no character
// comes out as the empty box of a missing glyph.

#include "app/language/lang_ini.h"
#include "app/language/language_choice.h"
#include "app/paths/state_paths.h"
#include "tests/ui/gui_test.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <set>

namespace language_fonts_test {

// The plain face of every control and its bold form (group rows, prompt titles).
std::vector<QFont> ProgramFonts() {
    std::vector<QFont> fonts;
    std::set<QString> seen;
    for (const char* kind : {"QWidget", "QMenu", "QHeaderView", "QPushButton"}) {
        QFont font = QApplication::font(kind);
        for (bool bold : {false, true}) {
            font.setBold(bold);
            if (seen.insert(font.key()).second) fonts.push_back(font);
        }
    }
    return fonts;
}

// True when the layout of the one character in font draws no missing-glyph box.
bool Drawn(char32_t code, const QFont& font) {
    QTextLayout layout(QString::fromUcs4(&code, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty()) return false;
    for (const QGlyphRun& run : runs)
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return false;
    return true;
}

std::set<char32_t> Characters(const corvexa::CLangIni& lang) {
    std::set<char32_t> out;
    for (const std::u16string& value : lang.Values())
        for (char32_t code : QString::fromStdU16String(value).toUcs4())
            if (code >= 0x20 && code != 0xFEFF) out.insert(code);
    return out;
}

TEST(LanguageFonts, EveryCharacterOfEveryShippedLanguageHasAGlyph) {
    guitest::App();
    for (int language : {corvexa::kEnglish, corvexa::kKorean, corvexa::kRussian, corvexa::kJapanese}) {
        const char* file = corvexa::LanguageFileName(language);
        corvexa::CLangIni lang;
        ASSERT_TRUE(lang.Load(corvexa::FindDataFile(file))) << file;
        const std::set<char32_t> characters = Characters(lang);
        EXPECT_GT(characters.size(), 40u) << file << " holds the program's texts";
        for (const QFont& font : ProgramFonts()) {
            int missing = 0;
            for (char32_t code : characters) {
                if (Drawn(code, font)) continue;
                // One line per character, and only the first few of a file.
                if (++missing <= 5)
                    ADD_FAILURE() << file << ": \"" << QString::fromUcs4(&code, 1).toStdString() << "\" (U+"
                                  << std::hex << static_cast<unsigned>(code) << std::dec
                                  << ") has no glyph in \"" << font.family().toStdString() << "\""
                                  << (font.bold() ? " bold" : "");
            }
            EXPECT_EQ(missing, 0) << file << " in \"" << font.family().toStdString() << "\"";
        }
    }
}

}  // namespace language_fonts_test
