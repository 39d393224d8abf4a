// The storage page against the simulated recorder: the list's rows, what a
// selected row shows, the network shares as the save sends them, formatting
// with the recorder's progress, unmounting, and when leaving asks.

#include <QScopeGuard>
#include <QTreeWidget>

#include "nvr/core/sub_setup.h"
#include "tests/nvr/network_page_helpers.h"
#include "tests/nvr/share_fields.h"

namespace storage_page_test {

using namespace nvrtest;
using namespace nvrtest::storage;

// Each test sets up a simulated recorder with a storage list, opens the real setup window on it,
// drives the Storage page through its controls, and then compares what the page showed with what
// the recorder received. RunStorage is the path nearly all tests take: it fills the recorder,
// starts it, opens the page and hands it to a script, so page checks sit inside the script and
// request checks follow it. StorageSaveTest adds RunShareCase, which ends each script with Apply
// and checks the whole save query. Prompts gather in a shared list, so a test that loops over
// several recorders clears it before each one.
class StoragePageTest : public NvrPageTest {
protected:
    // Starts a recorder listing storages (its "/config.txt" config when given)
    // and runs script on the Storage page.
    // The page tree's row of the page, in the window's language.
    QString storageRow = QStringLiteral("Storage");
    // The account, config and list are in place before Start, because the page reads the list as
    // soon as it opens. The script runs while the window is up; the page pointer is meant for use
    // inside it only, so tests copy out any value they compare later.
    void RunStorage(NvrRecorder& device, const std::vector<Pairs>& storages,
                    const std::function<void(QWidget*)>& script, const char* config = nullptr) {
        // The recorder gets the same account the window logs in with.
        device.SetAccount(kNvrUser, kNvrPassword);
        if (config != nullptr) device.state["config"] = QString::fromLatin1(config);
        device.SetTable(kListRead, StorageTable(storages));
        device.Start();
        // A fatal assertion inside a helper returns from that helper only. Without this check the
        // window would be opened on a recorder that failed to start.
        if (HasFatalFailure()) return;
        RunSetupOn(device, [&](QWidget* window) {
            // The row is found by its text, so storageRow has to be in the language the window
            // uses. A test that switches the language must set it first.
            Choose(window, storageRow);
            QWidget* page = ShownPage(window);
            ASSERT_NE(page, nullptr);
            script(page);
        });
    }
    // The request line of the last save, or "" when none was sent.
    static std::string LastSaveLine(const NvrRecorder& device) {
        // Reads records requests by their code, and the newest is last. A page that saved twice is
        // judged by its second save.
        const std::vector<RecordedRequest> saves = device.Reads(kSaveCode);
        return saves.empty() ? std::string() : saves.back().requestLine;
    }
    // query starts with the number of shares, followed by their fields, so "0" gives a complete
    // save of an empty share list.
    static std::string SaveLine(const std::string& query) {
        return "GET /setup.php?setup_code=2020100&storage_count=" + query + " HTTP/1.0";
    }
};

// Capacities arrive in KBytes and are divided by 1024 until they fit a unit: 3907018584 becomes
// 3.6 TBytes, 1023 stays in KBytes and 1024 turns into 1.0 MBytes. 1099511627776 is 1024 TBytes,
// past the last unit, and leaves the cell empty. Codes without a word, such as use 9 or status 8,
// also give an empty cell rather than a neighbour's word.
TEST_F(StoragePageTest, RowsShowEachStorageInTheListsWords) {
    struct Row {
        const char* name;
        Pairs storage;
        QStringList texts;
        // An invalid QVariant is what an item returns for a role that was never set, so an empty
        // value here checks that the page left the colour alone.
        QVariant colour;  // none: the list's own
    };
    // The first two rows both have current_recording 1, yet only the mounted disk gets the
    // recording colour. A current_mount of 1 wins: the row turns black and its status reads
    // Unmounted.
    const std::vector<Row> rows = {
        {"recorded disk",
         StorageFields(
             "sda", "1",
             {{"capacity", "3907018584"}, {"current_recording", "1"}, {"temperature_celsius", "38"}}),
         {"1", "M-sda", "3.6 TBytes", "SATA HDD", "Record", "Formatted", "38 - Good", "Good"},
         QColor(255, 80, 20)},
        {"unmounted USB disk",
         StorageFields(
             "usb", "3",
             {{"use", "3"}, {"temperature_status", "0"}, {"current_mount", "1"}, {"current_recording", "1"}}),
         {"2", "M-usb", "931.5 GBytes", "USB HDD", "Backup", "Unmounted", "N.A.", "N.A."},
         QColor(Qt::black)},
        {"bad share",
         ShareFields("nas", "1", "10.0.0.5", "rec",
                     {{"use", "2"},
                      {"status", "4"},
                      {"temperature_status", "2"},
                      {"temperature_celsius", "51"},
                      {"smart", "2"}}),
         {"3", "M-nas", "10.0 GBytes", "NAS", "Archive", "Disconnected", "51 - Bad", "Bad"},
         {}},
        {"values beyond the tables",
         StorageFields(
             "odd", "7",
             {{"capacity", "1099511627776"}, {"use", "9"}, {"status", "8"}, {"temperature_status", "3"}}),
         {"4", "M-odd", "", "", "", "", "", ""},
         {}},
        {"small stick",
         StorageFields("stick", "4", {{"capacity", "1000"}, {"use", "0"}, {"status", "1"}, {"smart", "5"}}),
         {"5", "M-stick", "1000.0 KBytes", "USB STICK", "None", "Unformatted", "40 - Good", ""},
         {}},
        {"optical drives",
         StorageFields("cd", "5", {{"capacity", "1023"}, {"use", "5"}, {"status", "7"}}),
         {"6", "M-cd", "1023.0 KBytes", "CD-ROM", "Not supported", "N.A.", "40 - Good", "Good"},
         {}},
        {"bad USB drive",
         StorageFields("ucd", "6", {{"capacity", "1024"}, {"use", "6"}, {"status", "5"}}),
         {"7", "M-ucd", "1.0 MBytes", "USB CD-ROM", "Bad", "Bad", "40 - Good", "Good"},
         {}},
        {"mounted USB disk without a status",
         StorageFields("usb2", "3", {{"status", "0"}, {"current_mount", "0"}}),
         {"8", "M-usb2", "931.5 GBytes", "USB HDD", "Record", "", "40 - Good", "Good"},
         {}},
    };
    // All rows go into one list, so the number in the first column follows from the position in
    // the table. Inserting a case in the middle shifts the numbers expected after it.
    std::vector<Pairs> storages;
    for (const Row& row : rows)
        storages.push_back(row.storage);
    NvrRecorder device;
    RunStorage(device, storages, [&](QWidget* page) {
        // This has to be fatal, since the loop below takes an item for every expected row and
        // would use a null one if the list were short.
        ASSERT_EQ(RowCount(page), static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(RowTexts(page, i), rows[i].texts);
            QTreeWidgetItem* item = StorageList(page)->topLevelItem(i);
            // The colour belongs to the whole row, so each of the eight columns must carry it.
            for (int column = 0; column < 8; ++column)
                EXPECT_EQ(item->data(column, Qt::ForegroundRole), rows[i].colour) << column;
        }
        QTreeWidgetItem* header = StorageList(page)->headerItem();
        EXPECT_EQ(header->text(7), "S.M.A.R.T");
        EXPECT_EQ(header->text(0), Text(37));
    });
    EXPECT_TRUE(PromptTexts().isEmpty());
}

// Two limits of loading: a list longer than the page holds is cut at 100 rows, and a refused read
// leaves the page empty and closed to edits.
TEST_F(StoragePageTest, AHundredStoragesAtMostAndNoListAfterAFailedRead) {
    std::vector<Pairs> many;
    // Names count from d0, so the hundredth storage is d99 and d100 is the one left out.
    for (int i = 0; i < 101; ++i)
        many.push_back(StorageFields("d" + std::to_string(i), "1"));
    NvrRecorder full;
    RunStorage(full, many, [&](QWidget* page) {
        EXPECT_EQ(RowCount(page), 100);
        EXPECT_EQ(RowTexts(page, 99).value(1), "M-d99");
    });

    // The list was never read: a save would replace the recorder's shares by none.
    NvrRecorder refusing;
    // The recorder does hold a share here, but its answer to the list read is replaced by a
    // refusal. Set before the start, it meets the page's first read.
    refusing.SetAnswer(kListRead, QJsonObject{{"body", "res=500"}});
    RunStorage(refusing, {ShareFields("nas", "1", "10.0.0.5", "rec")}, [&](QWidget* page) {
        EXPECT_EQ(RowCount(page), 0);
        // Add is tried with complete fields, so the row count of 0 comes from the failed read and
        // not from a missing value.
        TypeShare(page, "m", "10.0.0.9", "x", "u", "p");
        Press(page, kAddButton);
        EXPECT_EQ(RowCount(page), 0);
        PressDialogButton(page->window(), 3);
    });
    // The loading and Apply account for the two messages. Add says nothing, or there would be a
    // third.
    EXPECT_EQ(PromptTexts(), (QStringList{Text(116), Text(116)})) << "Apply says again that it was not read";
    EXPECT_EQ(LastSaveLine(refusing), "");
}

// The capacity box shows whole GBytes, cut and not rounded: 976762584 / 1048576 is 931.5 and shows
// as 931. It can be edited for shares only. Format and Unmount exclude each other in these cases:
// a mounted USB disk offers Unmount, while an unmounted one offers Format.
TEST_F(StoragePageTest, ASelectedRowShowsItsCapacityButtonsAndShareFields) {
    struct Shown {
        const char* name;
        Pairs storage;
        QString capacity;
        bool capacityEnabled, formatEnabled, unmountEnabled;
        QString protocol;
        QStringList fields;  // model, address, path, user, password
    };
    const QStringList blank = {"", "", "", "", ""};
    // A CIFS path comes from the recorder with doubled backslashes and is shown with single ones.
    // A share whose protocol is neither CIFS nor NFS shows its path untouched and no protocol.
    const std::vector<Shown> cases = {
        {"disk", StorageFields("sda", "1", {{"capacity", "3907018584"}}), "3726", false, true, false, "",
         blank},
        {"clip copy USB disk", StorageFields("usb", "3", {{"use", "4"}}), "931", false, false, true, "",
         blank},
        {"unmounted USB disk", StorageFields("usb", "3", {{"current_mount", "1"}}), "931", false, true, false,
         "", blank},
        {"CIFS share",
         ShareFields("a", "1", "10.0.0.5", "rec\\\\cam"),
         "10",
         true,
         true,
         false,
         "CIFS",
         {"M-a", "10.0.0.5", "rec\\cam", "user-a", "pw-a"}},
        {"NFS share",
         ShareFields("b", "2", "10.0.0.6", "exports/rec"),
         "10",
         true,
         true,
         false,
         "NFS",
         {"M-b", "10.0.0.6", "exports/rec", "user-b", "pw-b"}},
        {"share of no protocol",
         ShareFields("c", "0", "10.0.0.7", "x\\y"),
         "10",
         true,
         true,
         false,
         "",
         {"M-c", "10.0.0.7", "x\\y", "user-c", "pw-c"}},
    };
    std::vector<Pairs> storages;
    for (const Shown& c : cases)
        storages.push_back(c.storage);
    NvrRecorder device;
    RunStorage(
        device, storages,
        [&](QWidget* page) {
            // With no row selected the button is there but disabled. It is the UNMOUNTBUTTON
            // option in the config below that makes it visible.
            EXPECT_TRUE(FindCtrl(page, kUnmountButton)->isVisible());
            EXPECT_FALSE(ButtonEnabled(page, kUnmountButton));
            // The rows are selected one after another in the same window, so each selection must
            // also replace what the last one left. The share of no protocol follows the NFS one
            // and would still show "NFS" if the choice were not cleared.
            for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
                SCOPED_TRACE(cases[i].name);
                SelectRow(page, i);
                EXPECT_EQ(EditText(page, kCapacityEdit), cases[i].capacity);
                EXPECT_EQ(Enabled(page, kCapacityEdit), cases[i].capacityEnabled);
                EXPECT_EQ(ButtonEnabled(page, kFormatButton), cases[i].formatEnabled);
                EXPECT_EQ(ButtonEnabled(page, kUnmountButton), cases[i].unmountEnabled);
                EXPECT_EQ(ListChoice(page, kProtocolList), cases[i].protocol);
                EXPECT_EQ((QStringList{EditText(page, kModelEdit), EditText(page, kAddressEdit),
                                       EditText(page, kPathEdit), EditText(page, kUserEdit),
                                       EditText(page, kPasswordEdit)}),
                          cases[i].fields);
            }
        },
        "total_ch=16\r\noptions=UNMOUNTBUTTON\r\n");
    EXPECT_TRUE(PromptTexts().isEmpty());

