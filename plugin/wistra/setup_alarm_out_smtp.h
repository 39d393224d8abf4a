#pragma once
// "Alarm OUT - SMTP" under "Alarm" ("/admin/alarm_out.html", shared with the
// FTP page, each with its own keys): the mail server and account the encoder
// sends its alarm mails with, and up to ten receivers. The receivers travel
// as one value, smtp_list: per row "1:" or "0:" (on or off), the address and
// CR LF.

#include "plugin/wistra/wistra_page.h"

#include <QString>

#include <optional>
#include <vector>

namespace wistra {

// One receiver row of smtp_list.
struct MailReceiver {
    bool on = false;
    QString address;
    bool operator==(const MailReceiver&) const = default;
};

// The rows of an smtp_list value, at most ten: each piece before a CR that
// has two characters or more is a row, its flag the number its first
// character reads as and its address from the third character on; a line
// feed right after a CR is dropped. rest, when given, gets the text the rows
// do not reach (after the tenth row, or after the last CR) as it stands.
std::vector<MailReceiver> ParseReceiverList(const QString& value, QString* rest = nullptr);
// The value of rows: each "1:" or "0:", its address and CR LF.
QString ReceiverListText(const std::vector<MailReceiver>& rows);

class CSetupAlarmOutSmtp : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1010;
    static constexpr int kIdEnable = 1035;
    static constexpr int kIdAuthentication = 1036;
    static constexpr int kIdServer = 1037;
    static constexpr int kIdPort = 1038;
    static constexpr int kIdLoginMethod = 1039;
    static constexpr int kIdUser = 1040;
    static constexpr int kIdPassword = 1041;
    static constexpr int kIdSender = 1042;
    static constexpr int kReceivers = 10;
    // Row 1..10: its check box and address.
    static int ReceiverCheck(int row) { return kIdSender + row; }
    static int ReceiverAddress(int row) { return kIdSender + kReceivers + row; }

    CSetupAlarmOutSmtp(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    void ShowReceivers(const QString& list);
    std::vector<MailReceiver> ShownReceivers() const;
    void ApplyEnableRule();

    // The device's list and the rows it showed: untouched rows send it back as
    // it came (its line ends, the rows the page cannot show); edited rows are
    // sent in the page's form, followed by the text the rows did not reach.
    std::optional<QString> loadedList_;
    std::vector<MailReceiver> loadedRows_;
    QString listRest_;
};

}  // namespace wistra
