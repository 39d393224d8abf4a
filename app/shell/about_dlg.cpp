/*
 * Builds a small fixed dialog from a template and, while it is being initialised, replaces the
 * template's built-in title, product line and OK label with texts from the application's language
 * table.
 */
#include "app/shell/about_dlg.h"

#include "app/shell/corvexa_app.h"
#include "app/shell/version.h"

namespace corvexa {

namespace {

ui::DialogTemplate AboutTemplate() {
    return {CAboutDlg::kIdd,
            QStringLiteral("About Corvexa"),
            170,
            62,
            {
                {-1, ui::Ctl::Picture, QStringLiteral(":/corvexa/128.svg"), {14, 14, 21, 20}},
                {CAboutDlg::kIdProduct, ui::Ctl::Static, QStringLiteral("Corvexa"), {42, 14, 120, 8}},
                {ui::kIdOk, ui::Ctl::Button, QStringLiteral("OK"), {113, 41, 50, 14}, ui::kDefault},
            }};
}

}  // namespace

CAboutDlg::CAboutDlg(CCorvexaV2App& app, QWidget* parent) : ui::Dialog(AboutTemplate(), parent), app_(app) {}

bool CAboutDlg::OnInitDialog() {
    // Language texts are inserted as they are, never used as formats.
    const QString title = app_.Text(u"AboutDialog", u"CorvexaTitle");
    const QString product = app_.Text(u"Client", u"CorvexaName");
    setWindowTitle(title);
    // The version is added here, so the language text must hold the name alone: a name of Foo is
    // shown as Foo v. followed directly by kFileVersionText.
    SetDlgItemText(kIdProduct, product + QStringLiteral(" v.") + QLatin1String(kFileVersionText));
    SetDlgItemText(ui::kIdOk, app_.Text(u"AboutDialog", u"OK"));
    return true;
}

}  // namespace corvexa
