#pragma once
// CTable: a self-drawn grid of cells for the pages' settings tables. A cell is
// a label, an in-place edit (child 1000), an in-place drop-down list (child
// 1001) or a clickable cell that posts kWmCommand with wParam
// (column << 16) | row and lParam the table id.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ui {
class FilterEdit;
}

class QPainter;

namespace nvr {

class CComboBox2;

enum CellFlag : std::uint8_t {
    kCellEdit = 0x01,
    kCellPassword = 0x02,
    kCellReadOnly = 0x04,
    kCellDigits = 0x08,
    kCellList = 0x10,
    kCellClick = 0x40,
    // A text wider than the cell goes on as many lines as the cell's height holds, broken between
    // words (a list of actions shows whole).
    kCellWrap = 0x80,
};
enum CellFormat : int { kCellLeft = 0, kCellCentre = 1, kCellRight = 2 };

inline constexpr int kTableEditId = 1000;
inline constexpr int kTableListId = 1001;
inline constexpr int kDefaultEditLimit = 512;
// The most characters a cell keeps of a text it is given: more than the widest
// cell shows on all its lines at a pixel a character. A recorder's longer value
// is kept, read back and drawn only this far.
inline constexpr size_t kMostCellChars = 4096;

// A drop-down cell's selection changed: (row, column, list, user data, tag).
using ComboCallback = std::function<void(int, int, CComboBox2*, std::uint32_t, const std::wstring&)>;
// The same without the tag.
using ComboCallback2 = std::function<void(int, int, CComboBox2*, std::uint32_t)>;

// Edges as the table measures them: right and bottom are one past the cell.
struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    bool operator==(const CellRect&) const = default;
};

struct CTableCell {
    int row = 0;
    int column = 0;
    CellRect rect;
    std::wstring text;
    QColor background, frame, textColour;
    std::optional<QFont> font;  // none: the table's font
    std::uint8_t flags = 0;
    bool covered = false;
    int format = kCellCentre;
    std::vector<std::wstring> items;
    int selected = -1;
    int editLimit = kDefaultEditLimit;
    ComboCallback callback;
    ComboCallback2 callback2;
    std::uint32_t userData = 0;
    std::wstring tag;
};

class CTable : public ui::Wnd {
    Q_OBJECT
public:
    explicit CTable(QWidget* parent = nullptr);
    ~CTable() override;

    // A visible child of parent over rect with rows x columns empty cells in
    // the table's colours, text colour black (0).
    bool Create(const QRect& rect, QWidget* parent, int rows, int columns, const QColor& background,
                const QColor& frame, const QColor& text, int tableId);
    void SetColumnWidth(int column, int width);
    void MergeCells(int topRow, int leftColumn, int bottomRow, int rightColumn);

    void SetText(int row, int column, const std::wstring& text);
    void SetText(int row, int column, const char* text);
    // Resets the cell wholly; a colour of 0 (black or invalid) takes the table's.
    void SetCell(int row, int column, const std::wstring& text, const std::optional<QFont>& font, int flags,
                 const QColor& background, const QColor& frame, const QColor& textColour, int format);
    void SetCell(int row, int column, const char* text, const std::optional<QFont>& font, int flags,
                 const QColor& background, const QColor& frame, const QColor& textColour, int format);
    void SetComboItems(int row, int column, const std::vector<std::wstring>& items, int index);
    void SetComboItems(int row, int column, const std::vector<std::string>& items, int index);
    // The first item equal to text without regard to case; no match leaves the cell as it is.
    void SetComboItemsByText(int row, int column, const std::vector<std::wstring>& items,
                             const std::wstring& text);
    void SetComboItemsByText(int row, int column, const std::vector<std::string>& items, const char* text);
    // What is typed while editing, the list's item while it is open, else the cell text.
    std::wstring GetText(int row, int column) const;
    std::string GetTextA(int row, int column) const;
    void SetComboCallback(int row, int column, ComboCallback callback, std::uint32_t userData,
                          const std::wstring& tag);
    void SetComboCallback2(int row, int column, ComboCallback2 callback, std::uint32_t userData);
    void SetEditLimit(int row, int column, int characters);
    int GetFlags(int row, int column) const;
    void SetFlags(int row, int column, int flags, int format);
    void ClearCell(int row, int column);
    // A list cell that shows no item: its text empty and no row selected, so
    // a loaded value no item stands for is not replaced by the first item.
    void ClearComboSelection(int row, int column);
    // From firstRow down, every second column from 1 (odd) or 0.
    void ClearAlternateColumns(bool odd, int firstRow);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int TableId() const { return tableId_; }
    const CTableCell* Cell(int row, int column) const;
    // The uncovered cell at p, or nullptr.
    const CTableCell* CellAt(QPoint p) const;
    ui::FilterEdit* Editor() const { return edit_; }
    CComboBox2* List() const { return list_; }

    // The same, by name through Qt's meta-object system, for code that cannot
    // link to this class (a test outside a plug-in).
    Q_INVOKABLE QString cellText(int row, int column) const {
        return QString::fromStdWString(GetText(row, column));
    }
    Q_INVOKABLE QStringList cellItems(int row, int column) const;
    // Where the cell lies in the table, or an empty rectangle.
    Q_INVOKABLE QRect cellRect(int row, int column) const;
    Q_INVOKABLE int rowCount() const { return rows_; }
    Q_INVOKABLE int columnCount() const { return columns_; }
    // The cell's CellFlag bits (what a click on it does).
    Q_INVOKABLE int cellFlags(int row, int column) const { return GetFlags(row, column); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text as drawn (a password as stars) and the room it is drawn in (DrawFittedText fits it there).
    static std::wstring ShownText(const CTableCell& cell, const QRect& room);
    bool PaintWrapped(QPainter& painter, const CTableCell& cell, const std::wstring& text,
                      const QRect& room) const;
    static QRect TextRoom(const QRect& box);
    CTableCell* At(int row, int column);
    CTableCell* FindCell(QPoint p);
    void ResetCell(CTableCell& cell) const;
    // Closing editors: the edit's text and the list's choice go into their cells or are dropped.
    void CommitEdit();
    void HideEdit();
    void CommitList();
    void CloseEditorsOn(const CTableCell& cell);
    void StartEdit(CTableCell& cell);
    void OpenList(CTableCell& cell);
    void PostClick(const CTableCell& cell);
    void EditNextCell();
    void OnListSelection();
    bool OnEditorKey(int key);
    void AssignItems(CTableCell& cell, std::vector<std::wstring> items, int index);

    int rows_ = 0;
    int columns_ = 0;
    int tableId_ = 0;
    QColor background_, frame_, text_;
    std::vector<CTableCell> cells_;
    ui::FilterEdit* edit_ = nullptr;
    CComboBox2* list_ = nullptr;
    CTableCell* editing_ = nullptr;
    CTableCell* listCell_ = nullptr;
    bool editorActive_ = false;
    bool filling_ = false;  // the list is being filled by code: no callbacks
};

}  // namespace nvr