    // The same kind of disk on a recorder without the option: the button stays hidden, although a
    // mounted USB disk could be unmounted.
    NvrRecorder plain;
    RunStorage(plain, {StorageFields("usb", "3")},
               [&](QWidget* page) { EXPECT_FALSE(FindCtrl(page, kUnmountButton)->isVisible()); });
}

// One load, share edits, Apply: what was told and the save's request line.
struct ShareCase {
    const char* name;
    std::vector<Pairs> storages;
    std::function<void(QWidget* page)> script;
    // Holds all messages from opening the page to the end of the Apply, in order. An empty list
    // demands that nothing was said.
    QStringList told;
    std::string query;  // after "storage_count="
};

// Covers what Apply writes. Disks share the list with the network shares but do not appear in the
// query, so most cases mix both to catch a row number used as a share number.
class StorageSaveTest : public StoragePageTest {
protected:
    // A list of 100 storages, the last a share: an added share is refused with told, and the save
    // sends the list as it was.
    static ShareCase FullListCase(const QString& told);
    // Opens a fresh window for the case, runs its script, presses Apply and compares the messages
    // and the save. Even a script that changed nothing or was refused must end in one save,
    // because the query is checked in every case.
    void RunShareCase(const ShareCase& c) {
        SCOPED_TRACE(c.name);
        // Prompts and host calls outlive a single window, and tests call this in a loop. Without
        // clearing them, the counts below would include those of the case before.
        prompts.clear();
        hostCalls().clear();
        NvrRecorder device;
        RunStorage(device, c.storages, [&](QWidget* page) {
            c.script(page);
            PressDialogButton(page->window(), 3);
        });
        EXPECT_EQ(PromptTexts(), c.told);
        // The request is checked at both ends: the line the recorder received here, and below it
        // the path that was reported through the host call.
        EXPECT_EQ(LastSaveLine(device), SaveLine(c.query));
        // The list is read just before the save, and again after it.
        EXPECT_EQ(device.Reads(kListRead).size(), 3u);
        // Fatal because the next line takes element 0. Exactly one call also rules out a save
        // reported twice.
        ASSERT_EQ(hostCalls().size(), 1u);
        EXPECT_EQ(hostCalls()[0].value1, "/setup.php?setup_code=2020100&storage_count=" + c.query);
    }
};

