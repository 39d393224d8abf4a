#pragma once
// The read sweep of the setup plug-ins: one test per page, on the pages and
// windows of a build's failure sweep (failure_sweep.h).
//
// Reads not whole: the save's read of the device is answered short of whole, in
// turn cut after a few bytes with its whole length announced, chunked without
// its end chunk, and (on a page whose reply counts a list) with its count but
// none of its rows; or whole but garbled: junk after its verdict, keys in no
// encoding, pairs without their "=". Each time the save writes nothing, tells
// the user, and the device holds what it held before, read over its socket.
//
// Typed back: the device holds, for every key the page reads, a text its box
// cannot show as it came (a number with a leading zero and past its range, an
// address with a leading zero); a digit is typed and deleted in every text,
// number and address box of the page, and a save leaves each such setting as
// an untouched save leaves it.

#include "tests/plugin_framework/failure_sweep.h"
#include "tests/plugin_framework/held_state.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace setuptest::reads {

// Every way the sweep answers a read short of whole, made of the device's whole reply.
inline std::vector<failures::FailureKind> ShortReads(const std::string& whole) {
    DeviceReply cut("app=get", 200, whole);
    cut.cut = static_cast<int>(std::min<size_t>(12, whole.size() - 1));
    DeviceReply chunked("app=get", 200, whole);
    chunked.chunked = 16;
    chunked.noEnd = true;
    std::vector<failures::FailureKind> kinds = {{"cut after its first bytes", cut},
                                                {"chunked without its end", chunked}};
    // A list it counts: the count stays, its rows go.
    const Values pairs = ReplyPairs(whole);
    for (const auto& [key, value] : pairs) {
        static const QRegularExpression counted(QStringLiteral("^(.+)_count$"));
        const QRegularExpressionMatch count = counted.match(QString::fromStdString(key));
        if (!count.hasMatch() || value.empty() || value == "0" ||
            value.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const QRegularExpression row(
            QStringLiteral("^%1\\d+_").arg(QRegularExpression::escape(count.captured(1))));
        std::string body;
        for (const auto& [k, v] : pairs)
            if (!row.match(QString::fromStdString(k)).hasMatch())
                body += (body.empty() ? "" : "&") + k + "=" + v;
        kinds.push_back({"a count of " + value + " without its rows", DeviceReply("app=get", 200, body)});
        break;
    }
    return kinds;
}

// For each key a page reads, a device text its box cannot show as it came: an address with a leading
// zero for an address key, else a number with a leading zero past most ranges (a list's count stays out:
// it would count rows the device does not hold).
inline Values UnshowableTexts(const QStringList& keys) {
    static const QRegularExpression addressKey(QStringLiteral("ip|gateway|dns|mask|addr"));
    Values odd;
    for (const QString& key : keys)
        if (!key.endsWith(QLatin1String("_count")) && key != u"res")
            odd.emplace_back(key.toStdString(), addressKey.match(key).hasMatch() ? "010.0.0.1" : "0309");
    return odd;
}

// Every way the sweep answers a read whole but garbled, made of the device's whole reply: its verdict
// kept, then junk without a pair; its keys in bytes no encoding gives; its pairs without their "=".
inline std::vector<failures::FailureKind> GarbledReads(const std::string& whole) {
    const Values pairs = ReplyPairs(whole);
    if (pairs.size() < 2) return {};
    const std::string verdict = pairs.front().first + "=" + pairs.front().second;
    std::string unencoded = verdict, unsplit = verdict;
    for (size_t i = 1; i < pairs.size(); ++i) {
        unencoded += "&\xff\xfe" + pairs[i].first + "=" + pairs[i].second;
        unsplit += "&" + pairs[i].first + pairs[i].second;
    }
    return {{"garbled: junk after its verdict",
             DeviceReply("app=get", 200, verdict + "&<html><body>Internal error</body></html>\r\n")},
            {"garbled: keys in no encoding", DeviceReply("app=get", 200, unencoded)},
            {"garbled: pairs without their \"=\"", DeviceReply("app=get", 200, unsplit)}};
}

template <class Fixture>
class ReadSweep : public failures::FailureSweep<Fixture> {
protected:
    // The read the sweep compares the device's state by: the page's own.
    virtual std::string ReadQuery() const { return "app=get"; }

    void ExpectShortReadsWriteNothing() {
        setup::CSetupInterface* page = this->Shown();
        ASSERT_NE(page, nullptr);
        if (!SaveShown()) return;  // the window hides Save on this page: it acts through its own buttons
        SimulatedDevice& device = this->Device();
        device.SetReplies("*", {});
        const std::string path = page->CgiPath().toStdString();
        const std::optional<std::string> before = HeldReply(device, path, ReadQuery());
        if (!before || before->size() < 2) return;  // the device holds no page at
        int judged = 0;
        std::vector<failures::FailureKind> kinds = ShortReads(*before);
        for (failures::FailureKind& garbled : GarbledReads(*before))
            kinds.push_back(std::move(garbled));
        for (const failures::FailureKind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            setup::CMainDialog& window = this->Dialog();
            if (window.Popup()) window.Popup()->SetText(QString());
            this->prompts.clear();
            device.SetReplies("*", {kind.reply});
            const size_t mark = this->Mark();
            this->Save();
            device.SetReplies("*", {});
            const std::vector<Request> requests = device.Requests();
            bool read = false, written = false;
            for (size_t i = mark; i < requests.size(); ++i) {
                const std::string body = AskedOf(requests[i]);
                read = read || (!written && body.rfind("app=get", 0) == 0);
                written = written || body.rfind("app=set", 0) == 0;
            }
            // A save that reads nothing first has no read to judge here.
            if (!read) continue;
            ++judged;
            EXPECT_FALSE(written) << "written after a read that was not whole or was garbled";
            const QString popup = window.Popup() ? window.Popup()->Text() : QString();
            EXPECT_TRUE(popup == window.SaveFailedText() || !this->prompts.empty()) << "not told";
            EXPECT_EQ(HeldReply(device, path, ReadQuery()), before) << "the device's state changed";
        }
        if (judged == 0) return;  // no save of this page reads the device first
    }

    void ExpectTypedBackEditsLeaveTheDevice() {
        setup::CSetupInterface* page = this->Shown();
        ASSERT_NE(page, nullptr);
        if (!SaveShown()) return;  // the window hides Save on this page: it acts through its own buttons
        SimulatedDevice& device = this->Device();
        device.SetReplies("*", {});
        const std::string path = page->CgiPath().toStdString();
        const std::optional<std::string> before = HeldReply(device, path, ReadQuery());
        const Values odd = UnshowableTexts(page->ReadKeys());
        if (!before || odd.empty()) return;  // the page reads nothing of the device there
        PageState state;
        state.path = path;
        state.values = ReplyPairs(*before);
        std::erase_if(state.values, [](const auto& pair) { return pair.first == "res"; });
        for (const auto& [key, value] : odd)
            SetValue(state.values, key, value);
        // What an untouched save keeps of them: the keys the page works out anew (a clock) drop out.
        ShowHeld(state);
        this->Save();
        const Values kept = StillHeld(path, odd);
        ShowHeld(state);
        int typed = 0;
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            QWidget* parent = edit->parentWidget();
            const bool address = qobject_cast<ui::IpAddressCtrl*>(parent) != nullptr;
            const bool inner = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent);
            if (inner || edit->isReadOnly() || !edit->isVisible() || !edit->isEnabled()) continue;
            if (!address && !edit->property("corvexaCtrlId").isValid()) continue;
            const QString shown = edit->text();
            TypeAndTakeBack(edit);
            EXPECT_EQ(edit->text().toStdString(), shown.toStdString())
                << "the box did not take the edit back";
            ++typed;
        }
        if (typed == 0) return;  // the page has no text, number or address box to type in
        this->Save();
        EXPECT_EQ(StillHeld(path, kept), kept) << "a box typed into and taken back changed the device";
    }

private:
    // The device holds state, and the page shows it.
    void ShowHeld(const PageState& state) {
        this->Device().SetPages({state});
        this->Cancel();
    }
    // Those of pairs the device holds now as they are.
    Values StillHeld(const std::string& path, const Values& pairs) {
        const std::optional<std::string> now = HeldReply(this->Device(), path, ReadQuery());
        Values held;
        if (!now) return held;
        const Values nowPairs = ReplyPairs(*now);
        for (const auto& pair : pairs)
            if (std::find(nowPairs.begin(), nowPairs.end(), pair) != nowPairs.end()) held.push_back(pair);
        return held;
    }
    bool SaveShown() {
        return this->Dialog().template Item<QWidget>(setup::CMainDialog::kIdSave)->isVisible();
    }
    // The body of a POST, the URL's query of a GET.
    static std::string AskedOf(const Request& r) {
        return r.method == "POST" ? r.body
                                  : r.target.substr(std::min(r.target.find('?') + 1, r.target.size()));
    }
};

}  // namespace setuptest::reads
