#pragma once
// "Alarm OUT - SMTP" under "Alarm" ("/admin/alarm_out.html", shared with the
// FTP page, each with its own keys): the mail server and account the encoder
// sends its alarm mails with, and up to ten receivers. The receivers travel
// as one value, smtp_list: per row "1:" or "0:" (on or off), the address and
// CR LF.

#include "plugin/wistra/wistra_page.h"

#include <QString>

#include <vector>

namespace wistra {

// One receiver row of smtp_list.
struct MailReceiver {
    bool on = false;
    QString address;
    bool operator==(const MailReceiver&) const = default;
};

// An smtp_list value cut at its line ends, whichever the device uses (CR LF,
// LF or CR alone; the last line may have none), each line keeping its own. A
// line of two characters or more is a receiver row, up to ten: its flag the
// number its first character reads as, its address from the third character
// on. Shorter lines and rows past the tenth stay in place unshown.
struct ReceiverList {
    struct Line {
        QString text;
        QString end;
        bool row = false;
    };
    std::vector<Line> lines;
    std::vector<MailReceiver> Rows() const;
};
ReceiverList SplitReceiverList(const QString& value);
// The value with shown (the page's ten rows) in place of list's rows: a row
// the user left as loaded keeps its text, an edited one is written "1:" or
// "0:" and its address, each with its own line end, so an untouched list
// comes back byte for byte. Rows the list did not reach are added after its
// last row, up to the last one that holds something, with the line end the
// list uses (CR LF when it has none).
QString ReceiverListText(const ReceiverList& list, const std::vector<MailReceiver>& shown);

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

    // The device's list as loaded; without one, the rows are written anew.
    ReceiverList loadedList_;
};

}  // namespace wistra