// These disks are put before and between shares to push the shares' row numbers away from their
// numbers in the save.
const Pairs kDiskA = StorageFields("sda", "1");
const Pairs kDiskB = StorageFields("sdb", "1");

// Builds one share's fields in the order the save sends them. m counts from 1 among the shares.
// Values are inserted as given, so the caller passes them already in their sent form: "cam%20room"
// for a model with a space, and CIFS paths with doubled backslashes.
std::string SharePart(int m, const std::string& name, const std::string& model, int nasType,
                      const std::string& address, const std::string& path, const std::string& user,
                      const std::string& password) {
    const std::string n = "&storage" + std::to_string(m);
    // For m = 1 this gives "&storage1_name=...&storage1_model=..." and so on. The leading "&" lets
    // parts be joined directly after the share count.
    return n + "_name=" + name + n + "_model=" + model + n + "_nas_type=" + std::to_string(nasType) + n +
           "_address=" + address + n + "_path=" + path + n + "_id=" + user + n + "_pw=" + password;
}

// 99 disks and one share make exactly 100 rows. The share is row 100 of the list but goes out as
// storage1, and the expected count is 1.
ShareCase StorageSaveTest::FullListCase(const QString& told) {
    std::vector<Pairs> full(99, kDiskA);
    full.push_back(ShareFields("last", "2", "10.0.0.9", "x"));
    return {"a full list takes no share",
            full,
            [](QWidget* page) {
                TypeShare(page, "m", "10.0.0.1", "y", "u", "p");
                Press(page, kAddButton);
                EXPECT_EQ(RowCount(page), 100);
            },
            {told},
            "1" + SharePart(1, "last", "M-last", 2, "10.0.0.9", "x", "user-last", "pw-last")};
}

