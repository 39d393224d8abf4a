#pragma once
// The failure sweep of the setup plug-ins: one test per page of a build's page
// factory table. The page is saved again and again while the simulated device
// answers each save with another way to fail it (FailureKinds): once unedited,
// then with one edit whose value the save carries (the first control whose
// edit changes what is sent). After each, the page has told the failure in its
// own words, nothing reported it saved (no host report), the window and page
// are still there, and the edited control shows again what the device holds
// (the page reloaded, so nothing unsaved passes for saved).
//
// The failures are queued on the device's "*" page, every kind twice: each
// "app=set" of any path takes the next one, so one device and one window serve
// every kind of a page.
//
// A page's selectors that read (another tour, scan or preset picked) are swept
// too: each pick's read fails each way in turn (ExpectEveryFailedReadTakesItsPickBack).

#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/popup_message.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace setuptest::failures {

// How long a save waits in the sweep for a device that never answers: far
// below the window's 30 s, far above a reload on a busy machine.
constexpr int kSweepReplyWaitMs = 4000;

struct FailureKind {
    std::string name;
    DeviceReply reply;
};

// Every way the sweep's device fails a save; yes is the build's success body
// ("res=200", or "res=s" for the encoders), holdFile a file that never appears.
inline std::vector<FailureKind> FailureKinds(const std::string& yes, const std::string& holdFile) {
    DeviceReply cut("app=set", 200, yes + "&more=1");
    cut.cut = static_cast<int>(yes.size());  // the whole "yes" comes, the rest never does
    DeviceReply closed("app=set", 200, "");
    closed.close = true;
    DeviceReply silent("app=set", 200, yes);
    silent.hold = holdFile;
    return {
        {"401", {"app=set", 401, ""}},
        {"403", {"app=set", 403, ""}},
        {"404", {"app=set", 404, ""}},
        {"500 with an empty body", {"app=set", 500, ""}},
        {"500 with a success body", {"app=set", 500, yes}},
        {"res=e", {"app=set", 200, "res=e"}},
        {"res=500", {"app=set", 200, "res=500"}},
        {"a body cut mid-way", cut},
        {"closed before the reply", closed},
        {"no answer until the time-out", silent},  // last: the device keeps this one waiting
    };
}

// Counts the window's reports of a save the device took (host code 0).
inline int& SavesReported() {
    static int count = 0;
    return count;
}
inline int CountSaveReports(HostCallbackRecord* record) {
    if (record->code == 0) ++SavesReported();
    return 0;
}

// One control the user changes, and how to read what it shows.
struct Edit {
    QWidget* control = nullptr;
    std::function<QString()> shows;
    std::function<void()> change;
    std::string name;
};

