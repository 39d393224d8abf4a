/*
 * Shows and saves the HTTP server that the device notifies about events, and lets the user try it
 * out. Fill copies the device's values into the fields and MakeSetupQuery sends the server
 * settings back. OnTest works beside that path: it sends the fields as they stand on the screen,
 * together with a message, without a save first.
 */
#include "plugin/pages/setup_eout_http.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_eout_test_send.h"

namespace setup {

namespace {

// The server group holds what is saved; the test group below it holds the message and the button.
// The controls carry no rectangles here.
ui::DialogTemplate HttpTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupEOutHTTP::kTemplateId,
        QString(),
        0,
        0,
        {
            {2072, Ctl::Group, QStringLiteral("HTTP Server Setting")},
            {CSetupEOutHTTP::kIdEnable, Ctl::Check, QStringLiteral("Enable HTTP server")},
            {-1, Ctl::Static, QStringLiteral("URL")},
            FilterEditSpec(CSetupEOutHTTP::kIdUrl),
            {-1, Ctl::Static, QStringLiteral("Port")},
            NumEditSpec(CSetupEOutHTTP::kIdPort, 0, 65535, ui::kNumber),
            {-1, Ctl::Static, QStringLiteral("User name")},
            FilterEditSpec(CSetupEOutHTTP::kIdUser),
            {-1, Ctl::Static, QStringLiteral("Password")},
            FilterEditSpec(CSetupEOutHTTP::kIdPassword, ui::kPassword),
            {2073, Ctl::Group, QStringLiteral("HTTP Server Test")},
            {-1, Ctl::Static, QStringLiteral("Send message")},
            FilterEditSpec(CSetupEOutHTTP::kIdMessage),
            {CSetupEOutHTTP::kIdTest, Ctl::Button, QStringLiteral("Test")},
        },
    };
}

}  // namespace

// The rule ties the four server fields to the enable box. The message field and the Test button
// are left out of it, so the box does not disable them.
CSetupEOutHTTP::CSetupEOutHTTP(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, HttpTemplate(), owner, QStringLiteral("/event/http_server.php"),
                    {{kIdEnable, {kIdUrl, kIdPort, kIdUser, kIdPassword}}}) {
    Bind(kIdTest, ui::kClicked, [this] { OnTest(); });
    // The server goes with its port, account and password.
    KeepGroups({
        {{QStringLiteral("http_nt_enable")}, QStringLiteral("Enable HTTP server"), {kIdEnable}},
        {{QStringLiteral("http_nt_server"), QStringLiteral("http_nt_port"), QStringLiteral("http_nt_user"),
          QStringLiteral("http_nt_pass")},
         QStringLiteral("HTTP server"),
         {kIdUrl, kIdPort, kIdUser, kIdPassword}},
    });
}

// The message is loaded like the other fields, although a save does not return it.
void CSetupEOutHTTP::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "http_nt_enable");
    SetDlgItemText(kIdUrl, reply.Text("http_nt_server"));
    SetDlgItemText(kIdUser, reply.Text("http_nt_user"));
    SetDlgItemText(kIdPassword, reply.Text("http_nt_pass"));
    SetDlgItemText(kIdMessage, reply.Text("http_nt_msg"));
    SetDlgItemText(kIdPort, reply.Text("http_nt_port"));
}

// Leaves out "http_nt_msg", so a message typed for a test is not stored by a save. The server
// fields go out whatever the state of the enable box.
bool CSetupEOutHTTP::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set") + QueryPair("http_nt_enable", CheckText(kIdEnable)) +
            QueryPair("http_nt_server", GetDlgItemText(kIdUrl)) +
            QueryPair("http_nt_user", GetDlgItemText(kIdUser)) +
            QueryPair("http_nt_pass", GetDlgItemText(kIdPassword)) +
            QueryPair("http_nt_port", GetDlgItemText(kIdPort));
    return true;
}

// Reads the fields at the moment of the click, so edits that were not saved take part in the test.
// The enable key is fixed at 1 instead of being taken from the box.
void CSetupEOutHTTP::OnTest() {
    // The test goes out whether or not notification is enabled; it names no port.
    RunActionTest(*this, {QStringLiteral("Test HTTP Notify"),
                          QStringLiteral("Sending test HTTP Server is need time about 10 seconds."),
                          QStringLiteral("app=set&method=test&http_nt_enable=1") +
                              QueryPair("http_nt_server", GetDlgItemText(kIdUrl)) +
                              QueryPair("http_nt_user", GetDlgItemText(kIdUser)) +
                              QueryPair("http_nt_pass", GetDlgItemText(kIdPassword)) +
                              QueryPair("http_nt_msg", GetDlgItemText(kIdMessage)),
                          30000});
}

}  // namespace setup