// In the mixed case the list has a disk, a share, a disk and a share, so the new share lands in
// row 5 but is sent as storage3 and is named nas3. With no storage at all, the save still goes out
// with a count of 0.
TEST_F(StorageSaveTest, SharesAreNumberedAmongTheSharesOnly) {
    const ShareCase cases[] = {
        {"no storage at all", {}, [](QWidget* page) { EXPECT_EQ(RowCount(page), 0); }, {}, "0"},
        // The recorder's unnamed shares stay unnamed; only a share added here needs a name.
        {"unnamed shares between disks, one added",
         {kDiskA, ShareFields("", "1", "10.0.0.5", "rec\\\\a"), kDiskB,
          ShareFields("", "2", "10.0.0.6", "exp/b")},
         [](QWidget* page) {
             TypeShare(page, "m", "10.0.0.7", "c", "u", "p");
             Press(page, kAddButton);
         },
         {},
         "3" + SharePart(1, "", "M-", 1, "10.0.0.5", "rec\\\\a", "user-", "pw-") +
             SharePart(2, "", "M-", 2, "10.0.0.6", "exp/b", "user-", "pw-") +
             SharePart(3, "nas3", "m", 1, "10.0.0.7", "c", "u", "p")},
        FullListCase(Text(525)),
    };
    for (const ShareCase& c : cases)
        RunShareCase(c);
}

// The words that say the list is full come from the window's language, like its other messages.
TEST_F(StorageSaveTest, TheFullListIsToldInTheWindowsLanguage) {
    // The function is looked up by name in the loaded library, so the compiler cannot check the
    // cast. The signature written here must match the exported one.
    auto* useLanguage = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
    ASSERT_NE(useLanguage, nullptr);
    // Restores language 0 on every way out, including a failed assertion, so that later tests do
    // not run in a foreign language. It is created after the null check because it calls the
    // pointer.
    const auto english = qScopeGuard([&] { useLanguage(0); });
    EXPECT_EQ(Text(525), "The list already holds 100 storage devices.");
    for (const int language : {4, 3, 9}) {
        SCOPED_TRACE(nvr::GetLanguageCode(language));
        // The expected words come from a table loaded here from the program folder, independent of
        // the window. That way the test compares the window's message with the language file
        // itself.
        nvr::CMultiLang lang;
        ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(ProgramFolderUtf8()), language), 1);
        const QString told = QString::fromStdWString(lang.GetString(525));
        EXPECT_NE(told, Text(525)) << "not translated";
        // The language must be switched before RunShareCase opens its window, and storageRow must
        // hold that language's name of the page, or the page would not be found in the tree.
        useLanguage(language);
        storageRow = QString::fromStdWString(lang.GetString(269));
        RunShareCase(FullListCase(told));
    }
}

TEST_F(StorageSaveTest, AddedSharesTakeTheirProtocolsPathForm) {
    const Pairs existing = ShareFields("old", "1", "10.0.0.5", "rec\\\\cam");
    const std::string existingPart =
        SharePart(1, "old", "M-old", 1, "10.0.0.5", "rec\\\\cam", "user-old", "pw-old");
    const ShareCase cases[] = {
        {"CIFS by default, values encoded",
         {kDiskA},
         [](QWidget* page) {
             // No protocol is picked here, so the share takes CIFS, sent as type 1. In the save
             // the space and the "&" of the values are percent-encoded, while the backslashes of
             // the path go out as they are.
             TypeShare(page, "cam room", "10.0.0.9", "\\\\server\\rec\\", "nvr", "a&b c");
             Press(page, kAddButton);
             ASSERT_EQ(RowCount(page), 2);
             // The page fills in these state values itself, since the recorder has not seen the
             // share yet.
             EXPECT_EQ(RowTexts(page, 1), (QStringList{"2", "cam room", "0.0 KBytes", "NAS", "None",
                                                       "Disconnected", "N.A.", "N.A."}));
             SelectRow(page, 1);
             EXPECT_EQ(EditText(page, kPathEdit), "server\\rec");
             EXPECT_EQ(ListChoice(page, kProtocolList), "CIFS");
         },
         {},
         "1" + SharePart(1, "nas1", "cam%20room", 1, "10.0.0.9", "server\\\\rec", "nvr", "a%26b%20c")},
        {"CIFS a/b",
         {},
         [](QWidget* page) {
             // Row 0 of the protocol list is CIFS and is sent as type 1; row 1 is NFS and is sent
             // as type 2. The list index is not the value in the save.
             Pick(page, kProtocolList, 0);
             TypeShare(page, "m", "10.0.0.9", "a/b", "u", "p");
             Press(page, kAddButton);
             SelectRow(page, 0);
             EXPECT_EQ(EditText(page, kPathEdit), "a\\b");
         },
         {},
         "1" + SharePart(1, "nas1", "m", 1, "10.0.0.9", "a\\\\b", "u", "p")},
        {"NFS, the path shown again in its form",
         {},
         [](QWidget* page) {
             Type(page, kPathEdit, "\\exports\\\\rec\\");
             Pick(page, kProtocolList, 1);
             EXPECT_EQ(EditText(page, kPathEdit), "exports/rec");
             TypeShare(page, "m", "10.0.0.9", EditText(page, kPathEdit), "u", "p");
             Press(page, kAddButton);
         },
         {},
         "1" + SharePart(1, "nas1", "m", 2, "10.0.0.9", "exports/rec", "u", "p")},
        {"the same address and path in other case",
         {existing},
         [](QWidget* page) {
             // Duplicates are looked for after the path is brought into its form and without
             // regard to case: REC/CAM becomes REC\CAM and equals the existing rec\cam. The user,
             // password and model differ, so they do not count.
             TypeShare(page, "m", "10.0.0.5", "REC/CAM", "u", "p");
             Press(page, kAddButton);
             EXPECT_EQ(RowCount(page), 1);
         },
         {Text(122)},
         "1" + existingPart},
    };
    for (const ShareCase& c : cases)
        RunShareCase(c);
}

