// Texts fit their controls whatever the font and language: hand-placed
// controls grow to their texts and move their columns along, drop-down lists
// to their widest row, dialogs to their captions, report columns to their
// titles.

#include "platform/ui/dialog.h"

#include "platform/ui/controls.h"
#include "platform/ui/text_fit.h"
#include "tests/ui/gui_test.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <functional>

namespace text_fit_test {

using ui::Ctl;

class FitDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    std::function<void(FitDialog&)> init;

protected:
    bool OnInitDialog() override {
        if (init) init(*this);
        return true;
    }
};

enum : int { kGroup = 10, kLabel, kEdit, kName, kNameEdit, kButton, kCombo };

// Two label + field rows in a group box, a button below that spans the labels'
// right edge, and a drop-down list in a column of its own.
ui::DialogTemplate Form() {
    return {1,
            QStringLiteral("Form"),
            210,
            70,
            {
                {kGroup, Ctl::Group, QStringLiteral("G"), {4, 2, 140, 40}},
                {kLabel, Ctl::Static, QStringLiteral("L"), {8, 12, 30, 8}},
                {kEdit, Ctl::Edit, QString(), {40, 10, 100, 12}},
                {kName, Ctl::Static, QStringLiteral("N"), {8, 26, 30, 8}},
                {kNameEdit, Ctl::Edit, QString(), {40, 24, 100, 12}},
                {kButton, Ctl::Button, QStringLiteral("OK"), {8, 50, 60, 14}},
                {kCombo, Ctl::Combo, QString(), {150, 10, 40, 60}},
            }};
}

// A text of "W"s at least px wide in w's font.
QString TextOfWidth(const QWidget* w, int px) {
    QString text;
    while (w->fontMetrics().horizontalAdvance(text) < px)
        text += u'W';
    return text;
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override { guitest::App(); }
};

TEST_F(TextFit, ALongLabelMovesItsColumnAndTheDialogGrowsBySameAmount) {
    FitDialog dlg(Form());
    const int labelWidth = dlg.MapDialogRect({0, 0, 30, 0}).width();
    const QString text = TextOfWidth(&dlg, 2 * labelWidth);
    dlg.init = [&](FitDialog& d) { d.SetDlgItemText(kLabel, text); };
    dlg.Create();
    auto place = [&](int id) { return dlg.GetDlgItem(id)->geometry(); };
    auto planned = [&](int id) {
        for (const ui::ControlSpec& spec : dlg.Template().controls)
            if (spec.id == id) return dlg.MapDialogRect(spec.rect);
        return QRect();
    };

    EXPECT_GE(place(kLabel).width(), dlg.fontMetrics().horizontalAdvance(text));
    const int shift = place(kEdit).x() - planned(kEdit).x();
    EXPECT_GT(shift, 0);
    EXPECT_GT(place(kEdit).x(), place(kLabel).right()) << "the field no longer lies under the label";
    // The whole column moved: the other row's field and the list beyond it.
    EXPECT_EQ(place(kNameEdit), planned(kNameEdit).translated(shift, 0));
    EXPECT_EQ(place(kCombo).topLeft(), planned(kCombo).topLeft() + QPoint(shift, 0));
    // The frame around both rows widened; what lies left of the label's edge stayed.
    EXPECT_EQ(place(kGroup), planned(kGroup).adjusted(0, 0, shift, 0));
    EXPECT_EQ(place(kName), planned(kName));
    EXPECT_EQ(place(kButton), planned(kButton)) << "a button across the edge is no frame";
    const QSize size = dlg.MapDialogRect({0, 0, 210, 70}).size();
    EXPECT_EQ(dlg.size(), size + QSize(shift, 0));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "still a fixed size";

    // A short text again: the label is back to its width; the columns stay.
    dlg.SetDlgItemText(kLabel, QStringLiteral("L"));
    EXPECT_EQ(place(kLabel), planned(kLabel));
    EXPECT_EQ(place(kEdit).x(), planned(kEdit).x() + shift);
    // A label with room to spare moves nothing.
    dlg.SetDlgItemText(kName, QStringLiteral("N2"));
    EXPECT_EQ(place(kName), planned(kName));
    EXPECT_EQ(place(kNameEdit).x(), planned(kNameEdit).x() + shift);
    dlg.DestroyWindow();
}

