#pragma once
// NvrPageTest: the NVR plug-in opened in-process through its exports
// (TolvaneProbe.so, the plug-in's test build) on the offscreen platform
// against the simulated recorder. A test sets up the recorder, runs the setup
// window with a script (a row chosen, controls edited by id, Apply pressed)
// and asserts the bytes the recorder received, what the host callback was
// told and every message box the prompt hook answered.

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "nvr/core/files.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"
#include "platform/text/text.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "tests/nvr/nvr_fixture.h"
#include "tests/nvr/prompts_stay_up.h"
#include "tests/ui/fit_checks.h"

namespace nvrtest {

inline constexpr char kNvrUser[] = "admin";
inline constexpr char kNvrPassword[] = "1234";

// One call of the host callback, its texts copied during the call.
struct HostCall {
    int code = 0;
    std::string value1, value2, value3;
    bool value2Null = true, value3Null = true;
    int extra = 0;
    int context = 0;
};

struct Prompt {
    QString text;
    unsigned type = 0;
};

inline std::string ProgramFolderUtf8() {
    std::wstring folder;
    nvr::GetExeFolder(folder);
    return platform::text::EncodeUtf8(folder);
}

// The control with that id among root's descendants (any class), or null.
template <class T = QWidget>
T* FindCtrl(QWidget* root, int id) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QVariant value = widget->property("corvexaCtrlId");
        if (value.isValid() && value.toInt() == id) return qobject_cast<T*>(widget);
    }
    return nullptr;
}

// A click in the middle of button, and the command it posts delivered. The
// events go to the button itself: a window the platform is still activating
// must not take them.
inline void ClickWidget(QWidget* button) {
    const QPoint at = button->rect().center();
    QTest::mouseMove(button, at);
    QTest::mousePress(button, Qt::LeftButton, {}, at);
    QTest::mouseRelease(button, Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents();
}

// A click on the control with that id under root.
inline void ClickCtrl(QWidget* root, int id) {
    QWidget* button = root != nullptr ? FindCtrl(root, id) : nullptr;
    ASSERT_NE(button, nullptr) << "no control " << id;
    ClickWidget(button);
}

// The captions that window's title strips cut (the strips tell, also from
// inside the plug-in).
inline std::vector<std::string> CutTitles(QWidget* window) {
    std::vector<std::string> cut;
    for (QWidget* strip : window->findChildren<QWidget*>()) {
        const QString name = strip->metaObject()->className();
        if (!strip->isVisibleTo(window) ||
            (name != QLatin1String("nvr::CDlgTitleBar") && name != QLatin1String("nvr::CTitleBarPopup")))
            continue;
        QString title;
        QMetaObject::invokeMethod(strip, "cutTitle", Q_RETURN_ARG(QString, title));
        if (!title.isEmpty())
            cut.push_back("title \"" + title.toStdString() + "\" cut at " + std::to_string(strip->width()) +
                          " px");
    }
    return cut;
}

// The texts the window's own painting draws cut or too small to read (its title strips, painted labels,
// grids and text buttons note them as they paint).
inline std::vector<std::string> CutPaintedTexts(QWidget* window) {
    QList<QWidget*> painted = window->findChildren<QWidget*>();
    painted << window;
    for (QWidget* w : painted)
        w->setProperty(nvr::kCutTextsProperty, QVariant());
    window->grab();
    std::vector<std::string> cut;
    for (QWidget* w : painted) {
        if (w != window && !w->isVisibleTo(window)) continue;
        for (const QString& text : w->property(nvr::kCutTextsProperty).toStringList())
            cut.push_back("painted text \"" + text.toStdString() + "\" of " + w->metaObject()->className());
    }
    return cut;
}

// What a page's painting draws beside its controls that reads badly: a label drawn smaller or narrower
// than its neighbours' font, one closer than a few pixels to a control, and one beside a check box or a
// field off that control's centre line.
inline std::vector<std::string> MisplacedPaintedTexts(QWidget* page, int clearance = 3) {
    constexpr int kBesideReach = 30;
    constexpr int kCentreSlack = 2;
    page->setProperty(nvr::kDrawnTextsProperty, QVariantList());
    page->grab();
    const QVariantList drawn = page->property(nvr::kDrawnTextsProperty).toList();
    page->setProperty(nvr::kDrawnTextsProperty, QVariant());
    std::vector<std::string> faults;
    for (const QVariant& entry : drawn) {
        const QVariantMap text = entry.toMap();
        const std::string name =
            "painted text \"" + text.value("text").toString().trimmed().toStdString() + "\"";
        const QRect at = text.value("rect").toRect();
        if (text.value("shrunk").toBool()) faults.push_back(name + " drawn smaller than its font");
        for (const QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisibleTo(page) || control->isWindow()) continue;
            const QRect box = control->geometry();
            if (at.adjusted(-clearance, 0, clearance, 0).intersects(box))
                faults.push_back(name + " touches " + control->metaObject()->className() + " at " +
                                 std::to_string(box.x()) + "," + std::to_string(box.y()));
            const bool beside = box.right() < at.left() && at.left() - box.right() <= kBesideReach &&
                                box.top() < at.bottom() && at.top() < box.bottom() && box.height() <= 24;
            const int off = at.center().y() - box.center().y();
            if (beside && std::abs(off) > kCentreSlack)
                faults.push_back(name + " lies " + std::to_string(off) + " px off the centre of the " +
                                 control->metaObject()->className() + " before it");
        }
    }
    if (drawn.isEmpty()) faults.push_back("the page drew no text");
    return faults;
}