// Edits to existing shares. What the user did not touch must go out exactly as it was read, and a
// refused edit must leave the share as it was.
TEST_F(StorageSaveTest, ChangedAndRemovedSharesKeepTheirOwnValues) {
    const Pairs first = ShareFields("a", "1", "10.0.0.5", "rec");
    const Pairs second = ShareFields("b", "2", "10.0.0.6", "exp/b");
    const std::string firstPart = SharePart(1, "a", "M-a", 1, "10.0.0.5", "rec", "user-a", "pw-a");
    const ShareCase cases[] = {
        {"the first of two removed",
         {first, second},
         [](QWidget* page) {
             // After the removal the second share moves up: its row number becomes 1 and it is
             // sent as storage1, but with its own name "b" and its own values.
             SelectRow(page, 0);
             Press(page, kRemoveButton);
             EXPECT_EQ(RowCount(page), 1);
             EXPECT_EQ(RowTexts(page, 0).mid(0, 2), (QStringList{"1", "M-b"}));
         },
         {},
         "1" + SharePart(1, "b", "M-b", 2, "10.0.0.6", "exp/b", "user-b", "pw-b")},
        {"a disk is neither removed nor changed",
         {kDiskA, first},
         [](QWidget* page) {
             // Remove and Change each refuse the disk with the same message. Both are pressed in
             // one script, hence the message is expected twice.
             SelectRow(page, 0);
             Press(page, kRemoveButton);
             Press(page, kChangeButton);
             EXPECT_EQ(RowCount(page), 2);
         },
         {Text(123), Text(123)},
         "1" + firstPart},
        {"a changed share",
         {kDiskA, first},
         [](QWidget* page) {
             // The generated or given name is not an editable field here: the share is renamed in
             // the model column to "new", yet is still sent with the name "a".
             SelectRow(page, 1);
             Type(page, kAddressEdit, "10.0.0.8");
             Type(page, kModelEdit, "new");
             Press(page, kChangeButton);
             EXPECT_EQ(RowTexts(page, 1).value(1), "new");
         },
         {},
         "1" + SharePart(1, "a", "new", 1, "10.0.0.8", "rec", "user-a", "pw-a")},
        {"a change onto another share",
         {first, second},
         [](QWidget* page) {
             SelectRow(page, 1);
             Pick(page, kProtocolList, 0);
             Type(page, kAddressEdit, "10.0.0.5");
             Type(page, kPathEdit, "REC");
             Press(page, kChangeButton);
         },
         {Text(122)},
         "2" + firstPart + SharePart(2, "b", "M-b", 2, "10.0.0.6", "exp/b", "user-b", "pw-b")},
        {"a protocol no row stands for stays",
         {ShareFields("c", "3", "10.0.0.7", "x\\y")},
         [](QWidget* page) {
             // With no protocol row selected, Change must not fall back to CIFS. Type 3 goes out
             // again, and the path keeps its single backslash instead of being doubled.
             SelectRow(page, 0);
             EXPECT_EQ(ListChoice(page, kProtocolList), "");
             Type(page, kUserEdit, "other");
             Press(page, kChangeButton);
         },
         {},
         "1" + SharePart(1, "c", "M-c", 3, "10.0.0.7", "x\\y", "other", "pw-c")},
    };
    for (const ShareCase& c : cases)
        RunShareCase(c);
}

