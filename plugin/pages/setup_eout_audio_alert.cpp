/*
 * Manages the device's numbered alert clips and the switch that enables them. LoadSetup rebuilds
 * the list with one row per slot, and the Test and Remove buttons act on the selected row, so row
 * index and slot number must stay one apart. Saving the page sends only the enable flag; a clip
 * goes up at once through its own Upload button. An upload and a successful Remove both reload the
 * page, so that the list follows what the device reports.
 */
#include "plugin/pages/setup_eout_audio_alert.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/upload_dialog.h"
#include "plugin/pages/report_grid.h"

#include <string>

namespace setup {

namespace {

const QString kAudioAlertPath = QStringLiteral("/event/audio_alert.php");
const QString kUploadPath = QStringLiteral("/event/audio_upload.php");

// The Ostrel build's box reads "Enable", and it has no size note.
ui::DialogTemplate AudioAlertTemplate(bool ostrel) {
    using ui::Ctl;
    ui::DialogTemplate tpl{CSetupEOutAudioAlert::kTemplateId, QString(), 0, 0, {}};
    auto& c = tpl.controls;
    c.push_back({2077, Ctl::Group, QStringLiteral("Audio Alert Setting"), {7, 7, 412, 118}});
    c.push_back({CSetupEOutAudioAlert::kIdEnable,
                 Ctl::Check,
                 ostrel ? QStringLiteral("Enable") : QStringLiteral("Enable audio alert"),
                 {15, 20, 150, 10}});
    // Ids run on from the first of each kind, so each kind needs kSlots consecutive ids. Rows are
    // 20 units apart: slot 1 has its edit at y 38, slot 2 at 58, with the label 2 lower and the
    // buttons 1 higher.
    for (int i = 0; i < CSetupEOutAudioAlert::kSlots; ++i) {
        const int y = 38 + i * 20;
        c.push_back({-1, Ctl::Static, QStringLiteral("Audio alert file %1").arg(i + 1), {15, y + 2, 75, 8}});
        c.push_back({CSetupEOutAudioAlert::kIdFile1 + i, Ctl::Edit, {}, {92, y, 200, 12}});
        c.push_back({CSetupEOutAudioAlert::kIdFind1 + i,
                     Ctl::Button,
                     QStringLiteral("Find..."),
                     {298, y - 1, 50, 14}});
        c.push_back({CSetupEOutAudioAlert::kIdUpload1 + i,
                     Ctl::Button,
                     QStringLiteral("Upload"),
                     {354, y - 1, 50, 14}});
    }
    // Created hidden; OnInitDialog shows it after a model check, and finds no such control in the
    // Ostrel build.
    if (!ostrel)
        c.push_back({CSetupEOutAudioAlert::kIdNote,
                     Ctl::Static,
                     QStringLiteral("* Note : Total file size must be less than 512KB."),
                     {15, 104, 300, 8},
                     ui::kHidden});
    c.push_back({2078, Ctl::Group, QStringLiteral("Audio Alert Test"), {7, 132, 412, 128}});
    c.push_back({CSetupEOutAudioAlert::kIdList, Ctl::Report, {}, {15, 145, 396, 84}});
    c.push_back({CSetupEOutAudioAlert::kIdTest, Ctl::Button, QStringLiteral("Test"), {298, 237, 50, 14}});
    c.push_back({CSetupEOutAudioAlert::kIdRemove, Ctl::Button, QStringLiteral("Remove"), {354, 237, 50, 14}});
    return tpl;
}

// The key of one slot: the prefix followed by the slot number.
std::string SlotKey(const char* prefix, int slot) {
    // Slot 2 with "audio_alert_file" gives "audio_alert_file2"; slot numbers start at 1.
    return prefix + std::to_string(slot);
}

}  // namespace

// The division drops the remainder: 1024 reads "1024 Bytes", while 1025 and 2047 both read "1 KB".
QString AudioClipSizeText(int size) {
    return size <= 1024 ? QStringLiteral("%1 Bytes").arg(size) : QStringLiteral("%1 KB").arg(size / 1024);
}

CSetupEOutAudioAlert::CSetupEOutAudioAlert(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, AudioAlertTemplate(owner->Build() == PluginBuild::Ostrel), owner) {
    for (int i = 0; i < kSlots; ++i) {
        // The index is captured by value, since the handlers run after the loop has ended; they
        // take slots from 1, hence i + 1.
        Bind(kIdFind1 + i, ui::kClicked, [this, i] { OnFind(i + 1); });
        Bind(kIdUpload1 + i, ui::kClicked, [this, i] { OnUpload(i + 1); });
    }
    Bind(kIdTest, ui::kClicked, [this] { SendForSelected("test"); });
    Bind(kIdRemove, ui::kClicked, [this] {
        // Reloads only after a request that succeeded; with no row selected nothing is sent and
        // the list stays.
        if (SendForSelected("remove")) Load();
    });
}

bool CSetupEOutAudioAlert::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    list->InsertColumn(0, QStringLiteral("Index"), 50);
    list->InsertColumn(1, QStringLiteral("Name"), 200);
    list->InsertColumn(2, QStringLiteral("Size"), 90);
    list->InsertColumn(3, QStringLiteral("Play Time"), 90);
    list->InsertColumn(4, QStringLiteral("Bitrate"), 90);
    ShowAsGrid(*list);
    if (GetDlgItem(kIdNote) && Owner()->CheckModelType(QStringLiteral("T1"), QStringLiteral("A")))
        ShowDlgItem(kIdNote, true);
    return true;
}

