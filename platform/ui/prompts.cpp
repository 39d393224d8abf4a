/*
 * Turns message box, task dialog and file dialog requests into modal Qt windows and answers with
 * the id of the chosen button. The free functions at the end first ask WaitGivenUp about the owner
 * and, if it says yes, answer without opening anything; otherwise they call through hook, which
 * points to realPrompts until SetPromptHook changes it. RealPrompts decodes the type into buttons
 * and an icon, swaps in texts stored on the owner or a parent of it, and runs a PromptDialog, or a
 * QFileDialog for files. Those texts must be stored before the prompt opens.
 */
#include "platform/ui/prompts.h"

#include "platform/ui/dialog.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/popup_place.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace ui {

namespace {

// Codes 6 to 15 give an empty list, and the two callers treat it differently: MessageBoxButtons
// answers 6 itself and adds an OK for the rest, while TaskDialogButtons passes the empty list on.
// The order here is the order on the screen, and the first button gets the focus.
std::vector<PromptButton> ButtonSet(unsigned type) {
    const PromptButton ok{kIdOk, QStringLiteral("OK")}, cancel{kIdCancel, QStringLiteral("Cancel")};
    const PromptButton yes{kIdYes, QStringLiteral("Yes")}, no{kIdNo, QStringLiteral("No")};
    const PromptButton retry{kIdRetry, QStringLiteral("Retry")};
    switch (type & 0x0F) {
        case kMbOk:
            return {ok};
        case kMbOkCancel:
            return {ok, cancel};
        case kMbAbortRetryIgnore:
            return {{kIdAbort, QStringLiteral("Abort")}, retry, {kIdIgnore, QStringLiteral("Ignore")}};
        case kMbYesNoCancel:
            return {yes, no, cancel};
        case kMbYesNo:
            return {yes, no};
        case kMbRetryCancel:
            return {retry, cancel};
        default:
            return {};
    }
}

// A prompt drawn by us: icon, optional bold heading, text, buttons by id.
class PromptDialog : public Dialog {
public:
    // escapeId is the answer to Escape, 0 for none; width is a set width in pixels, 0 to let the
    // layout choose. The final size is settled later, when OnInitDialog calls FitText.
    PromptDialog(QWidget* owner, const QString& caption, PromptIcon icon, const QString& heading,
                 const QString& text, const std::vector<PromptButton>& buttons, int escapeId, int width)
        : Dialog(DialogTemplate{0, caption, 0, 0, {}, 0}, owner), escapeId_(escapeId) {
        auto* root = new QVBoxLayout(this);
        auto* body = new QHBoxLayout;
        root->addLayout(body);
        if (icon != PromptIcon::None) {
            auto* picture = new QLabel(this);
            QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
            if (icon == PromptIcon::Error) which = QStyle::SP_MessageBoxCritical;
            if (icon == PromptIcon::Warning) which = QStyle::SP_MessageBoxWarning;
            if (icon == PromptIcon::Question) which = QStyle::SP_MessageBoxQuestion;
            picture->setPixmap(style()->standardIcon(which).pixmap(32, 32));
            picture->setAlignment(Qt::AlignTop);
            body->addWidget(picture);
        }
        auto* texts = new QVBoxLayout;
        body->addLayout(texts, 1);
        if (!heading.isEmpty()) {
            auto* title = new QLabel(heading, this);
            title->setTextFormat(Qt::PlainText);
            title->setWordWrap(true);
            QFont bold = title->font();
            bold.setBold(true);
            bold.setPointSizeF(bold.pointSizeF() * 1.2);
            title->setFont(bold);
            texts->addWidget(title);
            heading_ = title;
        }
        if (!text.isEmpty()) {
            text_ = new QLabel(text, this);
            text_->setTextFormat(Qt::PlainText);
            text_->setWordWrap(true);
            texts->addWidget(text_);
        }
        texts_ = texts;
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (const PromptButton& b : buttons) {
            auto* button = new QPushButton(b.text, this);
            button->setAutoDefault(false);
            row->addWidget(button);
            AttachControl(button, b.id);
            const int id = b.id;
            Bind(id, kClicked, [this, id] { EndDialog(id); });
        }
        root->addLayout(row);
        if (width > 0) setFixedWidth(width);
        if (!buttons.empty()) first_ = buttons.front().id;
    }

protected:
    bool OnInitDialog() override {
        FitText();
        if (QWidget* button = GetDlgItem(first_)) button->setFocus();
        return false;
    }
    void showEvent(QShowEvent* event) override {
        // Fixed at the size it opens with, its caption's width included: a window manager draws a
        // resize handle, a strip under the buttons, on a window that may be resized.
        setFixedSize(size());
        Dialog::showEvent(event);
    }
    void OnOK() override {}
    void OnCancel() override {
        if (escapeId_) EndDialog(escapeId_);
    }

private:
    // The widest word of a label's text: a label wraps between words only.
    static int WidestWord(const QLabel* label) {
        int widest = 0;
        if (label == nullptr) return 0;
        const QFontMetrics metrics = label->fontMetrics();
        for (const QString& word :
             label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return widest;
    }
    static int Room(const QLabel* label) {
        return label == nullptr ? 0 : label->contentsRect().width() - 2 * label->margin();
    }
    // Every text whole: the box widens (to 3/4 of the screen) for a word wider than its text, and grows to
    // the height its wrapped texts need. A text taller than the screen leaves (a list of a thousand
    // failures), or with a word wider than the screen, scrolls in its place, so the box with its title and
    // buttons stays on the screen.
    void FitText() {
        const QWidget* owner = parentWidget();
        const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        // The labels have no real geometry before the layout has run, and Room below reads exactly
        // that.
        adjustSize();
        layout()->activate();
        const int frameWidth = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const QRect free = screen->availableGeometry();
        // How far the worst word overflows its label: a 500 pixel word with room for 380 gives
        // 120, so a 430 pixel box becomes 550 if three quarters of the screen allow it. A box
        // already wider than that limit keeps its width.
        int wider = 0;
        for (const QLabel* label : {heading_, text_})
            if (label != nullptr) wider = std::max(wider, WidestWord(label) - Room(label));
        if (wider > 0) {
            // Never over the whole screen: a wider word scrolls.
            const int width = std::max(this->width(), std::min(this->width() + wider, free.width() * 3 / 4));
            // Equal limits mark a box whose width the constructor set; a free one only gets a
            // lower bound.
            if (minimumWidth() == maximumWidth())
                setFixedWidth(width);
            else
                setMinimumWidth(width);
            adjustSize();
            layout()->activate();
        }
        const int need = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : height();
        const int frame = kAssumedTitleBarHeight + frameWidth;
        // By how much the framed box is too tall: a need of 1500 with a 30 pixel title bar, 2
        // pixels of frame and 1040 free gives 492.
        const int excess = std::max(need, height()) + frame - free.height();
        const bool tooWide = text_ != nullptr && WidestWord(text_) > Room(text_);
        if (excess <= 0 && !tooWide) {
            // At the width it shows with: a window's own sizing takes the height for its wider hint.
            setFixedHeight(std::max(need, height()));
            return;
        }
        if (text_ == nullptr) return;
        const int shownWidth = std::max(text_->width(), WidestWord(text_) + 2 * text_->margin());
        const QSize shown(shownWidth, text_->heightForWidth(shownWidth));
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // When resizable, the area makes the label follow its width and wrap there, so a vertical
        // bar is enough. With a word that is too wide, the label keeps its own size and scrolls
        // sideways.
        scroll->setWidgetResizable(!tooWide);
        scroll->setHorizontalScrollBarPolicy(tooWide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // This must come before setWidget, which takes the label out of the dialog and so out of
        // the layout where it is looked up. replaceWidget hands back the old layout item, which
        // the caller owns; deleting it leaves the label alive.
        delete texts_->replaceWidget(text_, scroll);
        scroll->setWidget(text_);
        if (tooWide) text_->resize(shown);
        const int lines = 3 * text_->fontMetrics().lineSpacing();
        const int bar = tooWide ? scroll->horizontalScrollBar()->sizeHint().height() : 0;
        // The text gives up the whole excess: 1400 pixels with 492 too many leave 908. If only the
        // width is the trouble, the full height stays and the horizontal bar's height is added.
        scroll->setFixedHeight(std::max(lines, excess > 0 ? shown.height() - excess : shown.height() + bar));
        // A box of no set width keeps its text's width beside the scroll bar.
        if (minimumWidth() != maximumWidth() && !tooWide)
            scroll->setMinimumWidth(shown.width() + scroll->verticalScrollBar()->sizeHint().width());
        adjustSize();
        layout()->activate();
        setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : height());
    }

    int escapeId_;
    int first_ = 0;
    QLabel* heading_ = nullptr;
    QLabel* text_ = nullptr;
    QVBoxLayout* texts_ = nullptr;
};

class RealPrompts : public PromptHook {
public:
    int MessageBox(const MessageBoxRequest& r) override {
        const std::vector<PromptButton> buttons = InOwnersLanguage(r.owner, MessageBoxButtons(r.type));
        // Escape answers Cancel, or OK when OK is the only answer.
        int escape = 0;
        // Yes/No and Abort/Retry/Ignore have neither, so escape stays 0 and OnCancel leaves the
        // box open.
        for (const PromptButton& b : buttons)
            if (b.id == kIdCancel) escape = kIdCancel;
        if (buttons.size() == 1 && buttons[0].id == kIdOk) escape = kIdOk;
        PromptDialog box(r.owner, r.caption, MessageBoxIcon(r.type), QString(), r.text, buttons, escape, 0);
        return box.DoModal();
    }