TEST_F(TextFit, AButtonAtTheRightEdgeWidensTheDialogAndKeepsItsMargin) {
    FitDialog dlg({2,
                   QStringLiteral("B"),
                   100,
                   30,
                   {{kButton, Ctl::Button, QStringLiteral("OK"), {40, 8, 50, 14}}},
                   ui::kChildDialog});
    dlg.Create();
    const QRect planned = dlg.MapDialogRect({40, 8, 50, 14});
    const int margin = dlg.width() - (planned.x() + planned.width());
    dlg.SetDlgItemText(kButton, TextOfWidth(&dlg, 3 * planned.width()));
    auto* button = dlg.Item<QPushButton>(kButton);
    EXPECT_GE(button->width(), 3 * planned.width());
    EXPECT_EQ(button->pos(), planned.topLeft());
    EXPECT_EQ(dlg.width(), button->x() + button->width() + margin);
    dlg.SetDlgItemText(kButton, QStringLiteral("OK"));
    EXPECT_EQ(button->geometry(), planned);
    EXPECT_EQ(dlg.width(), dlg.MapDialogRect({0, 0, 100, 30}).width()) << "back to its own width";
}

TEST_F(TextFit, AWrappingStaticTakesTheNarrowestWidthItsLinesFit) {
    FitDialog dlg({3,
                   QStringLiteral("S"),
                   200,
                   60,
                   {{kLabel, Ctl::Static, QString(), {4, 4, 30, 16}}},
                   ui::kChildDialog});
    dlg.Create();
    auto* label = dlg.Item<QLabel>(kLabel);
    ASSERT_TRUE(label->wordWrap());
    const QFontMetrics metrics = label->fontMetrics();
    ASSERT_GE(label->height(), 2 * metrics.height()) << "two lines of room";
    // Six words, each half the label wide: three lines at the planned width.
    const QString word = TextOfWidth(label, label->width() / 2);
    const QString text = QStringList(6, word).join(u' ');
    dlg.SetDlgItemText(kLabel, text);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, text);
    EXPECT_LE(wrapped.height(), label->height());
    EXPECT_LE(wrapped.width(), label->width());
    EXPECT_LT(label->width(), metrics.horizontalAdvance(text)) << "two lines, not one long one";
}

TEST_F(TextFit, DropDownListsTakeTheWidthOfTheirWidestRow) {
    FitDialog dlg(Form());
    dlg.Create();
    auto* combo = dlg.Item<QComboBox>(kCombo);
    const int planned = combo->width();
    const QString row = TextOfWidth(combo, 2 * planned);
    ui::AddString(combo, QStringLiteral("short"));
    EXPECT_EQ(combo->width(), planned);
    ui::AddString(combo, row);
    ui::SetCurSel(combo, 1);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(row));
    EXPECT_EQ(ui::GetCurSel(combo), 1);
    dlg.DestroyWindow();
}

// A list filled row by row measures each new row once; a row removed or changed in any other way
// is not forgotten by the next fit.
TEST_F(TextFit, ADropDownListFollowsRowsRemovedOrChangedBetweenInserts) {
    FitDialog dlg(Form());
    dlg.Create();
    auto* combo = dlg.Item<QComboBox>(kCombo);
    const int planned = combo->width();
    const QString wide = TextOfWidth(combo, 2 * planned);
    for (int n = 0; n < 40; ++n)
        ui::AddString(combo, n == 20 ? wide : QString::number(n));
    const int fitted = combo->width();
    EXPECT_GT(fitted, planned);
    combo->removeItem(20);
    ui::AddString(combo, QStringLiteral("7"));
    EXPECT_EQ(combo->width(), planned) << "the removed wide row still counts";
    combo->setItemText(3, wide);
    ui::AddString(combo, QStringLiteral("8"));
    EXPECT_EQ(combo->width(), fitted) << "the row made wide does not count";
    QFont big = combo->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    combo->setFont(big);
    ui::AddString(combo, QStringLiteral("9"));
    EXPECT_GT(combo->width(), fitted) << "measured in the old font";
    dlg.DestroyWindow();
}

