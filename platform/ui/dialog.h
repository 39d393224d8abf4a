#pragma once
// Dialogs built in code from a table of controls, run modally or modeless.

#include "platform/ui/window.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QEventLoop;
class QMouseEvent;

namespace ui {

enum class Ctl {
    Static,      // QLabel
    Picture,     // QLabel: an image (text is its resource path), a frame, or a line when 1 unit thin
    Edit,        // FilterEdit; QPlainTextEdit with kMultiline
    FilterEdit,  // FilterEdit, for tables that name it
    NumberEdit,  // NumberEdit
    Button,      // QPushButton
    Check,       // QCheckBox
    Radio,       // QRadioButton
    Combo,       // QComboBox: drop-down list, or typed text with kEditable
    List,        // QListWidget
    Report,      // ReportList
    Tree,        // QTreeWidget
    Tab,         // TabCtrl
    Group,       // QGroupBox
    IpAddress,   // IpAddressCtrl
    Progress,    // QProgressBar, 0..100
    Slider,      // QSlider
    Custom,      // made by ControlSpec::make
};

enum CtlStyle : unsigned {
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kPassword = 1u << 2,   // edit
    kReadOnly = 1u << 3,   // edit
    kMultiline = 1u << 4,  // edit
    kSorted = 1u << 5,     // combo, list: AddString keeps the rows in order
    kEditable = 1u << 6,   // combo with typed text
    kDefault = 1u << 7,    // the push button that Enter presses
    kGroup = 1u << 8,      // radio: starts a new group
    kNoHeader = 1u << 9,   // report
    kVertical = 1u << 10,  // slider
    kCenter = 1u << 11,    // static text
    kRight = 1u << 12,     // static text
    kNumber = 1u << 13,    // edit: only digits can be typed
};

// A rectangle in dialog units (horizontal: a quarter of the average character
// width; vertical: an eighth of the character height). All zero: laid out.
struct DlgRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool IsNull() const { return x == 0 && y == 0 && cx == 0 && cy == 0; }
};

struct ControlSpec {
    int id = -1;  // -1: no id (labels, frames)
    Ctl kind = Ctl::Static;
    QString text{};
    DlgRect rect{};
    unsigned style = 0;
    std::function<QWidget*(QWidget* parent)> make{};  // Ctl::Custom
};

enum DlgStyle : unsigned {
    kChildDialog = 1u << 0,  // a child window inside its parent (pages), not a top-level window
    kResizable = 1u << 1,
};

// Controls either all carry positions, or none does and the dialog lays them
// out: a static followed by an input field share a row, a group box holds the
// controls after it up to the next group box, and the push buttons at the end
// of the table form a row at the bottom right.
struct DialogTemplate {
    int id = 0;
    QString caption{};
    int cx = 0, cy = 0;  // dialog units; 0 when the layout decides
    std::vector<ControlSpec> controls{};
    unsigned style = 0;
};

class Dialog : public Wnd {
    Q_OBJECT
public:
    explicit Dialog(DialogTemplate tpl, QWidget* parent = nullptr);
    ~Dialog() override;

    const DialogTemplate& Template() const { return tpl_; }

    // Makes the controls, runs OnInitDialog and a modal loop until EndDialog;
    // returns the result given to EndDialog.
    int DoModal();
    // Makes the window without a modal loop: a hidden child for kChildDialog
    // templates, otherwise a shown modeless window.
    void Create();
    bool IsCreated() const { return created_; }
    // Ends the modal run with result. A modeless window is hidden, or, with
    // auto-delete on, destroyed.
    void EndDialog(int result);
    int Result() const { return result_; }
    // Hides the window for good; with auto-delete on, the object then deletes itself.
    void DestroyWindow();
    // For modeless windows that nobody keeps a pointer to.
    void SetAutoDelete(bool on) { autoDelete_ = on; }
    // Takes the system menu, and with it the close button, off the title bar
    // of a shown or hidden window.
    void RemoveSystemMenu();

    // Adds one control to the window (also after it is made).
    QWidget* CreateControl(const ControlSpec& spec);
    QRect MapDialogRect(const DlgRect& rect) const;
    // The id that Enter sends when no push button has the focus (kDefault, else 1).
    int DefaultId() const { return defaultId_; }
    // The top-to-bottom rows of a laid-out window; null for a positioned one.
    QBoxLayout* Rows() const { return rows_; }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    // The title-bar close button or Alt+F4.
    virtual void OnClose() { OnCancel(); }
    // Sees each key press that reaches the dialog (one its focused control did
    // not take) before Enter and Escape are handled; true swallows it.
    virtual bool PreTranslateKey(QKeyEvent*) { return false; }
    // Sees each mouse button press and release on the dialog or on any window
    // inside it before target (the window it was sent to) handles it; true
    // swallows it. A press that target ignores and passes on to its parents is
    // not seen again.
    virtual bool PreTranslateMouse(QWidget* /*target*/, QMouseEvent*) { return false; }

    // Buttons 1 and 2 run OnOK and OnCancel unless bound otherwise.
    bool OnCommand(int id, int code) override;
    // A control that the dialog places by hand takes the width its new text needs.
    void OnItemTextChanged(QWidget* control) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DialogMouseWatch;
    void Build();
    void BuildLayout();
    QWidget* MakeControl(const ControlSpec& spec, QWidget* parent);
    void Place();
    // Widens the hand-placed controls to their texts and the window to its caption.
    void FitTexts();

    DialogTemplate tpl_;
    QEventLoop* loop_ = nullptr;
    QButtonGroup* radioGroup_ = nullptr;
    std::vector<QButtonGroup*> radioGroups_;
    std::vector<QPointer<QWidget>> made_;
    QBoxLayout* rows_ = nullptr;
    QPointer<QWidget> scroller_;           // holds a laid-out child window's rows
    std::unique_ptr<QObject> mouseWatch_;  // calls PreTranslateMouse
    bool madeLayout_ = false;
    bool lastWasRadio_ = false;
    bool created_ = false;
    bool ended_ = false;
    bool autoDelete_ = false;
    int result_ = 0;
    int defaultId_ = kIdOk;
};

}  // namespace ui