// The texts page's painting draws, trimmed.
inline QStringList DrawnTexts(QWidget* page) {
    page->setProperty(nvr::kDrawnTextsProperty, QVariantList());
    page->grab();
    QStringList texts;
    for (const QVariant& entry : page->property(nvr::kDrawnTextsProperty).toList())
        texts << entry.toMap().value("text").toString().trimmed();
    page->setProperty(nvr::kDrawnTextsProperty, QVariant());
    return texts;
}

// The texts page paints smaller than its font, squeezed into their room, or closer to a control than a
// label's usual gap.
inline std::vector<std::string> CrampedPaintedTexts(QWidget* page) {
    constexpr int kLabelGap = 6;
    std::vector<std::string> cramped;
    for (const std::string& fault : MisplacedPaintedTexts(page, kLabelGap))
        if (fault.ends_with(" drawn smaller than its font") || fault.find(" touches ") != std::string::npos)
            cramped.push_back(fault);
    return cramped;
}

// The cells of a list wider than their column (the list elides them) that do not show their whole text
// on hover either, but for the columns of skip.
inline std::vector<std::string> CutListCells(const QTreeWidget* list, const std::vector<int>& skip = {}) {
    // The room a cell keeps beside its text.
    constexpr int kCellMargin = 6;
    std::vector<std::string> cut;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < list->columnCount(); ++column) {
            const QString text = item->text(column);
            const int need = QFontMetrics(item->font(column)).horizontalAdvance(text) + kCellMargin;
            if (text.isEmpty() || std::find(skip.begin(), skip.end(), column) != skip.end() ||
                need <= list->columnWidth(column) || item->toolTip(column) == text)
                continue;
            cut.push_back("list cell \"" + text.toStdString() + "\" needs " + std::to_string(need) +
                          " px, has " + std::to_string(list->columnWidth(column)));
        }
    }
    return cut;
}

