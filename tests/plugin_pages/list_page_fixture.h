#pragma once
// Page tests over pages of drop-down lists: open a device on one tab, read a
// list's rows and selection, pick a row as the user would.

#include "tests/plugin_pages/pages_fixture.h"

#include <QComboBox>

#include <span>
#include <string>
#include <vector>

namespace setuptest {

// A list of a page and the device key it shows.
struct KeyedId {
    const char* key;
    int id;
};

// The pairs key=value of lists and values taken in turn.
inline Values KeyValues(std::span<const KeyedId> lists, const std::vector<std::string>& values) {
    Values out;
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(lists[i].key, values[i]);
    return out;
}

// "app=set&key=value..." of lists and values taken in turn.
inline std::string SetQuery(std::span<const KeyedId> lists, const std::vector<std::string>& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : KeyValues(lists, values))
        query += "&" + key + "=" + value;
    return query;
}

// "res=200&key=value..." of values: a device's accepted reply.
inline std::string ReplyOf(const Values& values) {
    std::string reply = "res=200";
    for (const auto& [key, value] : values)
        reply += "&" + key + "=" + value;
    return reply;
}

class ListPageTest : public PardeenPageTest {
protected:
    // A device with one configuration value set, holding page values at path.
    static DeviceSpec SpecWith(const std::string& key, const std::string& value, const std::string& path,
                               const Values& values) {
        DeviceSpec spec;
        spec.Set(key, value);
        spec.Page(path, values);
        return spec;
    }
    // A device of model type "T2?C" (the dome group).
    static DeviceSpec DomeSpec(const std::string& path, const Values& values) {
        return SpecWith("model_type", "T2PC", path, values);
    }
    // Opens the device and shows the tab of the group behind item; the page shown, or null.
    template <class Page>
    Page* OpenTab(const DeviceSpec& spec, const QString& item, const QString& tab) {
        if (!Open(spec)) return nullptr;
        Click(item);
        SelectTab(tab);
        return Shown<Page>();
    }

    // A control of the shown page; a page made of panels looks in them too.
    virtual QWidget* Find(int id) const { return Control(id); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Find(id)); }
    // The selected row's position (-1: none); Rows(id) lists the texts.
    int Selected(int id) const { return Combo(id)->currentIndex(); }
    // The user picks row: it is selected and reported as chosen.
    void Pick(int id, int row) {
        QComboBox* combo = Combo(id);
        ASSERT_NE(combo, nullptr) << "no list " << id;
        ASSERT_TRUE(combo->isEnabled()) << "list " << id << " is disabled";
        combo->setCurrentIndex(row);
        emit combo->activated(row);
    }
};

}  // namespace setuptest
