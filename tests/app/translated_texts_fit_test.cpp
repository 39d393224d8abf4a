// In every shipped language the main frame and the program's dialogs show
// their texts whole: no button, label, group title, drop-down text or column
// title is wider than the room its control gives it, and each dialog is wide
// enough for its caption. Offscreen, with the shipped language files.

#include "app/shell/about_dlg.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/dialogs/assign_ip_dlg.h"
#include "app/shell/dialogs/group_name_dlg.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/model_list_update_dlg.h"
#include "app/shell/main_frame.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/ip_filter_bar.h"
#include "tests/app/app_test_support.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace translated_texts_fit_test {

using corvexa::CMainFrame;

std::string Describe(const QWidget* w, const QString& text, int need, int room) {
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" needs " +
           std::to_string(need) + " px, has " + std::to_string(room);
}

// The width a text takes as controls draw it (mnemonic marks hidden).
int TextWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

void CheckLabel(const QLabel* label, std::vector<std::string>& cut) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) return;
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const int flags =
        (label->wordWrap() ? Qt::TextWordWrap : 0) | (label->buddy() ? Qt::TextShowMnemonic : 0);
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
    if (need.width() > room.width()) cut.push_back(Describe(label, text, need.width(), room.width()));
    // Wrapped onto more lines than the label has room for (one line of a taller fall-back font is
    // no wrapping fault).
    const int oneLine = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
    if (label->wordWrap() && need.height() > std::max(room.height(), oneLine))
        cut.push_back(Describe(label, text, need.height(), room.height()) + " in height");
}

void CheckButton(const QAbstractButton* button, std::vector<std::string>& cut) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
    int room = button->width();
    if (!qobject_cast<const QToolButton*>(button))
        room = button->style()->subElementRect(contents, &option, button).width();
    const int need = TextWidth(button, text);
    if (need > room) cut.push_back(Describe(button, text, need, room));
}

void CheckGroup(const QGroupBox* group, std::vector<std::string>& cut) {
    if (group->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int need = TextWidth(group, group->title());
    const int room = std::min(label.width(), group->width() - label.x());
    if (need > room) cut.push_back(Describe(group, group->title(), need, room));
}

void CheckCombo(const QComboBox* combo, std::vector<std::string>& cut) {
    if (combo->isEditable() || combo->currentText().isEmpty()) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int need = TextWidth(combo, combo->currentText());
    if (need > field.width()) cut.push_back(Describe(combo, combo->currentText(), need, field.width()));
}

void CheckHeader(const QHeaderView* header, std::vector<std::string>& cut) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString text = model->headerData(i, header->orientation()).toString();
        if (text.isEmpty()) continue;
        const int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (need > header->sectionSize(i))
            cut.push_back(Describe(header, text, need, header->sectionSize(i)));
    }
}

// Every shown text control under root whose text does not fit.
std::vector<std::string> CutTexts(const QWidget* root) {
    std::vector<std::string> cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) CheckLabel(label, cut);
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) CheckButton(button, cut);
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) CheckGroup(group, cut);
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) CheckCombo(combo, cut);
        if (const auto* header = qobject_cast<const QHeaderView*>(w)) CheckHeader(header, cut);
    }
    if (root->isWindow() && !root->windowTitle().isEmpty()) {
        QFont bold = root->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The title bar also holds an icon and a close button.
        const int need = metrics.horizontalAdvance(root->windowTitle()) + 4 * metrics.height();
        if (need > root->width()) cut.push_back(Describe(root, root->windowTitle(), need, root->width()));
    }
    return cut;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

struct Language {
    const char* name;
    int command;
};

void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

class TranslatedTexts : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        guitest::App();
        apptest::UsePrivateXdgFolders(dir_);
        ui::SetPromptHook(&prompts_);
        // No probe leaves this process.
        CMainFrame::SetDiscoveryStarter([](devices::DeviceFinder&, unsigned) { return true; });
        app_ = std::make_unique<corvexa::CCorvexaV2App>();
        ASSERT_TRUE(app_->InitInstance());
        frame_ = app_->MainFrame();
        ASSERT_NE(frame_, nullptr);
        frame_->resize(1600, 700);
        frame_->SendCommand(GetParam().command);
        QTest::qWait(50);
    }
    void TearDown() override {
        app_.reset();
        CMainFrame::SetDiscoveryStarter(nullptr);
        ui::SetPromptHook(nullptr);
    }

    // Runs the dialog modally and returns what does not fit in it once it shows.
    std::vector<std::string> CutInDialog(ui::Dialog& dialog) {
        std::vector<std::string> cut{"the dialog never showed"};
        guitest::WhenModal([&](QWidget* shown) {
            cut = CutTexts(shown);
            dialog.EndDialog(ui::kIdCancel);
        });
        dialog.DoModal();
        return cut;
    }

    testsupport::TempDir dir_;
    apptest::RecordingPrompts prompts_;
    std::unique_ptr<corvexa::CCorvexaV2App> app_;
    CMainFrame* frame_ = nullptr;
};

TEST_P(TranslatedTexts, TheMainFramesTextsFit) {
    ASSERT_TRUE(frame_->IpFilterBar()->isVisibleTo(frame_));
    // The filter bar's button has its translated text.
    const QString apply = frame_->IpFilterBar()->GetDlgItemText(corvexa::CToolIPFilterWnd::kIdApply);
    EXPECT_EQ(apply.toStdU16String(), app_->Lang().GetValue(u"ToolBar", u"Apply"));
    const auto cut = CutTexts(frame_);
    EXPECT_TRUE(cut.empty()) << GetParam().name << Lines(cut);
}

TEST_P(TranslatedTexts, TheDialogsTextsFit) {
    corvexa::LoginDialog login(QStringLiteral("admin"), QString(), frame_);
    corvexa::GroupNameDlg group(QStringLiteral("Lobby"), frame_);
    corvexa::CAssignIPAddressDlg assign(frame_);
    assign.model = QStringLiteral("ZN-D1000");
    assign.name = QStringLiteral("Lobby camera");
    assign.macAddress = QStringLiteral("00:C7:F2:00:00:0A");
    assign.currentAddress = QStringLiteral("192.168.1.20");
    assign.checkState = 0;
    assign.singleDevice = 1;
    corvexa::CModelListUpdateDlg update(frame_, nullptr, dir_.File("models.xml"));
    corvexa::CAboutDlg about(*app_, frame_);
    const std::pair<const char*, ui::Dialog*> dialogs[] = {{"log-in", &login},
                                                           {"group name", &group},
                                                           {"assign IP", &assign},
                                                           {"model list update", &update},
                                                           {"about", &about}};
    for (const auto& [name, dialog] : dialogs) {
        const auto cut = CutInDialog(*dialog);
        EXPECT_TRUE(cut.empty()) << GetParam().name << ", " << name << Lines(cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedTexts,
                         ::testing::Values(Language{"English", CMainFrame::kIdLanguageEnglish},
                                           Language{"Korean", CMainFrame::kIdLanguageKorean},
                                           Language{"Russian", CMainFrame::kIdLanguageRussian},
                                           Language{"Japanese", CMainFrame::kIdLanguageJapanese}),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace translated_texts_fit_test