TEST_F(TextFit, AHiddenControlIsFittedWhenItIsShown) {
    ui::DialogTemplate tpl = Form();
    tpl.controls[1].style |= ui::kHidden;
    FitDialog dlg(tpl);
    const int labelWidth = dlg.MapDialogRect({0, 0, 30, 0}).width();
    const QString text = TextOfWidth(&dlg, 2 * labelWidth);
    dlg.init = [&](FitDialog& d) { d.SetDlgItemText(kLabel, text); };
    dlg.Create();
    EXPECT_EQ(dlg.GetDlgItem(kLabel)->width(), labelWidth);
    EXPECT_EQ(dlg.GetDlgItem(kEdit)->x(), dlg.MapDialogRect({40, 10, 100, 12}).x());
    dlg.ShowDlgItem(kLabel, true);
    EXPECT_GE(dlg.GetDlgItem(kLabel)->width(), dlg.fontMetrics().horizontalAdvance(text));
    EXPECT_GT(dlg.GetDlgItem(kEdit)->x(), dlg.GetDlgItem(kLabel)->geometry().right());
    dlg.DestroyWindow();
}

TEST_F(TextFit, DialogsAreWideEnoughForTheirCaptions) {
    for (bool laidOut : {false, true}) {
        ui::DialogTemplate tpl = Form();
        if (laidOut) {
            for (ui::ControlSpec& spec : tpl.controls)
                spec.rect = {};
            tpl.cx = tpl.cy = 0;
        }
        FitDialog dlg(tpl);
        QFont bold = dlg.font();
        bold.setBold(true);
        const QString caption = TextOfWidth(&dlg, 3 * dlg.MapDialogRect({0, 0, 210, 0}).width());
        dlg.init = [&](FitDialog& d) { d.setWindowTitle(caption); };
        dlg.Create();
        EXPECT_GT(dlg.width(), QFontMetrics(bold).horizontalAdvance(caption))
            << (laidOut ? "laid out" : "placed");
        dlg.DestroyWindow();
    }
}

TEST_F(TextFit, ACaptionKeepsRoomForTheProgramNameTheTitleBarAddsAndForTheButtonsOnBothSides) {
    // On X11 the title bar reads "Account — Corvexa", centred across the bar (Openbox): a
    // dialog as wide as "Account" and one end's buttons read "Accoun... orvexa".
    const QString before = QGuiApplication::applicationDisplayName();
    for (bool laidOut : {false, true}) {
        struct Measured {
            int width;       // the dialog's
            int shown;       // the caption as the title bar shows it, in bold
            int suffix;      // " — Corvexa" in bold
            int lineHeight;  // of the bold font
        };
        const auto measure = [&](const QString& program) {
            QGuiApplication::setApplicationDisplayName(program);
            ui::DialogTemplate tpl = Form();
            if (laidOut) {
                for (ui::ControlSpec& spec : tpl.controls)
                    spec.rect = {};
                tpl.cx = tpl.cy = 0;
            }
            FitDialog dlg(tpl);
            const QString caption = TextOfWidth(&dlg, 3 * dlg.MapDialogRect({0, 0, 80, 0}).width());
            dlg.init = [&](FitDialog& d) { d.setWindowTitle(caption); };
            dlg.Create();
            QFont bold = dlg.font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            const int width = dlg.width();
            dlg.DestroyWindow();
            return Measured{width, metrics.horizontalAdvance(ui::ShownCaption(caption)),
                            metrics.horizontalAdvance(QStringLiteral(" \u2014 Corvexa")), metrics.height()};
        };
        const Measured alone = measure(QCoreApplication::applicationName());
        const Measured named = measure(QStringLiteral("Corvexa"));
        const char* kind = laidOut ? "laid out" : "placed";
        EXPECT_EQ(named.shown - alone.shown, named.suffix) << "the title bar adds the program's name";
        EXPECT_GE(named.width - alone.width, named.suffix) << kind;
        EXPECT_GE(named.width, named.shown + 8 * named.lineHeight) << kind;
    }
    // The main window's own title, the program's name, is shown as it is.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvexa"));
    EXPECT_EQ(ui::ShownCaption(QStringLiteral("Corvexa")), QStringLiteral("Corvexa"));
    QGuiApplication::setApplicationDisplayName(before);
}