// The page's controls a user changes, in order: edits, then boxes, then lists;
// type replaces an edit's text as a user would (SetupWindowTest::TypeInto).
using Typist = void (*)(QLineEdit*, const QString&);
inline std::vector<Edit> PageEdits(QWidget& page, Typist type) {
    std::vector<Edit> edits;
    const auto usable = [](QWidget* w) {
        return w->isVisible() && w->isEnabled() && w->property("corvexaCtrlId").isValid();
    };
    for (QLineEdit* e : page.findChildren<QLineEdit*>()) {
        QWidget* parent = e->parentWidget();
        const bool inner = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent);
        if (inner || !usable(e) || e->isReadOnly()) continue;
        edits.push_back(
            {e, [e] { return e->text(); },
             [e, type] { type(e, e->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7")); },
             "edit " + e->property("corvexaCtrlId").toString().toStdString()});
    }
    for (QCheckBox* b : page.findChildren<QCheckBox*>()) {
        if (!usable(b)) continue;
        edits.push_back({b, [b] { return QString::number(b->checkState()); }, [b] { b->click(); },
                         "box " + b->property("corvexaCtrlId").toString().toStdString()});
    }
    for (QComboBox* c : page.findChildren<QComboBox*>()) {
        if (!usable(c) || c->count() < 2) continue;
        edits.push_back({c, [c] { return QString::number(c->currentIndex()); },
                         [c] {
                             const int row = c->currentIndex() == 1 ? 0 : 1;
                             c->setCurrentIndex(row);
                             Q_EMIT c->activated(row);
                         },
                         "list " + c->property("corvexaCtrlId").toString().toStdString()});
    }
    return edits;
}

template <class Fixture>
class FailureSweep : public Fixture {
protected:
    // The windows to search for the page, in order (each a device of its own).
    virtual std::vector<DeviceSpec> Windows() const = 0;
    // Whether page (shown under that tree label and tab title) is the one of this test.
    virtual bool IsSweptPage(setup::CSetupInterface& page, const QString& label, const QString& tab) = 0;
    // The build's success body.
    virtual std::string Yes() const { return "res=200"; }
    // What the device holds while a page's selectors are swept, so that each has entries to pick.
    virtual std::vector<PageState> PickFrom() const { return {}; }

    // Opens the windows of Windows() in turn, each device holding the failures,
    // until one shows the page; false when none does.
    bool ShowSweptPage() {
        for (const DeviceSpec& spec : Windows())
            if (OpenFailing(spec) && WalkTo()) return true;
        return false;
    }

    // Opens the first window of Windows() and shows in it, as it shows its own
    // pages, a page it never makes itself (no tree item carries its id), made by
    // create with pageId; false when the window did not open.
    bool ShowMadePage(setup::PageCreator create, int pageId) {
        if (!OpenFailing(Windows().front())) return false;
        made_.pageId = pageId;
        made_.page = create(pageId, &this->Dialog());
        if (!made_.page) return false;
        this->Dialog().ShowPageById(&made_);
        return this->Shown() == made_.page;
    }

    // Saves the page shown against each failure kind in turn: first unedited (what
    // every save sends), then with the first edit whose value the save carries.
    void ExpectEveryFailureTold() {
        setup::CSetupInterface* page = this->Shown();
        ASSERT_NE(page, nullptr);
        if (!this->Dialog().template Item<QWidget>(setup::CMainDialog::kIdSave)->isVisible())
            GTEST_SKIP() << "the window hides Save on this page: it acts through its own buttons";
        const std::vector<FailureKind> queue = Queue();
        size_t next = 0;
        const std::optional<std::string> plain = SaveAgainst(*page, queue[next]);
        if (plain) ++next;
        std::set<std::string> judged;
        std::optional<Edit> edit;
        for (Edit& candidate : PageEdits(*page, &Fixture::TypeInto)) {
            if (next >= queue.size()) break;
            const QString before = candidate.shows();
            candidate.change();
            if (candidate.shows() == before) continue;  // the control refused the change
            SCOPED_TRACE(queue[next].name + ", trying " + candidate.name);
            const std::optional<std::string> body = SaveAgainst(*page, queue[next]);
            if (!body || body == plain) {
                // Not a value the save carries (nothing went out, or the same as unedited):
                // back to what the device holds for the next control.
                if (body) ++next;
                this->Cancel();
                continue;
            }
            EXPECT_EQ(candidate.shows().toStdString(), before.toStdString())
                << "the page keeps the unsaved value as if saved";
            judged.insert(queue[next++].name);
            edit = candidate;
            break;
        }
        if (!plain && !edit) GTEST_SKIP() << "the page sends nothing on Save, edited or not";
        if (!edit) return;  // every save sent the same: the unedited saves were judged
        const size_t kinds = FailureKinds(Yes(), holdFile_).size();
        for (; next < queue.size() && judged.size() < kinds; ++next) {
            if (judged.count(queue[next].name)) continue;
            SCOPED_TRACE(queue[next].name + ", " + edit->name);
            const QString before = edit->shows();
            edit->change();
            ASSERT_NE(edit->shows(), before) << "the control no longer takes the change";
            ASSERT_TRUE(SaveAgainst(*page, queue[next])) << "the edit's save sent nothing";
            EXPECT_EQ(edit->shows().toStdString(), before.toStdString())
                << "the page keeps the unsaved value as if saved";
            judged.insert(queue[next].name);
        }
    }

    // Each list of the page that picks the entry it shows and reads the device for it (the page's
    // ReadingSelectors()) is picked while the device fails that read, in turn each way of
    // FailureKinds (answering the pick's first "app=get&..." request). The list then chooses again
    // the entry whose values are shown, the user is told, and an untouched Save sends what it sent
    // before the pick, or nothing. The device holds PickFrom() meanwhile (the page is shown anew).
    void ExpectEveryFailedReadTakesItsPickBack() {
        setup::CSetupInterface* page = this->Shown();
        ASSERT_NE(page, nullptr);
        const std::vector<QComboBox*> selectors = page->ReadingSelectors();
        if (selectors.empty()) return;
        setup::CMainDialog& window = this->Dialog();
        SimulatedDevice& device = this->Device();
        device.SetReplies("*", {});
        if (const std::vector<PageState> pages = PickFrom(); !pages.empty()) {
            device.SetPages(pages);
            ASSERT_TRUE(WalkTo()) << "the page is not shown again";
            ASSERT_EQ(this->Shown(), page);
        }
        for (QComboBox* list : selectors) {
            SCOPED_TRACE("selector " + list->property("corvexaCtrlId").toString().toStdString());
            ASSERT_GE(list->count(), 2) << "the sweep's device gives the selector one entry: nothing to pick";
            const std::optional<std::string> before = UntouchedSaveBody();
            for (FailureKind kind : FailureKinds(Yes(), holdFile_)) {
                SCOPED_TRACE(kind.name);
                kind.reply.match = "app=get&";
                const int shown = list->currentIndex();
                const std::string shownText = shown < 0 ? std::string() : list->itemText(shown).toStdString();
                const int pick = shown == 0 ? 1 : 0;
                device.SetReplies("*", {kind.reply});
                window.SetRequestTimeout(kind.reply.hold.empty() ? setup::CMainDialog::kRequestTimeoutMs
                                                                 : kSweepReplyWaitMs);
                this->prompts.clear();
                const size_t mark = this->Mark();
                list->setCurrentIndex(pick);
                Q_EMIT list->activated(pick);
                window.SetRequestTimeout(setup::CMainDialog::kRequestTimeoutMs);
                ASSERT_TRUE(BodySince(mark, "app=get&")) << "the pick read nothing";
                EXPECT_EQ(list->currentIndex(), shown)
                    << "the list names an entry whose values are not shown";
                EXPECT_EQ(list->currentIndex() < 0 ? std::string()
                                                   : list->itemText(list->currentIndex()).toStdString(),
                          shownText);
                EXPECT_FALSE(this->prompts.empty()) << "the failed read is not told";
                device.SetReplies("*", {});
                if (const std::optional<std::string> after = UntouchedSaveBody()) {
                    EXPECT_EQ(*after, before.value_or("(nothing)")) << "the save after the failed pick";
                }
            }
        }
    }

private:
    // The body of an untouched Save's "app=set"; none when it sent nothing.
    std::optional<std::string> UntouchedSaveBody() {
        const size_t mark = this->Mark();
        this->Save();
        return BodySince(mark, "app=set");
    }

    // Opens a window on spec whose device holds the failures, its saves counted.
    bool OpenFailing(DeviceSpec spec) {
        PageState& any = spec.Page("*");
        for (const FailureKind& kind : Queue())
            any.replies.push_back(kind.reply);
        const auto report = [](setup::CMainDialog& d) { d.SetHostCallback(&CountSaveReports, 0); };
        return this->Open(spec, report);
    }

    // Every kind twice: saves that a page's controls did not carry use some up.
    std::vector<FailureKind> Queue() const {
        std::vector<FailureKind> queue = FailureKinds(Yes(), holdFile_);
        const std::vector<FailureKind> again = queue;
        queue.insert(queue.end(), again.begin(), again.end());
        return queue;
    }

    // Presses Save while the device answers with kind: the body of the "app=set" it
    // sent, checked to have been told and not reported; none when nothing went out.
    std::optional<std::string> SaveAgainst(setup::CSetupInterface& page, const FailureKind& kind) {
        SCOPED_TRACE(kind.name);
        setup::CMainDialog& window = this->Dialog();
        window.SetRequestTimeout(kind.reply.hold.empty() ? setup::CMainDialog::kRequestTimeoutMs
                                                         : kSweepReplyWaitMs);
        if (window.Popup()) window.Popup()->SetText(QString());
        this->prompts.clear();
        const int reported = SavesReported();
        const size_t mark = this->Mark();
        this->Save();
        window.SetRequestTimeout(setup::CMainDialog::kRequestTimeoutMs);
        const std::optional<std::string> body = SetBodySince(mark);
        if (!body) return std::nullopt;
        // Told in the page's own words: the window's failure text, or a box.
        const QString popup = window.Popup() ? window.Popup()->Text() : QString();
        EXPECT_TRUE(popup == window.SaveFailedText() || !this->prompts.empty())
            << "not told; the popup says \"" << popup.toStdString() << "\"";
        EXPECT_EQ(SavesReported(), reported) << "reported to the host as saved";
        EXPECT_TRUE(window.isVisible()) << "the window closed";
        EXPECT_EQ(this->Shown(), &page) << "the window left the page";
        return body;
    }

    // The body (or query) of the first "app=set" of any path after mark.
    std::optional<std::string> SetBodySince(size_t mark) { return BodySince(mark, "app=set"); }
    // The body (or query) of the first request of any path after mark that starts with prefix.
    std::optional<std::string> BodySince(size_t mark, const std::string& prefix) {
        const std::vector<Request> requests = this->Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i) {
            const Request& r = requests[i];
            const std::string body = r.method == "POST" ? r.body : r.target.substr(r.target.find('?') + 1);
            if (body.rfind(prefix, 0) == 0) return body;
        }
        return std::nullopt;
    }

protected:
    // Walks the tree (and each group's tabs) as a user would to the page of this test.
    bool WalkTo() {
        QTreeWidget* tree = this->Dialog().Tree();
        tree->expandAll();
        std::vector<QString> labels;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            labels.push_back((*it)->text(0));
        for (const QString& label : labels) {
            this->Click(label);
            if (setup::CBaseTabDialog* group = this->Group()) {
                for (int i = 0; i < group->TabCount(); ++i) {
                    setup::CSetupInterface* tab = group->TabPage(i);
                    if (!tab || !IsSweptPage(*tab, label, group->TabTitle(i))) continue;
                    if (group->SelectedPage() != tab) this->SelectTab(group->TabTitle(i));
                    return true;
                }
            } else if (setup::CSetupInterface* shown = this->Shown();
                       shown && IsSweptPage(*shown, label, {})) {
                return true;
            }
        }
        return false;
    }

private:
    std::string holdFile_ = this->Dir().File("never-answered");
    setup::PageItem made_;
};

}  // namespace setuptest::failures
