#pragma once
// The main dialog's page tree: 48 rows, six sections each followed by its
// pages, some pages under two sections. Labels are replaced by language
// strings when the dialog opens, and the recorder's facts hide or relabel
// rows by label, so every row of that label is affected.

#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace nvr {

class CMultiLang;
class CSubSetup;
struct RecorderFacts;

// Row kinds 1-6 are the sections; 7-40 the pages, one page object per kind.
enum PageKind : int {
    kPageEasyInstall = 7,
    kPageCameraRegistration = 8,
    kPageCameraStatus = 9,
    kPageStorage = 10,
    kPageRecord = 11,
    kPageArchive = 12,
    kPageAlarm = 13,
    kPageNvrAlarm = 14,
    kPageMotion = 15,
    kPageVideoLoss = 16,
    kPageEventSystem = 17,
    kPageTextIn = 18,
    kPageTextInOsd = 19,
    kPageInternet = 21,
    kPageIntranet = 22,
    kPageWireless = 23,
    kPageService = 24,
    kPageIpFiltering = 25,
    kPageSmtp = 26,
    kPageNotificationServer = 27,
    kPageDdns = 28,
    kPageUpnp = 29,
    kPageQos = 30,
    kPageNatTraversal = 31,
    kPageZeroconf = 32,
    kPageBonjour = 33,
    kPageInformation = 34,
    kPageUser = 35,
    kPageDateTime = 36,
    kPageNvrUpgrade = 37,
    kPageBackupRestore = 38,
    kPageMaintenance = 39,
    kPageLog = 40,
    // Pages without a row of their own.
    kPageEventLog = 41,
    kPageEmpty = 42,
    // Made by no dialog: nothing shows the camera firmware page.
    kPageCameraUpgrade = 43,
};

struct PageTreeRow {
    std::wstring label;
    int stringId = 0;
    int kind = 0;
    int children = 0;  // rows that follow as its children (sections only)
    CSubSetup* page = nullptr;
    QTreeWidgetItem* item = nullptr;
    int shown = 1;
};

// The 48 rows with their English labels, no pages, all shown.
std::vector<PageTreeRow> MakePageTreeRows();
// Every label becomes its language string ("" when the table lacks it).
void TranslateRows(std::vector<PageTreeRow>& rows, const CMultiLang& lang);
// Rows whose label equals label (any case) are shown or hidden, or relabelled.
void SetRowShown(std::vector<PageTreeRow>& rows, int shown, const std::wstring& label);
void RenameRow(std::vector<PageTreeRow>& rows, const std::wstring& newLabel, const std::wstring& label);
// The rows the recorder's LAN ports, options and alarm inputs hide or relabel.
void ApplyRecorderFacts(std::vector<PageTreeRow>& rows, const RecorderFacts& facts, const CMultiLang& lang);
// Inserts count rows from first (with their children) under parent (null:
// top level), skipping hidden ones; the row index is each item's data.
// Returns the index after the last row handled.
size_t InsertTreeRows(QTreeWidget* tree, std::vector<PageTreeRow>& rows, size_t first, int count,
                      QTreeWidgetItem* parent);
// The row index an item carries.
int RowOfItem(const QTreeWidgetItem* item);

}  // namespace nvr
