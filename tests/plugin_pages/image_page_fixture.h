#pragma once
// Tests of the image pages, which no tree item leads to: the window opens on
// the simulated device, the test makes the page itself as the page factory
// would and shows it in the page area, with the previews' Live_ calls recorded.

#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>

#include <string>
#include <vector>

namespace setuptest {

// "res=200&key=value..." bodies and "app=set&key=value..." queries of ordered pairs.
inline std::string SetQueryOf(const Values& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : values)
        query += "&" + key + "=" + value;
    return query;
}

// keys[i]=values[i] for each value given.
inline Values ZipValues(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    Values out;
    for (size_t i = 0; i < values.size() && i < keys.size(); ++i)
        out.emplace_back(keys[i], values[i]);
    return out;
}

class ImagePageTest : public PardeenPageTest {
protected:
    // Opens the window on spec, hides the page it shows first, and makes, places
    // and shows (so loads) a page of class Page; null when the window did not open.
    template <class Page>
    Page* OpenImagePage(const DeviceSpec& spec, int pageId) {
        if (!Open(spec)) return nullptr;
        if (setup::CSetupInterface* first = Dialog().CurrentPage()) first->HideSetup();
        live_.connects.clear();
        live_.disconnects.clear();
        auto* page = static_cast<Page*>(setup::MakePage<Page>(pageId, &Dialog()));
        page_ = page;
        prompts.clear();
        page->ShowSetup(Dialog().PageRect());
        return page;
    }
    // A device holding values at path.
    static DeviceSpec SpecOf(const std::string& path, const Values& values) {
        DeviceSpec spec;
        spec.Page(path, values);
        return spec;
    }

    // A control of the page made (or of the window panel, when one is set).
    template <class T = QWidget>
    T* Control(int id) const {
        const ui::WndBase* window = panel_ ? panel_ : page_;
        return window ? window->Item<T>(id) : nullptr;
    }
    QStringList Rows(int id) const { return RowsOf(Control<QComboBox>(id)); }
    QString Selected(int id) const { return SelectedOf(Control<QComboBox>(id)); }
    void Pick(int id, const QString& text) { PickIn(Control<QComboBox>(id), text); }
    void ClickControl(int id) { Control<QAbstractButton>(id)->click(); }
    void Type(int id, const QString& text) { TypeInto(Control<QLineEdit>(id), text); }
    void Paste(int id, const QString& text) {
        QApplication::clipboard()->setText(text);
        Control<QLineEdit>(id)->selectAll();
        Control<QLineEdit>(id)->paste();
    }
    void Leave(int id) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(id), &out);
    }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // Hidden by the page (the page itself may not be on screen).
    bool Hidden(int id) const { return Control(id)->isHidden(); }

    // Saves the page as the window's Save does; the body the device got at path (empty: none).
    std::string SaveAt(const std::string& path) {
        const size_t before = Count(path, "app=set");
        page_->SaveSetup();
        return Count(path, "app=set") > before ? LastSet(path) : std::string();
    }

    doubles::LiveCallsRecorder live_;
    setup::CSetupInterface* page_ = nullptr;
    const ui::WndBase* panel_ = nullptr;
};

}  // namespace setuptest
