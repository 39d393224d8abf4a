#pragma once
// What the tests of the NVR network pages share: the controls read and
// worked by id as a user would (the plug-in carries its own window layer, so
// only Qt's own classes are cast to), and the bodies the recorder should get.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

#include "tests/nvr/nvr_page_fixture.h"

namespace nvrtest {

// The four fields of an address control, in order.
inline QList<QLineEdit*> AddressFields(QWidget* root, int id) {
    QWidget* control = FindCtrl(root, id);
    return control != nullptr ? control->findChildren<QLineEdit*>() : QList<QLineEdit*>();
}
// The fields' texts joined by dots ("..." when all are empty).
inline QString AddressText(QWidget* root, int id) {
    QStringList texts;
    for (QLineEdit* field : AddressFields(root, id))
        texts << field->text();
    return texts.join(u'.');
}
// Each field set as if typed.
inline void TypeAddress(QWidget* root, int id, const QString& dotted) {
    const QStringList parts = dotted.split(u'.');
    const QList<QLineEdit*> fields = AddressFields(root, id);
    ASSERT_EQ(fields.size(), 4) << "no address control " << id;
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(i < parts.size() ? parts[i] : QString());
}

inline QComboBox* ListCtrl(QWidget* root, int id) {
    return FindCtrl<QComboBox>(root, id);
}
inline QStringList ListRows(QWidget* root, int id) {
    QStringList rows;
    if (QComboBox* list = ListCtrl(root, id))
        for (int i = 0; i < list->count(); ++i)
            rows << list->itemText(i);
    return rows;
}
// The selected row's text, or "" without a selection.
inline QString ListChoice(QWidget* root, int id) {
    QComboBox* list = ListCtrl(root, id);
    return list != nullptr && list->currentIndex() >= 0 ? list->currentText() : QString();
}
// A row chosen as the user chooses it: selected, and the list reports it.
inline void Pick(QWidget* root, int id, int row) {
    QComboBox* list = ListCtrl(root, id);
    ASSERT_NE(list, nullptr) << "no list " << id;
    list->setCurrentIndex(row);
    emit list->activated(row);
    QCoreApplication::sendPostedEvents();
}

inline bool Checked(QWidget* root, int id) {
    auto* button = FindCtrl<QAbstractButton>(root, id);
    return button != nullptr && button->isChecked();
}
inline bool Enabled(QWidget* root, int id) {
    QWidget* control = FindCtrl(root, id);
    return control != nullptr && control->isEnabled();
}
inline QString EditText(QWidget* root, int id) {
    auto* edit = FindCtrl<QLineEdit>(root, id);
    return edit != nullptr ? edit->text() : QString("<no edit>");
}

// The page's CTable (its control id is 0), or null.
inline QWidget* TableOf(QWidget* page) {
    for (QWidget* child : page->findChildren<QWidget*>())
        if (QString(child->metaObject()->className()) == "nvr::CTable") return child;
    return nullptr;
}
// Types text into the cell at (in the table's pixels) as a user does: a
// click opens the cell's edit, Enter takes the text.
inline void TypeCell(QWidget* table, QPoint at, const QString& text) {
    ASSERT_NE(table, nullptr) << "no table";
    QTest::mouseClick(table, Qt::LeftButton, {}, at);
    auto* edit = FindCtrl<QLineEdit>(table, 1000);
    ASSERT_NE(edit, nullptr) << "no cell edit";
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// "setup_code=<code>" and "&key=value" for each pair, values as given.
inline std::string Body(int code, const Pairs& pairs) {
    std::string body = "setup_code=" + std::to_string(code);
    for (const auto& [key, value] : pairs)
        body += "&" + key + "=" + value;
    return body;
}
// pairs with the values of changes' keys replaced (order kept).
inline Pairs With(Pairs pairs, const Pairs& changes) {
    for (const auto& [key, value] : changes)
        for (auto& pair : pairs)
            if (pair.first == key) pair.second = value;
    return pairs;
}

// One load, script, Apply and check of a page against its own recorder.
struct PageCase {
    const char* name;
    Pairs table;
    std::function<void(QWidget* page)> script;           // before Apply
    QStringList told;                                    // every message box
    std::optional<Pairs> sent;                           // nullopt: nothing written
    std::function<void(QWidget* page)> after = nullptr;  // after Apply, the window still open
    QJsonObject writeAnswer = {};                        // the recorder's answer to the write; empty: its own
    std::optional<Pairs> meanwhile = std::nullopt;       // the table another client leaves after the load
};

class NvrNetworkPageTest : public NvrPageTest {
protected:
    // Loads the page under row (the recorder's "/config.txt" is config when
    // given), runs the case's script, presses Apply and checks what was told
    // and the last write.
    void RunCase(const PageCase& c, int readCode, const QString& row, const char* config = nullptr) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(kNvrUser, kNvrPassword);
        if (config != nullptr) device.state["config"] = QString::fromLatin1(config);
        device.SetTable(readCode, c.table);
        if (!c.writeAnswer.isEmpty()) device.SetAnswer(readCode + 1000000, c.writeAnswer);
        device.Start();
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, row);
            if (c.meanwhile) {
                device.SetTable(readCode, *c.meanwhile);
                device.Update();
            }
            c.script(ShownPage(window));
            PressDialogButton(window, 3);
            if (c.after) c.after(ShownPage(window));
        });
        EXPECT_EQ(PromptTexts(), c.told);
        const auto write = device.LastWrite(readCode + 1000000);
        if (!c.sent) {
            EXPECT_FALSE(write.has_value());
            return;
        }
        ASSERT_TRUE(write.has_value());
        EXPECT_EQ(write->body, Body(readCode + 1000000, *c.sent));
    }
};

}  // namespace nvrtest
