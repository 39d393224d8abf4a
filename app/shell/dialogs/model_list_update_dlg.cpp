/*
 * Offers a model list update from the server or from a local file, runs it on the calling thread
 * and shows the outcome. The radio pair is the only record of the chosen source: ShowMode reads it
 * to swap the controls, and OnUpdate reads it again to pick the updater call. Download steps
 * return through a callback to SetProgress, while results that need a message go to Report.
 */
#include "app/shell/dialogs/model_list_update_dlg.h"

#include <QProgressBar>

#include "app/shell/dialogs/dialog_texts.h"
#include "platform/ui/prompts.h"

namespace corvexa {

namespace {

using UpdateDlg = CModelListUpdateDlg;

// The path edit and the Find button share the progress bar's row, both spans running from 7 to
// 165, so only one set may show at a time. They start hidden because OnInitDialog selects Network.
ui::DialogTemplate UpdateTemplate() {
    using ui::Ctl;
    return {UpdateDlg::kIdd,
            QStringLiteral("Update Model List"),
            227,
            43,
            {
                {UpdateDlg::kIdNetwork, Ctl::Radio, QStringLiteral("Network"), {7, 7, 60, 10}, ui::kGroup},
                {UpdateDlg::kIdFile, Ctl::Radio, QStringLiteral("File"), {70, 7, 60, 10}},
                {UpdateDlg::kIdProgress, Ctl::Progress, QString(), {7, 22, 158, 14}},
                {UpdateDlg::kIdPath, Ctl::Edit, QString(), {7, 22, 110, 14}, ui::kHidden},
                {UpdateDlg::kIdFind, Ctl::Button, QStringLiteral("Find..."), {120, 22, 45, 14}, ui::kHidden},
                {UpdateDlg::kIdUpdate, Ctl::Button, QStringLiteral("Update"), {170, 22, 50, 14}},
            }};
}

}  // namespace

// The language table is kept as a plain pointer and not owned, so it must outlive the dialog.
CModelListUpdateDlg::CModelListUpdateDlg(QWidget* parent, const CLangIni* lang, std::string target,
                                         devices::UpdateServer server)
    : ui::Dialog(UpdateTemplate(), parent),
      lang_(lang),
      updater_(std::move(target)),
      server_(std::move(server)) {
    Bind(kIdNetwork, ui::kClicked, [this] { ShowMode(); });
    Bind(kIdFile, ui::kClicked, [this] { ShowMode(); });
    Bind(kIdFind, ui::kClicked, [this] { OnFind(); });
    Bind(kIdUpdate, ui::kClicked, [this] { OnUpdate(); });
}

// Gives an empty string when DialogLanguage finds no table.
QString CModelListUpdateDlg::Text(const char16_t* key) const {
    const CLangIni* lang = DialogLanguage(lang_);
    return lang ? DialogText(*lang, u"ModelListUpdateDialog", key) : QString();
}

bool CModelListUpdateDlg::OnInitDialog() {
    CheckRadioButton(kIdNetwork, kIdFile, kIdNetwork);
    // Without a table the template's English labels must stay; setting them through Text would
    // blank them.
    if (DialogLanguage(lang_)) {
        setWindowTitle(Text(u"DialogTitle"));
        SetDlgItemText(kIdNetwork, Text(u"Network"));
        SetDlgItemText(kIdFile, Text(u"File"));
        SetDlgItemText(kIdFind, Text(u"Find"));
        SetDlgItemText(kIdUpdate, Text(u"Update"));
    }
    SetProgress(0, QString());
    return true;
}

void CModelListUpdateDlg::ShowMode() {
    const bool network = GetCheckedRadioButton(kIdNetwork, kIdFile) == kIdNetwork;
    ShowDlgItem(kIdPath, !network);
    ShowDlgItem(kIdFind, !network);
    ShowDlgItem(kIdProgress, network);
}

void CModelListUpdateDlg::SetProgress(int position, const QString& caption) {
    auto* bar = Item<QProgressBar>(kIdProgress);
    if (!bar) return;
    bar->setValue(position);
    // ProgressText reads this property instead of the bar's format, so it returns the caption
    // exactly as it was passed in.
    bar->setProperty("caption", caption);
    QString format = caption;
    bar->setFormat(format.replace(QLatin1Char('%'), QStringLiteral("%%")));
    bar->setTextVisible(!caption.isEmpty());
    // The download blocks this thread: draw the step now.
    bar->repaint();
}

QString CModelListUpdateDlg::ProgressText() const {
    auto* bar = Item<QProgressBar>(kIdProgress);
    return bar ? bar->property("caption").toString() : QString();
}

int CModelListUpdateDlg::ProgressPosition() const {
    auto* bar = Item<QProgressBar>(kIdProgress);
    return bar ? bar->value() : 0;
}

void CModelListUpdateDlg::OnFind() {
    ui::FileDialogRequest request;
    request.owner = this;
    request.save = false;
    request.fileName = QStringLiteral("ModelList.xml");
    request.filter = QStringLiteral("Update File|*.xml||");
    request.flags = ui::kOfnFileMustExist | ui::kOfnHideReadOnly;
    QString path;
    // Cancelling leaves the path edit as it was, including a path typed by hand.
    if (ui::FileDialog(request, &path) == ui::kIdOk) SetDlgItemText(kIdPath, path);
}

void CModelListUpdateDlg::OnUpdate() {
    using devices::ModelListUpdateResult;
    ModelListUpdateResult result;
    if (GetCheckedRadioButton(kIdNetwork, kIdFile) == kIdNetwork) {
        // Each step arrives as a position and a text key; the key is looked up here, before
        // SetProgress draws it.
        result = updater_.UpdateFromServer(
            server_, [this](int position, const char16_t* key) { SetProgress(position, Text(key)); },
            pauseMs_);
        // A finished download says so on the bar only.
        if (result == ModelListUpdateResult::kComplete) return;
    } else {
        // No progress is reported for a file and the bar is hidden in this mode, so even a
        // complete result goes on to Report.
        result = updater_.UpdateFromFile(GetDlgItemText(kIdPath).toStdString());
    }
    Report(result);
}

void CModelListUpdateDlg::Report(devices::ModelListUpdateResult result) {
    // kNothing ends without a message, whichever source was used.
    if (result == devices::ModelListUpdateResult::kNothing) return;
    const char16_t* key = devices::ModelListUpdateMessageKey(result);
    ui::MessageBox(this, Text(key), QStringLiteral("Corvexa"), ui::kMbOk);
}

}  // namespace corvexa
