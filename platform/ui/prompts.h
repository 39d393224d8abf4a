#pragma once
// Message boxes, task dialogs and file dialogs. Every one goes through one
// replaceable hook, so tests see what was asked and choose the answer.

#include <QString>

#include <map>
#include <vector>

class QWidget;

namespace ui {

// Type codes of message boxes and task dialogs: the button set in the low four
// bits, the icon in the next four.
enum PromptType : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbAbortRetryIgnore = 0x2,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbCancelTryContinue = 0x6,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};

enum class PromptIcon { None, Error, Question, Warning, Information };

struct PromptButton {
    int id;
    QString text;
    bool operator==(const PromptButton& other) const { return id == other.id && text == other.text; }
};

// Message box: the buttons of type & 0x0F (OK for codes without a set) and the
// icon of type & 0xF0 (0x10 error, 0x20 question, 0x30 warning, 0x40 information).
std::vector<PromptButton> MessageBoxButtons(unsigned type);
// The standard buttons' texts (by id: kIdOk, kIdCancel, kIdYes, kIdNo ...) in
// the language of window: the message boxes and task dialogs owned by it, or
// by a window it owns, show these in place of the English ones.
void SetPromptButtonTexts(QWidget* window, const std::map<int, QString>& texts);
// buttons with the texts that owner's window (or a window above it) was given.
std::vector<PromptButton> InOwnersLanguage(const QWidget* owner, std::vector<PromptButton> buttons);
PromptIcon MessageBoxIcon(unsigned type);
// Task dialog: the same button sets for 0 to 5, none for 6 to 15 (the dialog
// then shows its own OK, id 1); icons 0x10, 0x30 and 0x40 only.
std::vector<PromptButton> TaskDialogButtons(unsigned type);
PromptIcon TaskDialogIcon(unsigned type);

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    unsigned type = kMbOk;
};

struct TaskDialogRequest {
    QWidget* owner = nullptr;
    QString title;
    QString mainInstruction;
    QString content;
    unsigned type = kMbOk;
    int width = 430;  // pixels
};

// Flags of a file dialog. The bit values are those the page code passes, so
// they stay fixed.
enum FileDialogFlags : unsigned {
    kOfnOverwritePrompt = 0x2,
    kOfnHideReadOnly = 0x4,
    kOfnPathMustExist = 0x800,
    kOfnFileMustExist = 0x1000,
};

struct FileDialogRequest {
    QWidget* owner = nullptr;
    bool save = false;
    QString title;
    QString defaultExt;  // added to a typed name without one, e.g. "csv"
    QString fileName;    // preset name
    QString filter;      // "CSV Files (*.csv)|*.csv||"
    unsigned flags = 0;
    QString folder;
};

class PromptHook {
public:
    virtual ~PromptHook() = default;
    // The id of the pressed button.
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    virtual int TaskDialog(const TaskDialogRequest& request) = 0;
    // 1 (OK) with *path set, or 2 (Cancel).
    virtual int FileDialog(const FileDialogRequest& request, QString* path) = 0;
};

// Installs hook (nullptr: the real dialogs again); returns the previous one.
PromptHook* SetPromptHook(PromptHook* hook);

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type = kMbOk);
int TaskDialog(const TaskDialogRequest& request);
int FileDialog(const FileDialogRequest& request, QString* path);

// "A (*.a)|*.a|B|*.b;*.c||" as Qt name filters "A (*.a)", "B (*.b *.c)"; a
// description that ends with its patterns in brackets is kept as it is.
QStringList QtNameFilters(const QString& filter);

}  // namespace ui
