#pragma once
// What the simulated device holds now, read over its socket as another client
// would ("app=get" to a page): a sweep or test compares it before and after a
// save instead of judging the request text alone. And a user's edit taken back.

#include "plugin/protocol/http_request.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>

namespace setuptest {

// The device's whole reply to query at path (the window's account), or none when the read failed.
inline std::optional<std::string> HeldReply(const SimulatedDevice& device, const std::string& path,
                                            const std::string& query = "app=get",
                                            const std::string& user = "admin",
                                            const std::string& password = "1234") {
    protocol::CHTTPRequest client;
    const int done = client.ExecuteRequest("127.0.0.1", path.c_str(), device.Port(), query.c_str(),
                                           static_cast<int>(query.size()), protocol::CHTTPRequest::kPost,
                                           user.c_str(), password.c_str(), 0, 10000);
    if (done != 1 || !client.ReplyWhole() || client.GetStatusCode() != 200) return std::nullopt;
    return std::string(client.GetReplyData(), client.GetReplyLength());
}

}  // namespace setuptest

namespace setuptest {

// The pairs of a reply, split at "&" and the first "=".
inline Values ReplyPairs(const std::string& reply) {
    Values pairs;
    size_t at = 0;
    while (at < reply.size()) {
        const size_t end = std::min(reply.find('&', at), reply.size());
        const std::string pair = reply.substr(at, end - at);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            pairs.emplace_back(pair.substr(0, equals),
                               equals == std::string::npos ? "" : pair.substr(equals + 1));
        }
        at = end + 1;
    }
    return pairs;
}

// key's text in what the device holds at path now; none when the read failed or lacks it.
inline std::optional<std::string> HeldValue(const SimulatedDevice& device, const std::string& path,
                                            const std::string& key, const std::string& query = "app=get") {
    const std::optional<std::string> reply = HeldReply(device, path, query);
    if (!reply) return std::nullopt;
    size_t at = 0;
    while (at <= reply->size()) {
        const size_t end = std::min(reply->find('&', at), reply->size());
        const std::string pair = reply->substr(at, end - at);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

// Types one digit at the end of edit and deletes it again (when the box took it), then leaves the
// edit, as a user who changed their mind: the text is the one shown before.
inline void TypeAndTakeBack(QLineEdit* edit) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    const QString before = edit->text();
    QTest::keyClick(edit, Qt::Key_7);
    // A full box takes no more digits: nothing to take back.
    if (edit->text() != before) QTest::keyClick(edit, Qt::Key_Backspace);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

}  // namespace setuptest