// A share is one unit, matched by its name in the list read just before the
// save: another client's shares and changes stay; a share both changed (unless
// alike), deleted by one and changed by the other, or added by both is told,
// the user's edits kept over the recorder's share, and a second Apply writes
// what the page shows. Checked on what the recorder holds.
TEST_F(StorageSaveTest, SharesGoOntoTheListAsTheRecorderHoldsItJustBeforeTheSave) {
    const Pairs nas1 = ShareFields("nas1", "1", "10.0.0.5", "rec");
    const Pairs other = ShareFields("Other-NAS", "1", "10.0.0.9", "other");
    // In the recorder's form (CIFS parts joined by two backslashes); the page and its texts show one.
    const Pairs moved = With(nas1, {{"path", "rec\\\\2"}, {"id", "someone"}});
    // Row 1 is nas1 in the list as the page loaded it. The edit comes before Apply reads the list
    // again, so this index holds even in the cases where the recorder's order has changed.
    const auto newPassword = [](QWidget* page) {
        SelectRow(page, 1);
        Type(page, kPasswordEdit, "secret");
        Press(page, kChangeButton);
        PressDialogButton(page->window(), 3);
    };
    // In the "moved" case the recorder has a new path and user while the page has a new password.
    // The first Apply tells this and writes nothing. The page then holds the recorder's path and
    // user with "secret" as password, and that mixture is what the second Apply writes.
    const struct {
        const char* name;
        std::vector<Pairs> meanwhile;
        std::vector<Pairs> held;       // shares after the first Apply
        std::vector<Pairs> heldAfter;  // after a second Apply
        // Covers both Applies. One message means that the second Apply went through; two mean that
        // it was refused again.
        QStringList told;
        // An index from 0, with -1 for no mark. A share the user deleted has no row left to mark,
        // so that case keeps -1 in spite of its conflict.
        int marked = -1;                                 // the row marked after the first Apply
        std::function<void(QWidget*)> script = nullptr;  // the user's edit (a new password for nas1 without)
    } cases[] = {
        {"another client added a share",
         {kDiskA, nas1, other},
         {kDiskA, With(nas1, {{"pw", "secret"}}), other},
         {kDiskA, With(nas1, {{"pw", "secret"}}), other},
         {}},
        {"another client moved the share whose password the user changed",
         {kDiskA, moved, other},
         {kDiskA, moved, other},
         {kDiskA, With(moved, {{"pw", "secret"}}), other},
         {Text(495) + "\nnas1: 10.0.0.5 rec\\2 someone"},
         1},
        {"the user alone",
         {kDiskA, nas1},
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {}},
        {"both alike",
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {}},
        {"both the password, otherwise: a conflict",
         {kDiskA, With(nas1, {{"pw", "theirs"}})},
         {kDiskA, With(nas1, {{"pw", "theirs"}})},
         {kDiskA, With(nas1, {{"pw", "secret"}})},
         {Text(495) + "\nnas1: 10.0.0.5 rec user-nas1"},
         1},
        {"a share inserted before the user's",
         {kDiskA, other, nas1},
         {kDiskA, other, With(nas1, {{"pw", "secret"}})},
         {kDiskA, other, With(nas1, {{"pw", "secret"}})},
         {}},
        {"the storage before the user's share removed",
         {nas1, other},
         {With(nas1, {{"pw", "secret"}}), other},
         {With(nas1, {{"pw", "secret"}}), other},
         {}},
        {"an added share another client added meanwhile, in another letter case",
         {kDiskA, nas1, other},
         {kDiskA, nas1, other},
         {kDiskA, nas1, other},
         {Text(nvr::kIdTakenString) + "\nOther-NAS: 10.0.0.9 other user-Other-NAS",
          Text(nvr::kIdTakenString) + "\nOther-NAS: 10.0.0.9 other user-Other-NAS"},
         3,
         [](QWidget* page) {
             // Add accepts the share because the page's list was loaded before Other-NAS appeared.
             // The clash comes up only when Apply reads the list again; the new share is then the
             // fourth row, after the other client's, and keeps its mark.
             TypeShare(page, "m", "10.0.0.9", "OTHER", "u", "p");
             Press(page, kAddButton);
             PressDialogButton(page->window(), 3);
         }},
        {"the user's share deleted meanwhile: told, and made again by the next Apply",
         {kDiskA, other},
         {kDiskA, other},
         {kDiskA, other, With(nas1, {{"pw", "secret"}})},
         {Text(495) + "\nnas1: 10.0.0.5 rec user-nas1: " + Text(nvr::kDeletedMeanwhileString)},
         2},
        {"a share the user deleted that another client changed: told, and deleted by the next Apply",
         {kDiskA, With(nas1, {{"path", "rec3"}})},
         {kDiskA, With(nas1, {{"path", "rec3"}})},
         {kDiskA},
         {Text(495) + "\nnas1: 10.0.0.5 rec3 user-nas1"},
         -1,
         [](QWidget* page) {
             // The page shows only the disk afterwards. The first Apply must not delete rec3,
             // which the user has never seen; the second may, since the message has named it.
             SelectRow(page, 1);
             Press(page, kRemoveButton);
             PressDialogButton(page->window(), 3);
         }},
    };
    // What a save leaves of a share: the fields it sends, and the recorder's own for the rest.
    const auto shares = nvrtest::SentShareFields;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        NvrRecorder device;
        RunStorage(device, {kDiskA, nas1}, [&](QWidget* page) {
            // The page has already loaded the old list at this point, so the change stays unseen
            // until Apply reads again. The recorder is running, so the table is followed by
            // Update, unlike in RunStorage, where it is set before the start.
            device.SetTable(kListRead, StorageTable(c.meanwhile));
            device.Update();
            if (c.script)
                c.script(page);
            else
                newPassword(page);
            EXPECT_EQ(shares(device.Held(kListRead)), shares(StorageTable(c.held)));
            // The mark follows the row number in the first column: marked = 1 expects "2 *" in the
            // second row. Checking every row also shows that no other share is marked.
            for (int row = 0; row < RowCount(page); ++row)
                EXPECT_EQ(RowTexts(page, row)[0], QString::number(row + 1) + (row == c.marked ? " *" : ""));
            // Nothing is edited between the two Applies, so the second result comes from what the
            // first one left on the page.
            PressDialogButton(page->window(), 3);
            EXPECT_EQ(shares(device.Held(kListRead)), shares(StorageTable(c.heldAfter)));
        });
        EXPECT_EQ(PromptTexts(), c.told);
    }
}

// A list read just before the save with fewer storages than its count is cut:
// nothing is written, and the user is told.
TEST_F(StorageSaveTest, AListReadWithFewerStoragesThanItsCountWritesNothing) {
    const Pairs nas1 = ShareFields("nas1", "1", "10.0.0.5", "rec");
    prompts.clear();
    NvrRecorder device;
    RunStorage(device, {kDiskA, nas1}, [&](QWidget* page) {
        Pairs cut = StorageTable({kDiskA, nas1});
        // The first pair of the table is the storage count. It now says 3 while two storages
        // follow.
        cut[0].second = "3";
        device.SetTable(kListRead, cut);
        device.Update();
        // A real edit is made, so the missing save is due to the cut list and not to there being
        // nothing to write.
        SelectRow(page, 1);
        Type(page, kPasswordEdit, "secret");
        Press(page, kChangeButton);
        PressDialogButton(page->window(), 3);
    });
    EXPECT_EQ(PromptTexts(), (QStringList{Text(94)}));
    EXPECT_EQ(LastSaveLine(device), "");
}