// The painted labels and the controls that a panel of window's painting holds only in part: a label
// begun left of its panel, a field half below it.
inline std::vector<std::string> HalfInPanels(QWidget* window) {
    // Antialiased edges and the bounds of a text's ink.
    constexpr int kEdgeSlack = 2;
    QList<QWidget*> painted = window->findChildren<QWidget*>();
    painted << window;
    for (QWidget* w : painted) {
        w->setProperty(nvr::kDrawnPanelsProperty, QVariantList());
        w->setProperty(nvr::kDrawnTextsProperty, QVariantList());
    }
    window->grab();
    std::vector<std::string> faults;
    const auto place = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (QWidget* w : painted) {
        const QVariantList panels = w->property(nvr::kDrawnPanelsProperty).toList();
        const QVariantList texts = w->property(nvr::kDrawnTextsProperty).toList();
        w->setProperty(nvr::kDrawnPanelsProperty, QVariant());
        w->setProperty(nvr::kDrawnTextsProperty, QVariant());
        for (const QVariant& entry : panels) {
            const QRect panel = entry.toRect();
            const QRect room = panel.adjusted(-kEdgeSlack, -kEdgeSlack, kEdgeSlack, kEdgeSlack);
            const auto check = [&](const QRect& r, const std::string& name) {
                if (r.intersects(panel) && !room.contains(r))
                    faults.push_back(name + " at " + place(r) + " stands half in the panel at " +
                                     place(panel) + " of " + w->metaObject()->className());
            };
            for (const QVariant& text : texts)
                check(
                    text.toMap().value("rect").toRect(),
                    "painted text \"" + text.toMap().value("text").toString().trimmed().toStdString() + "\"");
            for (const QWidget* control : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control->isVisibleTo(w) && !control->isWindow())
                    check(control->geometry(), std::string(control->metaObject()->className()) + " " +
                                                   control->objectName().toStdString());
        }
    }
    return faults;
}

// Everything of an NVR window a user cannot read: what guitest::UnreadableParts finds in its Qt
// controls, what its own painting draws cut or too small, and what stands half in its panels.
inline std::vector<std::string> UnreadableNvrParts(QWidget* window) {
    std::vector<std::string> faults = guitest::UnreadableParts(window);
    // The pages' date-and-time pickers and their check boxes and radio buttons, placed in the small
    // units of the recorder's layouts: whole in width and in height.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            guitest::CheckButtonHeight(button, faults);
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            guitest::CheckSpinBoxFits(spin, faults);
    }
    for (const std::vector<std::string>& more :
         {CutPaintedTexts(window), CutTitles(window), HalfInPanels(window)})
        faults.insert(faults.end(), more.begin(), more.end());
    return faults;
}

// Calls act from the event loop with the first shown modal window that is
// not notThis, once the platform has exposed it (input reaches a window only
// then); see guitest::WhenModal for the deadline and a window that comes late.
inline void WhenModalOtherThan(QWidget* notThis, std::function<void(QWidget*)> act) {
    guitest::WhenModal(std::move(act), notThis, [](QWidget* modal) {
        return modal->windowHandle() != nullptr && modal->windowHandle()->isExposed();
    });
}

// Runs the event loop (timers included) until done() holds or kWorkEnds has
// passed; returns done().
inline bool RunEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QTest::qWait(20);
    return done();
}

