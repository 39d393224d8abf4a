/*
 * Moves backup and upload files between a device and the disk for the setup pages. For a backup,
 * the reply's header block yields a proposed name and extension, which a save dialog can then
 * offer before it returns the chosen path. In the other direction, an open dialog puts a path into
 * an edit, and the upload reads the path back from such an edit.
 */
#include "plugin/framework/maintenance_files.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/upload_dialog.h"

#include <QRegularExpression>

namespace setup {

namespace {

bool IsControlCharacter(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

}  // namespace

std::optional<BackupName> BackupNameFromHeaders(const QString& headers) {
    static const QString kMarker = QStringLiteral("filename=");
    const qsizetype at = headers.indexOf(kMarker);
    if (at < 0) return std::nullopt;
    QString name = headers.mid(at + kMarker.size());
    const qsizetype end = name.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0) name.truncate(end);
    // Quotes around the name (or around a path before it) are no part of it.
    name.removeIf([](QChar c) { return IsControlCharacter(c) || c == u'"'; });
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name. With one,
    // "/cfg/unit.bin" becomes "unit.bin", whose last dot then gives the extension ".bin".
    name = name.mid(name.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return BackupName{name, dot < 0 ? QString() : name.mid(dot)};
}

std::optional<QString> AskBackupTarget(CSetupInterface& page, const QString& fileName,
                                       const QString& extension, const QString& filter) {
    ui::FileDialogRequest request;
    request.owner = &page;
    request.save = true;
    request.filter = filter;
    // mid(1) turns ".bin" into "bin"; an empty extension stays empty.
    request.defaultExt = extension.mid(1);
    request.fileName = fileName;
    request.flags = ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt;
    QString path;
    if (ui::FileDialog(request, &path) != ui::kIdOk) return std::nullopt;
    return path;
}

void FindFileInto(CSetupInterface& page, int edit, const QString& filter) {
    ui::FileDialogRequest request;
    request.owner = &page;
    request.filter = filter;
    request.flags = ui::kOfnFileMustExist | ui::kOfnPathMustExist | ui::kOfnHideReadOnly;
    QString path;
    if (ui::FileDialog(request, &path) == ui::kIdOk) page.SetDlgItemText(edit, path);
}

std::optional<int> UploadEditFile(CSetupInterface& page, CUploadDialog& upload, int edit,
                                  const QString& cgiPath, const QString& field) {
    // The file is checked before upload is touched, so a failed check leaves the dialog as the
    // caller passed it.
    const QString file = ReadableUploadPath(page.GetDlgItemText(edit));
    if (file.isEmpty()) return std::nullopt;
    upload.SetConnection(page.Owner()->Connection());
    upload.cgiPath = cgiPath;
    upload.AddFile(field, file);
    return upload.DoModal();
}

}  // namespace setup