TEST_F(TextFit, LabelsWithoutMnemonicsShowADoubledAmpersandAsOne) {
    for (bool laidOut : {false, true}) {
        ui::DialogTemplate tpl = Form();
        tpl.controls[1].text = QStringLiteral("Day && Night");
        tpl.controls[3].text = QStringLiteral("WDR && BLC");
        if (laidOut) {
            for (ui::ControlSpec& spec : tpl.controls)
                spec.rect = {};
            tpl.cx = tpl.cy = 0;
        }
        FitDialog dlg(tpl);
        dlg.Create();
        const auto* label = dlg.Item<QLabel>(kLabel);
        ASSERT_NE(label, nullptr);
        // A label with a buddy reads the marks itself.
        EXPECT_EQ(label->text(), laidOut ? "Day && Night" : "Day & Night")
            << (laidOut ? "laid out" : "placed");
        EXPECT_EQ(dlg.GetDlgItemText(kLabel), "Day && Night");
        dlg.SetDlgItemText(kName, QStringLiteral("R&&D && more"));
        if (!laidOut) {
            EXPECT_EQ(dlg.Item<QLabel>(kName)->text(), "R&D & more");
        }
        EXPECT_EQ(dlg.GetDlgItemText(kName), "R&&D && more");
        dlg.DestroyWindow();
    }
}

TEST_F(TextFit, FieldsAreAtLeastAsTallAsTheirFontNeedsAndStayInLine) {
    ui::DialogTemplate tpl = Form();
    tpl.controls[2].rect.cy = 5;             // an edit a few pixels high
    tpl.controls[6].rect.cy = 5;             // a drop-down list likewise
    tpl.controls[4].rect = {40, 0, 100, 4};  // at the top edge
    FitDialog dlg(tpl);
    dlg.Create();
    for (int id : {kEdit, kCombo, kNameEdit}) {
        QWidget* field = dlg.GetDlgItem(id);
        EXPECT_GE(field->height(), field->fontMetrics().height() + 4) << id;
        EXPECT_GE(field->y(), 0) << id;
    }
    // It grew about its middle, level with its label.
    const QRect asked = dlg.MapDialogRect({40, 10, 100, 5});
    EXPECT_NEAR(dlg.GetDlgItem(kEdit)->geometry().center().y(), asked.center().y(), 1);
    dlg.DestroyWindow();
}

TEST_F(TextFit, ReportColumnsAreAtLeastAsWideAsTheirTitles) {
    ui::ReportList report;
    report.resize(600, 200);
    const QString title = TextOfWidth(&report, 120);
    report.InsertColumn(0, title, 30);
    report.InsertColumn(1, QStringLiteral("B"), 80);
    const int margin = report.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, report.header());
    EXPECT_GE(report.columnWidth(0), report.header()->fontMetrics().horizontalAdvance(title) + 2 * margin);
    EXPECT_EQ(report.columnWidth(1), 80) << "a width with room to spare is kept";

    // A longer title later (a language change) widens its column again.
    const QString longer = TextOfWidth(&report, 200);
    report.headerItem()->setText(1, longer);
    EXPECT_GE(report.columnWidth(1), report.header()->fontMetrics().horizontalAdvance(longer) + 2 * margin);
    // The user may still make a column narrower.
    const int narrow = report.header()->minimumSectionSize() + 4;
    report.header()->resizeSection(0, narrow);
    EXPECT_EQ(report.columnWidth(0), narrow);
}

}  // namespace text_fit_test