class NvrPageTest : public NvrTest, private ui::PromptHook {
protected:
    void SetUp() override {
        NvrTest::SetUp();
        hostCalls().clear();
        hostAnswer() = 1;
        // Kept mapped once loaded: Qt's type registry keeps pointers into the
        // module that first registered a type, so an unloaded module left them
        // dangling for the next test's load.
        module_ = dlopen((ProgramFolderUtf8() + "/testing/TolvaneProbe.so").c_str(),
                         RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(module_, nullptr) << dlerror();
        create = Bind<KwmCreateProc>("KWM_Create");
        destroy = Bind<KwmDeleteProc>("KWM_Delete");
        open = Bind<KwmOpenProc>("KWM_Open");
        close = Bind<KwmCloseProc>("KWM_Close");
        wizCreate = Bind<KwmCreateProc>("KWM_WizCreate");
        wizDelete = Bind<KwmDeleteProc>("KWM_WizDelete");
        wizOpen = Bind<KwmOpenProc>("KWM_WizOpen");
        wizClose = Bind<KwmCloseProc>("KWM_WizClose");
        useProbePage = Bind<void (*)(int)>("NvrTest_UseProbePage");
        alarmOutputs = Bind<int (*)()>("NvrTest_AlarmOutputs");
        showPageUnder = Bind<void (*)(int, int)>("NvrTest_ShowPageUnder");
        setPromptHook_ = Bind<void (*)(ui::PromptHook*)>("NvrTest_SetPromptHook");
        ASSERT_TRUE(create && destroy && open && close && wizCreate && wizDelete && wizOpen && wizClose &&
                    useProbePage && alarmOutputs && showPageUnder && setPromptHook_);
        setPromptHook_(this);
        lang_.LoadLanguage(platform::text::DecodeUtf8(ProgramFolderUtf8()), nvr::kEnglish);
        recorder.SetAccount(kNvrUser, kNvrPassword);
    }
    void TearDown() override {
        if (module_ != nullptr) {
            if (setWallClock_ != nullptr) {
                setWallClock_(0);
                setClockTick_(1000);
            }
            setPromptHook_(nullptr);
            useProbePage(0);
            // What the plug-in handed to deleteLater goes before its code does.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            dlclose(module_);
        }
        NvrTest::TearDown();
    }

    // KWM_Create(3) and KWM_Open against the recorder with that account: the
    // script runs inside the window's modal loop once it shows, and Cancel
    // closes the window if the script left it open (closedByFixture);
    // KWM_Delete follows.
    // Returns KWM_Open's result.
    int RunSetup(const std::function<void(QWidget*)>& script, const std::string& user = kNvrUser,
                 const std::string& password = kNvrPassword, int context = 7) {
        return RunSetupOn(recorder, script, user, password, context);
    }
    int RunSetupOn(NvrRecorder& device, const std::function<void(QWidget*)>& script,
                   const std::string& user = kNvrUser, const std::string& password = kNvrPassword,
                   int context = 7) {
        return RunHandle(create(3), destroy, 2, device, script, user, password, context);
    }
    // The same with a KWM_WizCreate(3) handle, opened by KWM_Open as the host
    // does, the wizard's Cancel (4) pressed when the script left it open and
    // KWM_WizDelete after.
    int RunWizard(const std::function<void(QWidget*)>& script, const std::string& user = kNvrUser,
                  const std::string& password = kNvrPassword, int context = 7) {
        return RunWizardOn(recorder, script, user, password, context);
    }
    int RunWizardOn(NvrRecorder& device, const std::function<void(QWidget*)>& script,
                    const std::string& user = kNvrUser, const std::string& password = kNvrPassword,
                    int context = 7) {
        return RunHandle(wizCreate(3), wizDelete, 4, device, script, user, password, context);
    }

    // Selects the nth row (from 0) with that label, as a click would.
    static void Choose(QWidget* window, const QString& label, int nth = 0) {
        QTreeWidgetItem* item = Row(window, label, nth);
        ASSERT_NE(item, nullptr) << label.toStdString();
        item->treeWidget()->setCurrentItem(item);
    }
    static QTreeWidgetItem* Row(QWidget* window, const QString& label, int nth = 0) {
        auto* tree = window->findChild<QTreeWidget*>();
        const QList<QTreeWidgetItem*> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return nth < found.size() ? found[nth] : nullptr;
    }
    // "Section/Page" for every row in tree order.
    static QStringList RowPaths(QWidget* window) {
        QStringList paths;
        auto* tree = window->findChild<QTreeWidget*>();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* section = tree->topLevelItem(i);
            paths << section->text(0);
            for (int j = 0; j < section->childCount(); ++j)
                paths << section->text(0) + "/" + section->child(j)->text(0);
        }
        return paths;
    }
    static QString SelectedRow(QWidget* window) {
        const auto selected = window->findChild<QTreeWidget*>()->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text(0);
    }
    // The page now shown in the window.
    static QWidget* ShownPage(QWidget* window) {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry() == QRect(260, 42, 725, 579)) return child;
        return nullptr;
    }
    // The window's own OK (1), Cancel (2) or Apply (3), clicked.
    static void PressDialogButton(QWidget* window, int id) {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->property("corvexaCtrlId").toInt() == id && child->property("corvexaCtrlId").isValid())
                return ClickWidget(child);
        ADD_FAILURE() << "no dialog button " << id;
    }
    // A click on the control with that id under root.
    static void Press(QWidget* root, int id) { ClickCtrl(root, id); }
    static void Type(QWidget* root, int id, const QString& text) {
        auto* edit = FindCtrl<QLineEdit>(root, id);
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        edit->setText(text);
    }
    // An English language string, as the plug-in shows it.
    QString Text(int id) const { return QString::fromStdWString(lang_.GetString(id)); }
    QStringList PromptTexts() const {
        QStringList texts;
        for (const Prompt& prompt : prompts)
            texts << prompt.text;
        return texts;
    }

    static std::vector<HostCall>& hostCalls() {
        static std::vector<HostCall> calls;
        return calls;
    }
    static int& hostAnswer() {
        static int answer = 1;
        return answer;
    }

    // The window was still open after the script, and the fixture pressed Cancel.
    bool closedByFixture = false;
    // Every message box asked, and the answers to give (the first button when none is left).
    std::vector<Prompt> prompts;
    std::deque<int> answers;
    // How long each message box stays up, and the boxes asked over another.
    PromptsStayUp promptsShown;
    // Every file dialog asked, and the paths it gives (cancelled when none is left).
    std::vector<ui::FileDialogRequest> fileRequests;
    std::deque<QString> fileAnswers;

    KwmCreateProc create = nullptr;
    KwmDeleteProc destroy = nullptr;
    KwmOpenProc open = nullptr;
    KwmCloseProc close = nullptr;
    KwmCreateProc wizCreate = nullptr;
    KwmDeleteProc wizDelete = nullptr;
    KwmOpenProc wizOpen = nullptr;
    KwmCloseProc wizClose = nullptr;
    void (*useProbePage)(int) = nullptr;
    // The real page of pageKind under the rows of rowKind (0 and 0: none), for
    // pages no row offers.
    void (*showPageUnder)(int rowKind, int pageKind) = nullptr;
    int (*alarmOutputs)() = nullptr;
    void (*setWallClock_)(long long) = nullptr;
    void (*setClockTick_)(int) = nullptr;

    // A further export of the test module, or null.
    void* ProbeSymbol(const char* name) const { return module_ != nullptr ? dlsym(module_, name) : nullptr; }

    // The plug-in's clock stands at seconds (since 1970) and ticks only when a test says so, until the
    // test ends; SetWallClock moves it. False when the test module lacks the hooks.
    bool HoldClockAt(long long seconds) {
        setWallClock_ = reinterpret_cast<void (*)(long long)>(ProbeSymbol("NvrTest_SetWallClock"));
        setClockTick_ = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_SetClockTick"));
        if (setWallClock_ == nullptr || setClockTick_ == nullptr) return false;
        setWallClock_(seconds);
        setClockTick_(24 * 3600 * 1000);
        return true;
    }
    void SetWallClock(long long seconds) { setWallClock_(seconds); }

