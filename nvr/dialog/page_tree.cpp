/*
 * Turns a fixed table of sections and pages into the rows of a QTreeWidget, adjusted to one
 * recorder. The rows are built in English, translated, hidden or relabelled from the recorder's
 * facts, and then inserted. The steps must run in that order: the facts find rows by their
 * translated label, and insertion reads the final label and shown flag. A row's position in the
 * vector is its identity, carried by its tree item, so rows must not be added, removed or
 * reordered after insertion.
 */
#include "nvr/dialog/page_tree.h"

#include <QString>
#include <QTreeWidget>

#include "nvr/core/multi_lang.h"
#include "nvr/core/recorder_facts.h"

namespace nvr {

namespace {

// Apart from 43, the new label for Alarm, these ids must equal the ones in kRowSpecs, since rows
// are found by comparing the translated texts.
constexpr int kIntranetString = 263;
constexpr int kWirelessString = 426;
constexpr int kArchiveString = 270;
constexpr int kNvrAlarmString = 46;
constexpr int kAlarmString = 271;
constexpr int kCameraAlarmString = 43;

struct RowSpec {
    const wchar_t* label;
    int stringId;
    int kind;
    int children;
};

// Each section's last number must equal the count of page rows right after it. Camera at index 10
// has 3, so its pages are 11 to 13 and Record starts at 14; a wrong count would shift every later
// section.
constexpr RowSpec kRowSpecs[] = {
    {L"Basic Configuration", 260, 1, 9},
    {L"Information", 261, kPageInformation, 0},
    {L"User", 56, kPageUser, 0},
    {L"Date / Time", 33, kPageDateTime, 0},
    {L"Internet", 262, kPageInternet, 0},
    {L"Intranet", 263, kPageIntranet, 0},
    {L"Wireless", 426, kPageWireless, 0},
    {L"Easy Install", 172, kPageEasyInstall, 0},
    {L"Camera Registration", 264, kPageCameraRegistration, 0},
    {L"Record Storage", 265, kPageStorage, 0},
    {L"Camera", 266, 2, 3},
    {L"Easy Install", 172, kPageEasyInstall, 0},
    {L"Camera Registration", 264, kPageCameraRegistration, 0},
    {L"Camera Status", 267, kPageCameraStatus, 0},
    {L"Record", 268, 3, 3},
    {L"Storage", 269, kPageStorage, 0},
    {L"Record", 268, kPageRecord, 0},
    {L"Archive", 270, kPageArchive, 0},
    {L"Event", 54, 4, 7},
    {L"Alarm", 271, kPageAlarm, 0},
    {L"NVR Alarm", 46, kPageNvrAlarm, 0},
    {L"Motion", 44, kPageMotion, 0},
    {L"Video Loss", 45, kPageVideoLoss, 0},
    {L"System", 272, kPageEventSystem, 0},
    {L"Text-In", 47, kPageTextIn, 0},
    {L"Text-In(OSD)", 446, kPageTextInOsd, 0},
    {L"Network", 273, 5, 13},
    {L"Internet", 262, kPageInternet, 0},
    {L"Intranet", 263, kPageIntranet, 0},
    {L"Wireless", 426, kPageWireless, 0},
    {L"Service", 274, kPageService, 0},
    {L"IP Filtering", 231, kPageIpFiltering, 0},
    {L"SMTP", 275, kPageSmtp, 0},
    {L"Notification Server", 461, kPageNotificationServer, 0},
    {L"DDNS", 277, kPageDdns, 0},
    {L"UPnP", 278, kPageUpnp, 0},
    {L"QoS", 279, kPageQos, 0},
    {L"NAT Traversal", 235, kPageNatTraversal, 0},
    {L"Zeroconf", 259, kPageZeroconf, 0},
    {L"Bonjour", 217, kPageBonjour, 0},
    {L"System", 272, 6, 7},
    {L"Information", 261, kPageInformation, 0},
    {L"User", 56, kPageUser, 0},
    {L"Date / Time", 33, kPageDateTime, 0},
    {L"NVR Upgrade", 280, kPageNvrUpgrade, 0},
    {L"Backup / Restore", 281, kPageBackupRestore, 0},
    {L"Maintenance", 282, kPageMaintenance, 0},
    {L"Log", 283, kPageLog, 0},
};

bool SameLabel(const std::wstring& a, const std::wstring& b) {
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<PageTreeRow> MakePageTreeRows() {
    std::vector<PageTreeRow> rows;
    for (const RowSpec& spec : kRowSpecs)
        rows.push_back(PageTreeRow{spec.label, spec.stringId, spec.kind, spec.children});
    return rows;
}

// Rows that share a string id keep sharing a label, which lets one call change a page under both
// of its sections.
void TranslateRows(std::vector<PageTreeRow>& rows, const CMultiLang& lang) {
    for (PageTreeRow& row : rows)
        row.label = lang.GetString(row.stringId);
}

void SetRowShown(std::vector<PageTreeRow>& rows, int shown, const std::wstring& label) {
    for (PageTreeRow& row : rows)
        if (SameLabel(row.label, label)) row.shown = shown;
}

void RenameRow(std::vector<PageTreeRow>& rows, const std::wstring& newLabel, const std::wstring& label) {
    for (PageTreeRow& row : rows)
        if (SameLabel(row.label, label)) row.label = newLabel;
}

// Needs freshly made and translated rows: only Wireless is ever switched back on here, so a second
// run with other facts would keep earlier hidden rows hidden.
void ApplyRecorderFacts(std::vector<PageTreeRow>& rows, const RecorderFacts& facts, const CMultiLang& lang) {
    const std::wstring intranet = lang.GetString(kIntranetString);
    const std::wstring wireless = lang.GetString(kWirelessString);
    // With two LAN ports, Wireless takes the place of Intranet or stays hidden itself. With any
    // other port count both go, even when the wireless fact is set. Hiding Intranet takes out rows
    // 5 and 28 together.
    if (facts.lanPortCount == 2 && facts.wireless) {
        SetRowShown(rows, 0, intranet);
        SetRowShown(rows, 1, wireless);
    } else if (facts.lanPortCount == 2) {
        SetRowShown(rows, 0, wireless);
    } else {
        SetRowShown(rows, 0, intranet);
        SetRowShown(rows, 0, wireless);
    }
    if (!facts.archivePage) SetRowShown(rows, 0, lang.GetString(kArchiveString));
    // Exactly two alarm inputs hide NVR Alarm and leave Alarm as it is; any other count keeps NVR
    // Alarm and gives Alarm the text of string 43.
    if (facts.alarmInCount == 2)
        SetRowShown(rows, 0, lang.GetString(kNvrAlarmString));
    else
        RenameRow(rows, lang.GetString(kCameraAlarmString), lang.GetString(kAlarmString));
}

size_t InsertTreeRows(QTreeWidget* tree, std::vector<PageTreeRow>& rows, size_t first, int count,
                      QTreeWidgetItem* parent) {
    size_t at = first;
    // count is the number of siblings at this level, not of all rows: six from index 0 covers the
    // whole table, because each pass also steps over a section's children. A hidden section at 14
    // with 3 children moves on to 18.
    for (int n = 0; n < count && at < rows.size(); ++n) {
        PageTreeRow& row = rows[at];
        QTreeWidgetItem* item = nullptr;
        if (row.shown) {
            item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
            item->setText(0, QString::fromStdWString(row.label));
            item->setData(0, Qt::UserRole, static_cast<int>(at));
            row.item = item;
        }
        // The children of a hidden row stay out with it.
        at = row.children > 0 && item != nullptr ? InsertTreeRows(tree, rows, at + 1, row.children, item)
                                                 : at + 1 + static_cast<size_t>(row.children);
    }
    return at;
}

// No item gives -1, the same value the main dialog starts its current row with.
int RowOfItem(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
}

}  // namespace nvr