// Refusals that need no request come first: no row, a share below 10 GB, or a backup disk the user
// does not agree to format. Only then is the format sent, and a failure answer leaves the row as
// Formatted.
TEST_F(StoragePageTest, FormatSendsTheStorageOrRefusesFirst) {
    struct FormatCase {
        const char* name;
        std::function<void(QWidget* page)> script;
        std::deque<int> answers;
        QStringList told;
        // No value means that no format request may reach the recorder at all.
        std::optional<std::string> sent;  // the format body
        // The index counts from 0, so this is the share. For the cases that format the disk in row
        // 0 it shows that the share's status is left alone.
        QString status;                   // of row 1 afterwards
        QJsonObject answer = {};          // the recorder's answer to the format
    };
    // A null text leaves the capacity box as the selection filled it. The values are captured by
    // copy because the returned script runs after this call has ended.
    const auto selectAndFormat = [](int row, const QString& gigabytes = QString()) {
        return [row, gigabytes](QWidget* page) {
            SelectRow(page, row);
            if (!gigabytes.isNull()) Type(page, kCapacityEdit, gigabytes);
            Press(page, kFormatButton);
        };
    };
    // The disk is sent with its listed capacity in KBytes, not with one computed from the box: 931
    // GB would give 976224256. For a share the typed size counts, so 10 gives 10 * 1048576 =
    // 10485760.
    const std::string diskBody =
        "setup_code=2020101&storage_name=disk%201&storage_model=M-disk%201"
        "&storage_capacity=976762584&storage_type=1&storage_use=";
    const FormatCase cases[] = {
        {"no row",
         [](QWidget* page) { Press(page, kFormatButton); },
         {},
         {Text(121)},
         std::nullopt,
         "Formatted"},
        {"a share below 10 GB", selectAndFormat(1, "9"), {}, {Text(119)}, std::nullopt, "Formatted"},
        {"a share of 10 GB",
         selectAndFormat(1, "10"),
         {},
         {},
         "setup_code=2020101&storage_name=nas&storage_model=M-nas&storage_capacity=10485760&storage_type=2"
         "&storage_use=1",
         "Formatting"},
        {"a backup disk, not agreed",
         selectAndFormat(0),
         {ui::kIdNo},
         {Text(120)},
         std::nullopt,
         "Formatted"},
        {"a backup disk, agreed", selectAndFormat(0), {ui::kIdYes}, {Text(120)}, diskBody + "3", "Formatted"},
        {"refused",
         selectAndFormat(1, "20"),
         {},
         {Text(118)},
         "setup_code=2020101&storage_name=nas&storage_model=M-nas&storage_capacity=20971520&storage_type=2"
         "&storage_use=1",
         "Formatted",
         QJsonObject{{"body", "res=500"}}},
        {"an error status whatever the body says",
         selectAndFormat(1, "20"),
         {},
         {Text(118) + " (HTTP 500)"},
         "setup_code=2020101&storage_name=nas&storage_model=M-nas&storage_capacity=20971520&storage_type=2"
         "&storage_use=1",
         "Formatted",
         QJsonObject{{"status", 500}, {"body", "res=200"}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // Queues the replies to the questions the page will ask. Only the backup disk asks one,
        // since its use is 3.
        answers = c.answers;
        NvrRecorder device;
        if (!c.answer.isEmpty()) device.SetAnswer(kFormatCode, c.answer);
        QString status;
        RunStorage(device,
                   {StorageFields("disk 1", "1", {{"use", "3"}}), ShareFields("nas", "1", "10.0.0.5", "rec")},
                   [&](QWidget* page) {
                       c.script(page);
                       status = StatusText(page, 1);
                   });
        EXPECT_EQ(PromptTexts(), c.told);
        EXPECT_EQ(status, c.status);
        const auto format = device.LastWrite(kFormatCode);
        // Fatal so that the body below is read only if a request exists. It fails both for a
        // missing format and for one sent after a refusal.
        ASSERT_EQ(format.has_value(), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(format->body, *c.sent);
        }
    }
}

// With format_polls at 3 the recorder answers three times that it is still formatting and ends on
// the fourth read. The click shows the plain word, the three answers add a space and then dots,
// and the end shows Formatted before the list is read again.
TEST_F(StoragePageTest, TheProgressIsFollowedUntilTheRecorderEndsTheFormat) {
    NvrRecorder device;
    device.state["storage"] = QJsonObject{{"format_polls", 3}};
    QStringList shown;
    RunStorage(device, {StorageFields("sda", "1")}, [&](QWidget* page) {
        QTreeWidget* list = StorageList(page);
        // Every text the status column of row 1 takes, until the list is read again.
        bool reloaded = false;
        // The texts are collected from the model's change signal, because each one stands only
        // until the next poll and could be missed by looking at the row now and then.
        QObject::connect(list->model(), &QAbstractItemModel::dataChanged, page,
                         [&, list](const QModelIndex& from, const QModelIndex&) {
                             // Reading the list again also sets the status column. Those changes
                             // are left out, so only the texts of the progress are compared.
                             if (reloaded || from.row() != 0 || from.column() != kStatusColumn) return;
                             shown << list->topLevelItem(0)->text(kStatusColumn);
                         });
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, page, [&] { reloaded = true; });
        SelectRow(page, 0);
        Press(page, kFormatButton);
        EXPECT_FALSE(ButtonEnabled(page, kFormatButton));
        // Two reads are the loading and the one after the format. The row count is awaited too, as
        // the request can be recorded before the page has filled its list from the answer.
        ASSERT_TRUE(
            RunEventsUntil([&] { return device.Reads(kListRead).size() == 2 && RowCount(page) == 1; }));
        EXPECT_EQ(StatusText(page, 0), "Formatted");
        EXPECT_TRUE(ButtonEnabled(page, kFormatButton));
    });
    const QString formatting = Text(290);
    EXPECT_EQ(shown,
              (QStringList{formatting, formatting + " ", formatting + " .", formatting + " ..", Text(291)}));
    EXPECT_EQ(device.Reads(kProgressRead).size(), 4u);
    EXPECT_TRUE(PromptTexts().isEmpty());
}

// A status of 2 in the loaded list is enough to start the polling. The formatting disk is the
// second row, so the progress must also be shown at the right row and not simply at the first.
TEST_F(StoragePageTest, AStorageFormattingAtLoadIsFollowedWithoutAClick) {
    NvrRecorder device;
    device.state["storage"] = QJsonObject{{"format_polls", 2}};
    RunStorage(device, {StorageFields("sda", "1"), StorageFields("sdb", "1", {{"status", "2"}})},
               [&](QWidget* page) {
                   EXPECT_EQ(StatusText(page, 1), Text(290));
                   ASSERT_TRUE(RunEventsUntil(
                       [&] { return device.Reads(kListRead).size() == 2 && RowCount(page) == 2; }));
                   EXPECT_EQ(StatusText(page, 1), Text(291));
               });
    // Two answers of "still formatting", then the end: the polling stops.
    EXPECT_EQ(device.Reads(kProgressRead).size(), 3u);
    // The page only follows the running format; it must not start another one.
    EXPECT_FALSE(device.LastWrite(kFormatCode).has_value());
}

// The window is driven through create, open and destroy here instead of RunStorage, because the
// handle has to live on after the window was closed.
TEST_F(StoragePageTest, ThePollingEndsWithTheWindow) {
    // So many answers of "still formatting" keep the format from ending by itself during the test.
    // If the reads stop, it is because of the closed window.
    recorder.state["storage"] = QJsonObject{{"format_polls", 1000}};
    recorder.SetTable(kListRead, StorageTable({StorageFields("sda", "1", {{"status", "2"}})}));
    recorder.Start();
    void* handle = create(3);
    WhenModalOtherThan(nullptr, [&](QWidget* window) {
        Choose(window, "Storage");
        // Closing before the first poll would prove nothing, so the test waits until the polling
        // is under way.
        ASSERT_TRUE(RunEventsUntil([&] { return !recorder.Reads(kProgressRead).empty(); }));
        PressDialogButton(window, 2);
    });
    EXPECT_EQ(open(handle, recorder.Host().c_str(), recorder.Port(), kNvrUser, kNvrPassword, nullptr, 0), 1);
    // The window still exists until it is deleted, but polls no more.
    const size_t polls = recorder.Reads(kProgressRead).size();
    // The wait keeps the event loop running, so a timer left active would fire and add a read. It
    // has to be longer than the time between two polls to mean anything.
    QTest::qWait(2500);
    EXPECT_EQ(recorder.Reads(kProgressRead).size(), polls);
    EXPECT_EQ(destroy(handle), 1);
}

// An accepted unmount changes the row at once: the status and colour turn to the unmounted look
// and the button is disabled. After a refusal nothing changes and the button stays available for
// another try. An HTTP error counts as a refusal even when the body says res=200.
TEST_F(StoragePageTest, UnmountSendsTheUsbDiskOrSaysWhy) {
    struct UnmountCase {
        const char* name;
        QJsonObject answer;
        QStringList told;
        QString status;
        QVariant colour;
    };
    const UnmountCase cases[] = {
        {"accepted", {}, {}, "Unmounted", QColor(Qt::black)},
        {"refused", QJsonObject{{"body", "res=500"}}, {Text(445)}, "Formatted", {}},
        {"an error status whatever the body says",
         QJsonObject{{"status", 500}, {"body", "res=200"}},
         {Text(445) + " (HTTP 500)"},
         "Formatted",
         {}},
    };
    for (const UnmountCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        NvrRecorder device;
        if (!c.answer.isEmpty()) device.SetAnswer(kUnmountCode, c.answer);
        QString status;
        QVariant colour;
        bool enabledAfter = true;
        RunStorage(
            device, {StorageFields("sda", "1"), StorageFields("usb", "3")},
            [&](QWidget* page) {
                // A SATA disk is selected first to show that the button depends on the selected
                // row and not just on the recorder's option.
                SelectRow(page, 0);
                EXPECT_FALSE(ButtonEnabled(page, kUnmountButton));
                SelectRow(page, 1);
                Press(page, kUnmountButton);
                status = StatusText(page, 1);
                colour = StorageList(page)->topLevelItem(1)->data(0, Qt::ForegroundRole);
                enabledAfter = ButtonEnabled(page, kUnmountButton);
            },
            "total_ch=16\r\noptions=UNMOUNTBUTTON\r\n");
        EXPECT_EQ(PromptTexts(), c.told);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(colour, c.colour);
        // An empty answer in the case stands for the recorder's own reply, which accepts the
        // unmount.
        EXPECT_EQ(enabledAfter, c.answer.isEmpty() ? false : true);
        const auto unmount = device.LastWrite(kUnmountCode);
        ASSERT_TRUE(unmount.has_value());
        EXPECT_EQ(unmount->body,
                  "setup_code=2020401&storage_name=usb&storage_model=M-usb&storage_capacity=976762584"
                  "&storage_type=3&storage_use=3");
    }
}

// The page asks only if the shares differ from those loaded. Passwords are compared exactly, so
// "PW-A" for "pw-a" is a change; addresses are compared without case, so "NAS.LOCAL" for
// "nas.local" is none, even though Change was pressed.
TEST_F(StoragePageTest, LeavingAsksOnlyAfterTheSharesChanged) {
    struct LeaveCase {
        const char* name;
        std::function<void(QWidget* page)> script;
        QStringList told;
    };
    const LeaveCase cases[] = {
        {"nothing changed", [](QWidget* page) { SelectRow(page, 0); }, {}},
        {"a share added",
         [](QWidget* page) {
             TypeShare(page, "m", "10.0.0.9", "x", "u", "p");
             Press(page, kAddButton);
         },
         {Text(93)}},
        {"a password's case",
         [](QWidget* page) {
             SelectRow(page, 1);
             Type(page, kPasswordEdit, "PW-A");
             Press(page, kChangeButton);
         },
         {Text(93)}},
        {"an address's case",
         [](QWidget* page) {
             SelectRow(page, 1);
             Type(page, kAddressEdit, "NAS.LOCAL");
             Press(page, kChangeButton);
         },
         {}},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // The reply is queued for every case. Where no question is expected it stays unused, and
        // an unexpected question would show up among the prompts.
        answers = {ui::kIdNo};
        NvrRecorder device;
        device.SetTable(kInformationRead, {{"model", "QV-7101"}});
        QString shownAfter;
        RunStorage(device, {StorageFields("sda", "1"), ShareFields("a", "1", "nas.local", "rec")},
                   [&](QWidget* page) {
                       c.script(page);
                       Choose(page->window(), "Information");
                       // The selected row of the page tree tells which page is up: Information if
                       // the page was left, Storage if the answer No held it back.
                       shownAfter = SelectedRow(page->window());
                   });
        EXPECT_EQ(PromptTexts(), c.told);
        // No keeps the changed page.
        EXPECT_EQ(shownAfter, c.told.isEmpty() ? Text(261) : Text(269));
    }
}

}  // namespace storage_page_test
