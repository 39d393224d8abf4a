// The small state files ("config", "language.txt") and where state and data live.

#include "app/language/language_choice.h"
#include "app/paths/state_paths.h"
#include "app/shell/core/window_rect.h"

#include "tests/support/process.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace state_files_test {

namespace fs = std::filesystem;
using corvexa::WindowRect;

TEST(ConfigFile, HoldsBottomTopLeftRightAsLittleEndianIntegers) {
    testsupport::TempDir dir;
    const std::string path = dir.File("config");
    ASSERT_TRUE(corvexa::WriteWindowRect(path, {700, 100, 50, 850}));
    // 700 is 0x2BC, so its bytes are BC 02 00 00, lowest first; 850 is 0x352 and gives 52 03 00
    // 00. The length 16 has to be passed, since the text would otherwise end at the first zero
    // byte.
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\xBC\x02\0\0\x64\0\0\0\x32\0\0\0\x52\x03\0\0", 16));
    EXPECT_EQ(corvexa::ReadWindowRect(path), (WindowRect{700, 100, 50, 850}));

    // Negative values and both ends of the int range come back unchanged. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    const WindowRect odd{-1, -2147483647 - 1, 2147483647, -300};
    ASSERT_TRUE(corvexa::WriteWindowRect(path, odd));
    EXPECT_EQ(corvexa::ReadWindowRect(path), odd) << "values are kept whatever they are";
}

TEST(ConfigFile, ShortOrMissingFilesAreIgnoredAndLongOnesReadForTheirStart) {
    testsupport::TempDir dir;
    const std::string path = dir.File("config");
    EXPECT_EQ(corvexa::ReadWindowRect(path), std::nullopt);
    // Four integers take 16 bytes, so 15 is one short and gives no rectangle rather than a partly
    // filled one.
    testsupport::WriteFile(path, std::string(15, '\x01'));
    EXPECT_EQ(corvexa::ReadWindowRect(path), std::nullopt);
    testsupport::WriteFile(path, std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0trailing", 24));
    EXPECT_EQ(corvexa::ReadWindowRect(path), (WindowRect{1, 2, 3, 4}));
    EXPECT_FALSE(corvexa::WriteWindowRect(dir.File("missing/config"), {}));
}

TEST(LanguageChoice, IsOneDigitReadAsUtf16Text) {
    testsupport::TempDir dir;
    const std::string path = dir.File("language.txt");
    EXPECT_EQ(corvexa::ReadLanguageChoice(path), corvexa::kEnglish) << "no file";
    // A choice counts only when the whole text is one known digit. "3" with a zero byte after it
    // is that digit as a UTF-16 unit and is accepted, while two such units are not. The last
    // literal is split because "\05" would be read as one octal escape.
    const std::pair<std::string, int> cases[] = {
        {"0", corvexa::kEnglish},
        {"1", corvexa::kKorean},
        {"2", corvexa::kRussian},
        {"3", corvexa::kJapanese},
        {"7", corvexa::kEnglish},
        {"12", corvexa::kEnglish},
        {"", corvexa::kEnglish},
        {std::string("3\0", 2), corvexa::kJapanese},
        {"x", corvexa::kEnglish},
        {std::string("2\0"
                     "5\0",
                     4),
         corvexa::kEnglish},
    };
    for (const auto& [bytes, language] : cases) {
        testsupport::WriteFile(path, bytes);
        EXPECT_EQ(corvexa::ReadLanguageChoice(path), language) << '"' << bytes << '"';
    }
    for (int language = 0; language < 4; ++language) {
        ASSERT_TRUE(corvexa::WriteLanguageChoice(path, language));
        EXPECT_EQ(testsupport::ReadFile(path), std::string(1, static_cast<char>('0' + language)));
        EXPECT_EQ(corvexa::ReadLanguageChoice(path), language);
    }
    EXPECT_STREQ(corvexa::LanguageFileName(corvexa::kRussian), "KV_Russian.ini");
    EXPECT_STREQ(corvexa::LanguageFileName(9), "KV_English.ini");
}

// Sets one environment variable, or removes it when value is null, and puts the earlier state back
// at the end of the scope. Only the name's pointer is kept, so the name must outlive the object;
// the literals used here do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, as the pointer from getenv can go stale once setenv runs.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StatePaths, FollowTheXdgFoldersAndIgnoreRelativeOnes) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.Path().c_str());
    {
        ScopedEnv config("XDG_CONFIG_HOME", (dir.Path() + "/cfg").c_str());
        ScopedEnv state("XDG_STATE_HOME", (dir.Path() + "/st").c_str());
        ScopedEnv runtime("XDG_RUNTIME_DIR", (dir.Path() + "/run").c_str());
        EXPECT_EQ(corvexa::ConfigDir(), dir.Path() + "/cfg/corvexa");
        EXPECT_EQ(corvexa::StateDir(), dir.Path() + "/st/corvexa");
        EXPECT_EQ(corvexa::RuntimeDir(), dir.Path() + "/run/corvexa");
    }
    // A relative value is treated as if absent, so the folder falls back to .config under HOME,
    // which still points at the temporary folder. Without XDG_RUNTIME_DIR the config folder stands
    // in for the runtime one.
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
    ScopedEnv state("XDG_STATE_HOME", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(corvexa::ConfigDir(), dir.Path() + "/.config/corvexa");
    EXPECT_EQ(corvexa::StateDir(), dir.Path() + "/.local/state/corvexa");
    EXPECT_EQ(corvexa::RuntimeDir(), corvexa::ConfigDir());
}

TEST(StatePaths, PrivateFoldersAreMadeForThisUserOnly) {
    testsupport::TempDir dir;
    // Neither a nor b exists yet, so the parents have to be made as well.
    const std::string target = dir.File("a/b/corvexa");
    ASSERT_TRUE(corvexa::EnsurePrivateDir(target));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    chmod(target.c_str(), 0755);
    EXPECT_TRUE(corvexa::EnsurePrivateDir(target));
    stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The link leads to a folder with the right mode, yet a link as the last step is refused.
    fs::create_symlink(target, dir.File("link"));
    EXPECT_FALSE(corvexa::EnsurePrivateDir(dir.File("link")));
}

TEST(StatePaths, DataFilesAreFoundBesideTheProgram) {
    EXPECT_FALSE(corvexa::ProgramDir().empty());
    EXPECT_EQ(corvexa::FindDataFile("KV_English.ini"), corvexa::ProgramDir() + "/KV_English.ini");
    EXPECT_TRUE(fs::exists(corvexa::FindDataFile("KV_English.ini")));
    // A missing file still yields the path beside the program, so callers have to check that it
    // exists.
    EXPECT_EQ(corvexa::FindDataFile("no-such-file"), corvexa::ProgramDir() + "/no-such-file");
}

}  // namespace state_files_test
