/*
 * Records what the controls of a page hold, finds which of them changed between two such records,
 * and writes recorded values back. PageControlValues makes the records; EditedControls compares an
 * earlier one with a later one and returns the later values, which PutBackValue can then apply one
 * by one. Values are encoded as text for comparison, and spin boxes and date pickers also keep a
 * typed state for writing back. PutBackValue has to decode the same forms that PageControlValues
 * writes, so the two must change together.
 */
#include "plugin/framework/page_edits.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_clock.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/unit_text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

#include <map>

namespace setup {

namespace {

// The rows of a list or table as shown: each cell's text and tick.
QString EditItemViewValue(const QAbstractItemView& view) {
    QString value;
    const QAbstractItemModel* model = view.model();
    if (!model) return value;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            // The two control characters end the text and the cell, so text that moves from one
            // cell to the next changes the result. A cell without a tick adds an empty tick part.
            value += cell.data().toString() + u'\x1f' + cell.data(Qt::CheckStateRole).toString() + u'\x1e';
        }
    return value;
}

// Whether control, or a window between it and the page, is marked as no edit.
// A drop-down's own parts (its text box, and the pop-up list it makes when first opened) count as
// the drop-down, which is read as a whole.
bool EditInsideNotAnEdit(const QWidget* control, const QWidget& page) {
    // The walk stops before page, so a mark on the page itself excludes nothing.
    for (const QWidget* w = control; w && w != &page; w = w->parentWidget())
        if (w->property(CMainDialog::kNotAnEdit).toBool() ||
            (w != control && qobject_cast<const QComboBox*>(w)))
            return true;
    return false;
}

QVariant EditSpinState(const QAbstractSpinBox* spin) {
    // The typed value is kept because the shown text may hold a prefix, suffix or date format that
    // would have to be parsed again. Other kinds of spin box give an invalid QVariant.
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(spin)) return picker->dateTime();
    if (const auto* number = qobject_cast<const QSpinBox*>(spin)) return number->value();
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(spin)) return real->value();
    return {};
}

QString EditCaption(const QString& text) {
    // "&Port :" becomes "Port": the mnemonic sign goes first, then the colons, and the second trim
    // removes the blank that stood before them.
    QString caption = QString(text).remove(u'&').trimmed();
    while (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// The label that names control: the one it is the buddy of, else the last label before it.
QString EditLabelOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return {};
    QString last;
    // Buddies are searched among all siblings first, so a buddy created after the control still
    // wins over a nearer plain label.
    for (const QObject* sibling : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(sibling);
        if (label && label->buddy() == control) return EditCaption(label->text());
    }
    // Siblings come in child order, not by place on screen. With "Port:", an edit and "sec" in
    // that order, the edit is named "Port", since the loop ends at the control.
    for (const QObject* sibling : parent->children()) {
        if (sibling == control) break;
        if (const auto* label = qobject_cast<const QLabel*>(sibling);
            label && !EditCaption(label->text()).isEmpty())
            last = EditCaption(label->text());
    }
    return last;
}

}  // namespace

ControlValues PageControlValues(const QWidget& page) {
    ControlValues values;
    for (QWidget* control : page.findChildren<QWidget*>()) {
        // A picker that follows the clock changes without the user and would otherwise show up as
        // an edit.
        if (control->property(ClockPickers::kFollowsClock).toBool()) continue;
        if (EditInsideNotAnEdit(control, page)) continue;
        const QWidget* parent = control->parentWidget();
        ControlValue value{control, {}, {}};
        if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            // Spin boxes are read as a whole.
            if (edit->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(parent)) continue;
            value.value = edit->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            // A plain push button holds no state, so there is nothing to compare.
            if (!button->isCheckable()) continue;
            value.value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
            // Index and text together, as in "2:Low"; no selection gives index -1. The text lets
            // PutBackValue find the row again after the list has been refilled.
            value.value = QString::number(combo->currentIndex()) + u':' + combo->currentText();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) {
            value.value = spin->text();
            value.state = EditSpinState(spin);
        } else if (const auto* slider = qobject_cast<const QSlider*>(control)) {
            value.value = QString::number(slider->value());
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
            if (text->isReadOnly()) continue;
            value.value = text->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(control)) {
            if (rich->isReadOnly()) continue;
            value.value = rich->toPlainText();
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
            value.value = EditItemViewValue(*view);
        } else {
            // Labels, frames and other containers are passed over; their children come up in this
            // loop by themselves.
            continue;
        }
        values.push_back(std::move(value));
    }
    return values;
}

