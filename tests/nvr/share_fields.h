/*
 * Builds the key and value tables a simulated recorder serves for its storages, drives the
 * matching page controls, and filters a table down to the share fields. Data starts as one field
 * list per storage, then StorageTable joins the lists into one numbered table. The page helpers
 * find their controls by id on each call and hold no state between calls. SentShareFields can cut
 * both the served table and a saved one to the same keys, so a test can compare the two.
 */
#pragma once
// The storage list as the simulated recorder holds it, the Storage page's list
// and share fields as a user works them, and what a storage save sends of each
// share: the tests compare it with what the recorder holds after the save.

#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstring>
#include <string>

#include "tests/nvr/network_page_helpers.h"
#include "tests/nvr/nvr_fixture.h"

namespace nvrtest {

// The Storage page's codes, controls and rows, named once for its tests.
namespace storage {

inline constexpr int kListRead = 1020100;
// The list read plus 1000000, the same step from read to write that the system event codes take in
// silent_recorder_test.cpp.
inline constexpr int kSaveCode = 2020100;
inline constexpr int kFormatCode = 2020101;
inline constexpr int kProgressRead = 1020101;
inline constexpr int kUnmountCode = 2020401;
inline constexpr int kListId = 1041;
inline constexpr int kFormatButton = 30000;
inline constexpr int kAddButton = 30001;
inline constexpr int kRemoveButton = 30002;
inline constexpr int kChangeButton = 30003;
inline constexpr int kUnmountButton = 30004;
inline constexpr int kCapacityEdit = 1017;
inline constexpr int kProtocolList = 1100;
inline constexpr int kModelEdit = 1012;
inline constexpr int kAddressEdit = 1013;
inline constexpr int kPathEdit = 1014;
inline constexpr int kUserEdit = 1076;
inline constexpr int kPasswordEdit = 1016;
// Counted from 0, so this is the sixth column.
inline constexpr int kStatusColumn = 5;
inline constexpr int kInformationRead = 1050100;

// One storage as the recorder lists it: every field it sends, with changes.
inline Pairs StorageFields(const std::string& name, const std::string& type, const Pairs& changes = {}) {
    Pairs fields = {{"name", name},
                    {"model", "M-" + name},
                    {"capacity", "976762584"},
                    {"type", type},
                    {"use", "1"},
                    {"status", "3"},
                    {"temperature_status", "1"},
                    {"temperature_celsius", "40"},
                    {"smart", "1"},
                    {"bad_status", "0"},
                    {"bad_percent", "0"},
                    {"current_recording", "0"},
                    {"start_dt", "2026-11-02"},
                    {"start_tm", "08:15:00"},
                    {"end_dt", "2026-12-14"},
                    {"end_tm", "12:00:05"},
                    {"nas_type", "0"},
                    {"address", ""},
                    {"path", ""},
                    {"id", ""},
                    {"pw", ""}};
    // Added before With runs, so that changes are applied to a list that already has this field.
    if (type == "3") fields.emplace_back("current_mount", "0");
    return With(fields, changes);
}
inline Pairs ShareFields(const std::string& name, const std::string& nasType, const std::string& address,
                         const std::string& path, const Pairs& changes = {}) {
    // The caller's changes go through the outer With, after the share's own values are in place.
    // The account is derived from the name, so each differently named share has its own: "nas1"
    // gives "user-nas1" and "pw-nas1".
    return With(StorageFields(name, "2",
                              {{"capacity", "10485760"},
                               {"temperature_status", "0"},
                               {"nas_type", nasType},
                               {"address", address},
                               {"path", path},
                               {"id", "user-" + name},
                               {"pw", "pw-" + name}}),
                changes);
}
// "storage_count" and every storage's "storage<n>_" keys, in order.
inline Pairs StorageTable(const std::vector<Pairs>& storages) {
    Pairs table = {{"storage_count", std::to_string(storages.size())}};
    // Keys count from 1 while the vector counts from 0: the second storage's name becomes
    // "storage2_name". An empty vector leaves just "storage_count" with "0".
    for (size_t i = 0; i < storages.size(); ++i)
        for (const auto& [field, value] : storages[i])
            table.emplace_back("storage" + std::to_string(i + 1) + "_" + field, value);
    return table;
}

inline QTreeWidget* StorageList(QWidget* page) {
    return FindCtrl<QTreeWidget>(page, kListId);
}
inline QStringList RowTexts(QWidget* page, int row) {
    return TreeRowTexts(StorageList(page), row);
}
inline QString StatusText(QWidget* page, int row) {
    // Rows count from 0, unlike the table's keys. Qt returns null for a row out of range, and the
    // marker text then shows up in a failed comparison.
    QTreeWidgetItem* item = StorageList(page)->topLevelItem(row);
    return item != nullptr ? item->text(kStatusColumn) : QString("<no row>");
}
inline int RowCount(QWidget* page) {
    return StorageList(page)->topLevelItemCount();
}
inline void SelectRow(QWidget* page, int row) {
    QTreeWidget* list = StorageList(page);
    // A fatal assertion returns from this helper alone; the calling test runs on unless it checks
    // for the failure.
    ASSERT_NE(list->topLevelItem(row), nullptr) << "no row " << row;
    list->setCurrentItem(list->topLevelItem(row));
    // Delivers events the selection has already posted, so their effects are in place before the
    // caller looks at the page. It does not wait for timers or replies.
    QCoreApplication::sendPostedEvents();
}
inline bool ButtonEnabled(QWidget* page, int id) {
    // False stands for a missing button as well as a disabled one, and Qt also reports a button as
    // disabled while a parent is.
    QWidget* button = FindCtrl(page, id);
    return button != nullptr && button->isEnabled();
}
// The share fields as typed by the user.
inline void TypeShare(QWidget* page, const QString& model, const QString& address, const QString& path,
                      const QString& user, const QString& password) {
    const std::pair<int, QString> fields[] = {{kModelEdit, model},
                                              {kAddressEdit, address},
                                              {kPathEdit, path},
                                              {kUserEdit, user},
                                              {kPasswordEdit, password}};
    for (const auto& [id, text] : fields) {
        auto* edit = FindCtrl<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        // Replaces the whole text and raises textChanged, not textEdited. Edits earlier in the
        // list stay filled if a later one is not found.
        edit->setText(text);
    }
}

}  // namespace storage

// The name, address, path, id and password of every storage in table.
inline Pairs SentShareFields(const Pairs& table) {
    Pairs kept;
    // Matches by key ending and keeps the table's order: for "storage1_pw", 11 characters long,
    // the last 3 are compared from position 8. No key can end in two of these suffixes, so none is
    // kept twice. The storage's type is not looked at, so disks contribute their fields too, while
    // "storage_count" and "storage1_nas_type" drop out.
    for (const auto& [key, value] : table)
        for (const char* field : {"_name", "_address", "_path", "_id", "_pw"})
            if (key.size() > std::strlen(field) &&
                key.compare(key.size() - std::strlen(field), std::string::npos, field) == 0)
                kept.emplace_back(key, value);
    return kept;
}

}  // namespace nvrtest
