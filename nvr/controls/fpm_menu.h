#pragma once
// CFpmMenu: a flat, self-drawn popup menu. Track shows it at a screen point
// and runs its own loop until an item is chosen (its id) or the user presses
// outside it (0). There is no keyboard navigation and no Escape: a typed
// character chooses the item whose mnemonic it is.

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>
#include <vector>

namespace nvr {

enum FpmMenuFlag : unsigned {
    kMenuSeparator = 1,
    kMenuNoHighlight = 2,
    kMenuBold = 4,
    kMenuDisabled = 8,
};

struct FpmMenuItem {
    int top = 0;     // laid out by Track
    int height = 0;  // 7 for a separator, 20 otherwise
    unsigned flags = 0;
    QString text;  // "&" marks the mnemonic
    int id = 0;
};

class FpmMenuWindow;

class CFpmMenu {
public:
    // The face when none is given; the size is 8 points.
    static constexpr const char* kDefaultFace = "DejaVu Sans";
    static constexpr int kPointSize = 8;

    CFpmMenu();
    ~CFpmMenu();
    CFpmMenu(const CFpmMenu&) = delete;
    CFpmMenu& operator=(const CFpmMenu&) = delete;

    // Clears the items and makes the fonts. Returns nonzero.
    int Prepare();
    void AppendItem(unsigned flags, const QString& text, int id);
    // Shows the menu with its top-left corner at the global point and returns
    // the chosen id, or 0 when nothing was chosen.
    int Track(int x, int y);

    // The menu window while Track runs, else nullptr.
    QWidget* Window() const;
    const std::vector<FpmMenuItem>& Items() const { return items_; }
    int MenuWidth() const { return width_; }
    const QFont& NormalFont() const { return normal_; }
    const QFont& BoldFont() const { return bold_; }

    // Colours.
    QColor text{70, 70, 70};
    QColor disabledText{197, 197, 197};
    QColor frame{197, 197, 197};
    QColor background{250, 250, 250};
    QColor strip{239, 239, 239};

private:
    friend class FpmMenuWindow;
    // Item tops and heights, the width and the height of the window.
    QSize Layout();

    std::vector<FpmMenuItem> items_;
    QFont normal_;
    QFont bold_;
    int width_ = 0;
    FpmMenuWindow* window_ = nullptr;
};

}  // namespace nvr