int CSetupEOutAudioAlert::LoadSetup() {
    SetCgiPath(kAudioAlertPath);
    SetupReply reply;
    // A failed load leaves the old rows in place, because the list is cleared only below this
    // point.
    if (!LoadReply(reply)) return 0;
    auto* list = Item<ui::ReportList>(kIdList);
    list->DeleteAllItems();
    ShowCheck(kIdEnable, reply.Text("audio_alert_enable"));
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString name = reply.Text(SlotKey("audio_alert_file", slot).c_str());
        const bool free = name.isEmpty();
        const QString size = AudioClipSizeText(reply.Int(SlotKey("audio_alert_size", slot).c_str()));
        const QString time = reply.Text(SlotKey("audio_alert_time", slot).c_str());
        const QString rate =
            reply.Text(SlotKey("audio_alert_bitrate", slot).c_str()) + QStringLiteral(" Kbps");
        // A free slot gets its row too: without it later rows would move up and SendForSelected
        // would name the wrong slot.
        const int row = list->InsertItem(slot - 1, QString::number(slot));
        const QString none = QStringLiteral("-");
        list->SetItemText(row, 1, free ? none : name);
        list->SetItemText(row, 2, free ? none : size);
        list->SetItemText(row, 3, free ? none : time);
        list->SetItemText(row, 4, rate);
    }
    return 1;
}

bool CSetupEOutAudioAlert::MakeSetupQuery(QString& query) {
    query = SetQuery({{QStringLiteral("method"), QStringLiteral("save")},
                      {QStringLiteral("audio_alert_enable"), CheckText(kIdEnable)}});
    return true;
}

void CSetupEOutAudioAlert::OnFind(int slot) {
    ui::FileDialogRequest request;
    request.owner = this;
    request.flags = ui::kOfnHideReadOnly;
    QString path;
    // Only fills in the edit; nothing is sent until Upload is clicked, and a cancelled dialog
    // leaves the earlier path.
    if (ui::FileDialog(request, &path) == ui::kIdOk) SetDlgItemText(kIdFile1 + slot - 1, path);
}

void CSetupEOutAudioAlert::OnUpload(int slot) {
    const int edit = kIdFile1 + slot - 1;
    const QString path = ReadableUploadPath(GetDlgItemText(edit));
    if (path.isEmpty()) return;
    CUploadDialog upload(this, Owner()->Build());
    upload.SetConnection(Owner()->Connection());
    // The slot is named twice and must match: slot 2 gives audio_alert_index=2 here and the file
    // entry audio_2 below. Connection, path and file are set before DoModal, which runs the
    // dialog.
    upload.cgiPath = kUploadPath + QStringLiteral("?app=set&audio_alert_index=%1").arg(slot);
    upload.AddFile(QStringLiteral("audio_%1").arg(slot), path);
    upload.DoModal();
    // The reload shows what the slot holds now, whatever the upload's outcome.
    SetDlgItemText(edit, QString());
    Load();
}

bool CSetupEOutAudioAlert::SendForSelected(const char* method) {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    // Calling front() on an empty vector is undefined, so this test must come first. With several
    // rows selected only the first one returned is used; row 2 is sent as slot 3.
    if (rows.empty()) return false;
    const QString query =
        SetQuery({{QStringLiteral("method"), QLatin1String(method)},
                  {QStringLiteral("audio_alert_index"), QString::number(rows.front() + 1)}});
    return Owner()->SendRequest(kAudioAlertPath, query, CMainDialog::kRequestTimeoutMs) != 0;
}

}  // namespace setup