private:
    int RunHandle(void* handle, KwmDeleteProc remove, int cancelId, NvrRecorder& device,
                  const std::function<void(QWidget*)>& script, const std::string& user,
                  const std::string& password, int context) {
        EXPECT_NE(handle, nullptr);
        closedByFixture = false;
        WhenModalOtherThan(nullptr, [this, script, cancelId](QWidget* window) {
            script(window);
            // A window the script ended leaves its loop before this runs.
            QTimer::singleShot(0, window, [this, window, cancelId] {
                closedByFixture = true;
                PressDialogButton(window, cancelId);
            });
        });
        const std::string host = device.Host();
        const int result = open(handle, host.c_str(), device.Port(), user.c_str(), password.c_str(),
                                &RecordHostCall, context);
        EXPECT_EQ(remove(handle), 1);
        return result;
    }
    template <class F>
    F Bind(const char* name) {
        return reinterpret_cast<F>(dlsym(module_, name));
    }
    static int RecordHostCall(int code, std::intptr_t v1, std::intptr_t v2, std::intptr_t v3, int extra,
                              int context) {
        const auto text = [](std::intptr_t v) {
            return v != 0 ? std::string(reinterpret_cast<const char*>(v)) : std::string();
        };
        hostCalls().push_back(HostCall{code, text(v1), text(v2), text(v3), v2 == 0, v3 == 0, extra, context});
        return hostAnswer();
    }
    int MessageBox(const ui::MessageBoxRequest& request) override {
        prompts.push_back(Prompt{request.text, request.type});
        promptsShown.Shown();
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return ui::MessageBoxButtons(request.type).front().id;
    }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest& request, QString* path) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return ui::kIdCancel;
        *path = fileAnswers.front();
        fileAnswers.pop_front();
        return ui::kIdOk;
    }

    void* module_ = nullptr;
    void (*setPromptHook_)(ui::PromptHook*) = nullptr;
    nvr::CMultiLang lang_;
};

}  // namespace nvrtest
