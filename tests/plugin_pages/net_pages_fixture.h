#pragma once
// Page tests of the network and security tabs: address fields typed as a user
// would, focus changes, and the device texts every address field is tried with.

#include "tests/plugin_pages/pages_fixture.h"

#include <QFocusEvent>

#include <optional>
#include <string>
#include <vector>

namespace setuptest {

// How one address field shows a device text and what it sends back.
struct AddressCase {
    std::optional<std::string> device;     // nullopt: the reply lacks the key
    QString shown;                         // the field's dotted text; empty: a blank field
    std::optional<std::string> untouched;  // sent when the user left the field alone; nullopt: not sent
};

// Empty and malformed texts show a blank field and go back as they came; a
// key the device did not send shows a blank field and is not sent.
inline const std::vector<AddressCase>& AddressCases() {
    static const std::vector<AddressCase> cases = {
        {std::nullopt, "", std::nullopt}, {"", "", ""},
        {"1.2.3", "", "1.2.3"},           {"300.1.1.1", "", "300.1.1.1"},
        {"1.2.3.4.5", "", "1.2.3.4.5"},   {"192.168.1.20", "192.168.1.20", "192.168.1.20"},
    };
    return cases;
}

inline std::string Describe(const AddressCase& c) {
    return c.device ? "\"" + *c.device + "\"" : std::string("absent");
}

class NetPageTest : public PardeenPageTest {
protected:
    ui::IpAddressCtrl* Address(int id) const { return Control<ui::IpAddressCtrl>(id); }
    // The field's dotted text, or empty when all four parts are blank.
    QString AddressText(int id) const { return Address(id)->IsBlank() ? QString() : Address(id)->Text(); }
    // Types the dot-separated parts into the field's four boxes (an empty part empties its box).
    void TypeAddress(int id, const QString& dotted) {
        ui::IpAddressCtrl* field = Address(id);
        ASSERT_NE(field, nullptr) << "no address field " << id;
        const QStringList parts = dotted.split(u'.');
        for (int i = 0; i < 4; ++i)
            TypeInto(field->Field(i), i < parts.size() ? parts[i] : QString());
    }
    // The edit loses the focus, as when the user moves on.
    void LeaveEdit(int id) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(id), &out);
    }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // Saves, and the save is refused: one warning box titled "Message" says
    // content, and nothing reaches the device.
    void ExpectSaveRefused(const char* content) {
        const size_t requests = Device().Requests().size();
        prompts.clear();
        Save();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Message");
        EXPECT_EQ(prompts[0].content, content);
        EXPECT_EQ(prompts[0].type, 0x30u);
        EXPECT_EQ(Device().Requests().size(), requests) << "nothing is sent";
        prompts.clear();
    }
};

// "key=value" pairs with key dropped when value is nullopt, or replaced.
inline Values WithValue(Values values, const std::string& key, const std::optional<std::string>& value) {
    if (value) {
        SetValue(values, key, *value);
        return values;
    }
    std::erase_if(values, [&](const auto& pair) { return pair.first == key; });
    return values;
}

// "app=set&key=value..." of values, in order.
inline std::string QueryOf(const Values& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : values)
        query += "&" + key + "=" + value;
    return query;
}

}  // namespace setuptest
