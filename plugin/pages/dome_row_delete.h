#pragma once
// The dome's deletes of a preset, an auto scan or a tour go through a read of the row made just before:
// a row goes only as the page showed it (its texts from the page's load, pick or saved values). A row
// another client changed since is a conflict: nothing is sent, and the user is told what the device
// holds now. A row the device no longer holds is not deleted again, and nothing is told. A read that
// fails sends nothing and is told.

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/setup_interface.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace setup {

struct DomeRow {
    QString name;                     // as the user knows it ("preset 3")
    QStringList keys;                 // the row's keys as the page's reads name them
    std::vector<DialogField> fields;  // how a conflict names and shows them
    DialogReadAgain read;             // the row now: RowPairs of its keys, Gone when the device holds none
};

// Reads row now and judges its delete against what page showed of it: Write when the delete may go;
// Gone, after which the page shows the row deleted; Conflict or ReadFailed, told.
DialogWrite::Outcome JudgeDomeDelete(CSetupInterface& page, const DomeRow& row);

// The pairs of reply's keys, "key=value&...", each as the device wrote it.
QString RowPairs(const SetupReply& reply, const QStringList& keys);

// The caption of control id in tpl: the static text placed just before it, without its "* " or "- "
// mark and with "&&" as "&".
QString CaptionOf(const ui::DialogTemplate& tpl, int id);

}  // namespace setup
