/*
 * Checks a row's delete against a fresh read of that row, so that a row changed since the page
 * showed it is not silently removed. The shown texts and RowPairs write the row in the same
 * "key=value&..." form, keys in the order of DomeRow's list, which keeps the two sides comparable.
 */
#include "plugin/pages/dome_row_delete.h"

#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

// The row as the page showed it, keyed as a read of the row names it.
QString ShownRowPairs(const CSetupInterface& page, const QStringList& keys) {
    // A key the page has no shown text for is left out, not written as empty.
    QStringList pairs;
    for (const QString& key : keys)
        if (const QString* text = page.ShownText(key)) pairs.push_back(key + u'=' + *text);
    return pairs.join(u'&');
}

}  // namespace

DialogWrite::Outcome JudgeDomeDelete(CSetupInterface& page, const DomeRow& row) {
    DialogWrite write;
    write.Open(ShownRowPairs(page, row.keys), QString(), row.read);
    const DialogWrite::Result result = write.Delete();
    TellDialogOutcome(&page, *page.Owner(), row.name, QString(), row.fields, result, true);
    return result.outcome;
}

QString RowPairs(const SetupReply& reply, const QStringList& keys) {
    QStringList pairs;
    for (const QString& key : keys) {
        const QByteArray name = key.toLatin1();
        if (reply.Has(name.constData())) pairs.push_back(key + u'=' + reply.Text(name.constData()));
    }
    return pairs.join(u'&');
}

// The latest non-empty static wins: "- Day && Night" before the control gives "Day & Night". A
// static that carries id itself, with no caption found yet, does not end the search.
QString CaptionOf(const ui::DialogTemplate& tpl, int id) {
    QString caption;
    for (const ui::ControlSpec& control : tpl.controls) {
        if (control.id == id && !caption.isEmpty()) break;
        if (control.kind == ui::Ctl::Static && !control.text.isEmpty()) caption = control.text;
    }
    if (caption.startsWith(QStringLiteral("* ")) || caption.startsWith(QStringLiteral("- ")))
        caption = caption.mid(2);
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace setup
