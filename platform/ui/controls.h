#pragma once
// Controls that Qt lacks as such, and row helpers for combo boxes and lists
// with the semantics our dialogs rely on (item data on rows, sorted inserts,
// silent selection by code).

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

namespace ui {

// An edit that drops typed characters its filter refuses. Text set by code or
// pasted is not filtered.
class FilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterEdit(QWidget* parent = nullptr);
    // refuse(code) true: the typed character is dropped. An empty filter accepts all.
    void SetFilter(std::function<bool(char32_t)> refuse) { refuse_ = std::move(refuse); }
    bool Refuses(char32_t code) const { return refuse_ && refuse_(code); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString Accepted(const QString& typed) const;
    std::function<bool(char32_t)> refuse_;
};

// The text the program last set in an edit (its page's load, a correction of
// its own), apart from what the user types: an edit is judged by the text it
// is left with, not by the keys pressed. WatchProgramText starts keeping it
// (the present text counts as set); SetUserText replaces the text as the
// user's own (a filter rewriting what was typed), which the program text
// ignores.
void WatchProgramText(QLineEdit* edit);
// Whether the edit shows the text the program set, whatever was typed in
// between; an edit not watched: whether the user has not edited it.
bool ShowsProgramText(const QLineEdit* edit);
void SetUserText(QLineEdit* edit, const QString& text);

// An edit whose text is brought into [minimum, maximum] when it loses the focus
// after the user left it with a text other than the program's, or when its
// range changes. A text the program set stays as it is, whatever was typed and
// taken back in between: moving the focus, or a digit typed and deleted, is not
// an edit.
class NumberEdit : public FilterEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);
    // Stores the bounds and corrects the present text into them.
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

Q_SIGNALS:
    void Notified(int code);

protected:
    // The leading integer of the text (0 when there is none) below the minimum
    // makes the text the minimum, above the maximum the maximum; otherwise the
    // text stays exactly as typed.
    virtual void Correct();
    void focusOutEvent(QFocusEvent* event) override;

private:
    int minimum_ = 0;
    int maximum_ = 0x7fffffff;
};

// IPv4 address field: four number fields of 0..255, each possibly blank.
class IpAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressCtrl(QWidget* parent = nullptr);
    // Host-order address; all four fields filled.
    void SetAddress(std::uint32_t address);
    // Blank fields count as 0; returns the number of fields that are not blank.
    int GetAddress(std::uint32_t* address) const;
    void ClearAddress();
    bool IsBlank() const;
    // Dotted text; blank fields read as 0.
    QString Text() const;
    // Accepts "a.b.c.d" with fields 0..255; anything else leaves the fields and gives false.
    bool SetText(const QString& dotted);
    // The host-order address of "a.b.c.d" with fields 0..255; false for anything else.
    static bool ParseDotted(const QString& dotted, std::uint32_t* address);
    QLineEdit* Field(int index) const { return fields_[index]; }

Q_SIGNALS:
    void Notified(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldEdited(int index);
    QLineEdit* fields_[4];
    bool silent_ = false;
};

// Tab strip: kSelChanging before and kSelChange after every change of the
// current tab, whatever made it (a click, a key, the wheel, code), so that the
// owner always shows the page of the tab that is current.
class TabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit TabCtrl(QWidget* parent = nullptr);

    // The one way a tab becomes current; false when index is no other enabled
    // tab, or the leave check keeps the current one.
    bool SelectTab(int index);
    // Asked before any change of tab, by the user or the program; false keeps the tab.
    void SetLeaveCheck(std::function<bool()> check) { leaveCheck_ = std::move(check); }
    // The next enabled tab that way (1 or -1), round the end.
    void Step(int delta);

Q_SIGNALS:
    void Notified(int code);

protected:
    void tabLayoutChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CurrentChanged(int index);
    // Ctrl+Tab / Ctrl+PageDown and back, from anywhere in the strip's window.
    static void AddSwitchKeys();

    int shown_ = -1;  // the tab whose page the owner was last told to show
    bool selecting_ = false;
    std::function<bool()> leaveCheck_;
};

// Report-style list of rows and columns with an integer stored on each row.
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);

    int InsertColumn(int column, const QString& title, int width, Qt::Alignment align = Qt::AlignLeft);
    int GetColumnCount() const { return columnCount(); }
    // Inserts a row at row (clamped to the end) with text in column 0; returns its index.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, std::int64_t data);
    std::int64_t GetItemData(int row) const;  // 0 for a missing row
    int GetItemCount() const { return topLevelItemCount(); }
    bool DeleteItem(int row);
    void DeleteAllItems() { clear(); }
    std::vector<int> GetSelectedRows() const;  // ascending
    void SelectRow(int row, bool select = true);
    // Check boxes on rows (made visible by the first SetCheck).
    bool SetCheck(int row, bool checked);
    bool GetCheck(int row) const;
    // Row and column under the last mouse press; -1 outside the rows.
    int LastHitRow() const { return hitRow_; }
    int LastHitColumn() const { return hitColumn_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
    int hitRow_ = -1;
    int hitColumn_ = -1;
};

// Row helpers. Index -1 means "none"; bad indexes are ignored or give -1.
// A combo or list made with the kSorted style inserts AddString rows in
// case-insensitive order.
int AddString(QComboBox* combo, const QString& text, std::int64_t data = 0);
int InsertString(QComboBox* combo, int index, const QString& text, std::int64_t data = 0);
bool SetItemData(QComboBox* combo, int index, std::int64_t data);
std::int64_t GetItemData(const QComboBox* combo, int index);  // -1 for a bad index
// Case-insensitive whole-text search from start + 1 (wrapping); -1 when absent.
int FindStringExact(const QComboBox* combo, int start, const QString& text);
// Selects by code without a notification; -1 clears the selection.
void SetCurSel(QComboBox* combo, int index);
int GetCurSel(const QComboBox* combo);

int AddString(QListWidget* list, const QString& text, std::int64_t data = 0);
int InsertString(QListWidget* list, int index, const QString& text, std::int64_t data = 0);
bool SetItemData(QListWidget* list, int index, std::int64_t data);
std::int64_t GetItemData(const QListWidget* list, int index);
int FindStringExact(const QListWidget* list, int start, const QString& text);
void SetCurSel(QListWidget* list, int index);
int GetCurSel(const QListWidget* list);

// Marks a combo or list as sorted (the kSorted template style does this).
void SetSorted(QWidget* comboOrList, bool sorted);

// Texts are written for controls that read "&" as a mnemonic mark, where "&&" stands for one "&". A label
// without a buddy draws its text as it is, so it is given the text such a control would show; StaticText
// gives back the text as written.
void SetStaticText(QLabel* label, const QString& text);
QString StaticText(const QLabel* label);

// The height an edit, drop-down list, spin box or address field needs to show a line of its font whole (0
// for other controls).
int FieldHeight(const QWidget* control);

}  // namespace ui
