#pragma once
// File work of the maintenance pages: the backup name a device proposes, a
// backup written whole or not at all, a file picked into a path edit, and
// the upload of the file such an edit names.

#include <QString>

#include "platform/ui/whole_file.h"

#include <optional>

namespace setup {

class CSetupInterface;
class CUploadDialog;

// What the save dialog proposes for a backup: the name and its extension (with its dot).
struct BackupName {
    QString name;
    QString extension;
};

// The name after the first "filename=" of a reply's header block, up to the
// line end: only its last path component, without control characters, so that
// a device cannot steer the save dialog out of its folder. Quotes stay. None
// without "filename=".
std::optional<BackupName> BackupNameFromHeaders(const QString& headers);

// A file-save dialog owned by page proposing fileName with extension (its dot
// dropped) as the default, under filter, asking before it overwrites: the
// chosen path, or none.
std::optional<QString> AskBackupTarget(CSetupInterface& page, const QString& fileName,
                                       const QString& extension, const QString& filter);

// A backup is written whole or not at all.
using ui::WriteWholeFile;

// A file-open dialog (file and path must exist, no read-only box) owned by
// page; the chosen path goes into the page's edit.
void FindFileInto(CSetupInterface& page, int edit, const QString& filter);

// Sends the file the page's edit names (blanks around it dropped) as the one
// part field of upload to cgiPath, on the page owner's connection: the
// dialog's result, or none when that file does not open for reading (nothing
// is sent then).
std::optional<int> UploadEditFile(CSetupInterface& page, CUploadDialog& upload, int edit,
                                  const QString& cgiPath, const QString& field);

}  // namespace setup