ControlValues EditedControls(const ControlValues& was, const ControlValues& now) {
    // Holds pointers to the strings in was, which is not changed while the map lives.
    std::map<const QWidget*, const QString*> before;
    for (const ControlValue& value : was)
        if (value.control) before.emplace(value.control.data(), &value.value);
    const auto edited = [&](const ControlValue& value) {
        const auto at = before.find(value.control.data());
        // A control that the earlier record does not have counts as edited.
        return at == before.end() || *at->second != value.value;
    };
    // An address is set whole: a field the user left goes back with the one typed.
    std::vector<const QWidget*> wholes;
    // If only the last field of an address goes from 10 to 20, the address control is noted here
    // and the loop below returns its other fields too.
    for (const ControlValue& value : now)
        if (value.control && edited(value))
            if (auto* address = qobject_cast<const ui::IpAddressCtrl*>(value.control->parentWidget()))
                wholes.push_back(address);
    ControlValues edits;
    for (const ControlValue& value : now) {
        if (!value.control) continue;
        const QWidget* parent = value.control->parentWidget();
        if (edited(value) || std::find(wholes.begin(), wholes.end(), parent) != wholes.end())
            edits.push_back(value);
    }
    return edits;
}

bool PutBackValue(const ControlValue& value) {
    QWidget* control = value.control.data();
    // The control may be gone by now; false tells the caller that the value was not put back.
    if (!control) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->text() != value.value) ui::SetUserText(edit, value.value);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const bool on = value.value == u"1";
        // A radio button is cleared by the one chosen beside it.
        if (button->isChecked() == on || (!on && qobject_cast<QRadioButton*>(button))) return true;
        // A click runs the page's handlers as a user's click would. It does nothing on a disabled
        // button, and a handler may undo it, so the state is checked again and set directly if
        // needed.
        if (button->isEnabled()) button->click();
        if (button->isChecked() != on) button->setChecked(on);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Only the first colon separates, so text with colons of its own survives: "1:a:b" gives
        // index 1 and "a:b".
        const qsizetype colon = value.value.indexOf(u':');
        const int index = value.value.left(colon).toInt();
        const QString text = value.value.mid(colon + 1);
        // The old position is preferred while it still shows the same text, which settles
        // duplicates. Otherwise the text is searched: "2:Low" finds Low at row 4 if it has moved
        // there.
        int row = index >= 0 && index < combo->count() && combo->itemText(index) == text
                      ? index
                      : combo->findText(text);
        // A recorded choice that is no longer offered fails here. A recorded index of -1 passes,
        // so having no selection can be restored.
        if (row < 0 && index >= 0) return false;
        if (combo->currentIndex() != row) {
            combo->setCurrentIndex(row);
            // Qt emits activated only for a user's choice, so handlers connected to it would miss
            // setCurrentIndex alone.
            if (row >= 0) Q_EMIT combo->activated(row);
        }
        return true;
    }
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        picker->setDateTime(value.state.toDateTime());
        return true;
    }
    if (auto* number = qobject_cast<QSpinBox*>(control)) {
        number->setValue(value.state.toInt());
        return true;
    }
    if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) {
        real->setValue(value.state.toDouble());
        return true;
    }
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        slider->setValue(value.value.toInt());
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        text->setPlainText(value.value);
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(value.value);
        return true;
    }
    // Lists and tables end here: their contents are recorded and compared, but not written back.
    return false;
}

QWidget* IdentifiedControl(QWidget* part, const QWidget& page) {
    // Climbs from an inner part, such as the text box of a drop-down, to the nearest widget that
    // carries an id; null when none does below page.
    for (QWidget* w = part; w && w != &page; w = w->parentWidget())
        if (w->property("corvexaCtrlId").isValid()) return w;
    return nullptr;
}

QString ControlNowText(QWidget* control) {
    // An unchecked radio button gives no text, so of a group only the chosen one is described.
    if (auto* radio = qobject_cast<QRadioButton*>(control))
        return radio->isChecked() ? EditCaption(radio->text()) : QString();
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return ShownValueText({}, box, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QString text;
    if (auto* address = qobject_cast<ui::IpAddressCtrl*>(control))
        text = address->Text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        text = combo->currentText();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        text = spin->text();
    else if (auto* slider = qobject_cast<QSlider*>(control))
        text = QString::number(slider->value());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        text = plain->toPlainText();
    else
        return {};
    // With the label "Port:" and the text 8080 the result is "Port: now 8080"; without a label it
    // is the bare text.
    const QString caption = EditLabelOf(control);
    return caption.isEmpty() ? text : caption + QStringLiteral(": now ") + text;
}

}  // namespace setup