    int TaskDialog(const TaskDialogRequest& r) override {
        std::vector<PromptButton> buttons = TaskDialogButtons(r.type);
        // Added before the texts are swapped, so this OK follows the owner's language too.
        if (buttons.empty()) buttons.push_back({kIdOk, QStringLiteral("OK")});
        buttons = InOwnersLanguage(r.owner, std::move(buttons));
        PromptDialog box(r.owner, r.title, TaskDialogIcon(r.type), r.mainInstruction, r.content, buttons,
                         kIdCancel, r.width);
        return box.DoModal();
    }

    int FileDialog(const FileDialogRequest& r, QString* path) override {
        QFileDialog dialog(r.owner, r.title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(!r.save && (r.flags & kOfnFileMustExist) ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so it is the missing flag that sets an option.
        if (r.save && !(r.flags & kOfnOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(r.defaultExt);
        const QStringList filters = QtNameFilters(r.filter);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
        if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
        // On Cancel *path stays as it was, and path itself may be null.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return kIdCancel;
        if (path) *path = dialog.selectedFiles().front();
        return kIdOk;
    }
};

RealPrompts realPrompts;
// Not owned: SetPromptHook just stores the pointer, so a replacement must live until it is taken
// out again.
PromptHook* hook = &realPrompts;

}  // namespace

namespace {

constexpr const char* kPromptButtonTexts = "uiPromptButtonTexts";

}  // namespace

// Each call replaces the whole set. A QVariantMap has string keys, so id 1 is stored under "1",
// and InOwnersLanguage looks it up the same way.
void SetPromptButtonTexts(QWidget* window, const std::map<int, QString>& texts) {
    if (!window) return;
    QVariantMap byId;
    for (const auto& [id, text] : texts)
        byId.insert(QString::number(id), text);
    window->setProperty(kPromptButtonTexts, byId);
}

// Climbs from owner through its parents, across window borders, and stops at the first widget with
// a stored set, even an empty one. Sets are not merged: an id missing there keeps the text it came
// with, whatever a window higher up holds.
std::vector<PromptButton> InOwnersLanguage(const QWidget* owner, std::vector<PromptButton> buttons) {
    for (const QWidget* w = owner; w; w = w->parentWidget()) {
        const QVariant texts = w->property(kPromptButtonTexts);
        if (!texts.isValid()) continue;
        const QVariantMap byId = texts.toMap();
        for (PromptButton& b : buttons) {
            const QString text = byId.value(QString::number(b.id)).toString();
            if (!text.isEmpty()) b.text = text;
        }
        break;
    }
    return buttons;
}

// The list is never empty, which the free MessageBox relies on when it takes front(). Code 6 is
// handled here because ButtonSet also serves task dialogs, which have no such set.
std::vector<PromptButton> MessageBoxButtons(unsigned type) {
    if ((type & 0x0F) == kMbCancelTryContinue)
        return {{kIdCancel, QStringLiteral("Cancel")},
                {10, QStringLiteral("Try Again")},
                {11, QStringLiteral("Continue")}};
    std::vector<PromptButton> buttons = ButtonSet(type);
    if (buttons.empty()) buttons.push_back({kIdOk, QStringLiteral("OK")});
    return buttons;
}

// The four bits are compared as one value, not as separate flags: 0x34 gives 0x30, a warning, and
// its 4 is left to ButtonSet as Yes/No.
PromptIcon MessageBoxIcon(unsigned type) {
    switch (type & 0xF0) {
        case kMbIconError:
            return PromptIcon::Error;
        case kMbIconQuestion:
            return PromptIcon::Question;
        case kMbIconWarning:
            return PromptIcon::Warning;
        case kMbIconInformation:
            return PromptIcon::Information;
        default:
            return PromptIcon::None;
    }
}

std::vector<PromptButton> TaskDialogButtons(unsigned type) {
    return ButtonSet(type);
}

PromptIcon TaskDialogIcon(unsigned type) {
    const PromptIcon icon = MessageBoxIcon(type);
    return icon == PromptIcon::Question ? PromptIcon::None : icon;
}

// Null stands for the real dialogs in both directions, so the returned value can be passed back in
// to restore what was there.
PromptHook* SetPromptHook(PromptHook* newHook) {
    PromptHook* previous = hook == &realPrompts ? nullptr : hook;
    hook = newHook ? newHook : &realPrompts;
    return previous;
}

// A window whose request the user gave up asks nothing more while its code
// unwinds: each prompt answers as Escape would.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) {
    if (WaitGivenUp(owner)) {
        const std::vector<PromptButton> buttons = MessageBoxButtons(type);
        // Cancel is tried before No, whatever the order of the buttons. Yes/No thus answers No,
        // and a set with neither answers its first button: OK, or Abort.
        for (int id : {int(kIdCancel), int(kIdNo)})
            for (const PromptButton& b : buttons)
                if (b.id == id) return id;
        return buttons.front().id;
    }
    return hook->MessageBox({owner, text, caption, type});
}

int TaskDialog(const TaskDialogRequest& request) {
    if (WaitGivenUp(request.owner)) return kIdCancel;
    return hook->TaskDialog(request);
}

int FileDialog(const FileDialogRequest& request, QString* path) {
    if (WaitGivenUp(request.owner)) return kIdCancel;
    return hook->FileDialog(request, path);
}

QStringList QtNameFilters(const QString& filter) {
    // The closing bars leave empty parts: "CSV Files (*.csv)|*.csv||" splits into four, of which
    // two remain. Those are read in pairs below, so a last description without patterns is
    // dropped, and an empty filter gives an empty list.
    QStringList parts = filter.split(u'|');
    while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // A description that already shows its patterns is taken as it is.
        filters << (parts[i].endsWith(u')') ? parts[i] : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return filters;
}

}  // namespace ui
