#pragma once
// The Ostrel image pages: one "app=get" reply shown in lists, check boxes and
// edits, one "app=set" query of the same keys, and the live picture of
// channel 1, stream 0 in the placeholder 2002. The first generation blanks
// the picture's slot after each load, the camera blocks before each load; the
// second generation never does. Pages add their rules and the PTZ pop-up in
// the hooks.

#include "plugin/framework/live_preview.h"
#include "plugin/ostrel/preview_keep_alive.h"
#include "plugin/pages/keyed_lists.h"

#include <QComboBox>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// One key of the reply and the query, shown in the control id.
struct ImageKey {
    enum class Kind {
        kList,      // a KeyedList of the page: the value of its entry
        kCheck,     // 0 or 1
        kText,      // shown and sent as it stands
        kNumber,    // shown as it stands; once edited, sent as its leading decimal integer (0 without one)
        kOwnList,   // a list the page shows itself (ShowReply), sent as kList unless KeyValue says otherwise
        kOwnValue,  // a value the page keeps itself: KeyValue says it
    };
    const char* key;
    int id;
    Kind kind;
};

// Keys that change together (a mode with the values it governs), named to the user by label.
struct ImageGroup {
    QString label;
    QStringList keys;  // those the page does not send are left out
};

// A control that stretches or moves with the page: the share of the page's
// growth its left, top, right and bottom edges follow (0 or 1).
struct ResizeAnchor {
    int id;
    int left, top, right, bottom;
};

enum class ImageGeneration { kFirst, kSecond, kCameraBlock };

class COstrelImagePage : public setup::CSetupInterface {
public:
    static constexpr int kIdPreviewArea = setup::LivePreview::kIdPreviewArea;

    // What a page is made of.
    struct Spec {
        QString path;
        std::span<const setup::KeyedList> lists;
        std::span<const ImageKey> keys;  // in query order
        ImageGeneration generation;
        // The picture's frame keeps its place as the page grows, so the
        // picture does too: it must never slide out of the frame.
        std::vector<ResizeAnchor> anchors = {};
        int menuSet = 0;                  // the preview's right-click menu
        int connectOption = 0;            // the connect record's option word
        bool trailingAmpersand = false;   // the query ends with "&"
        bool keepAlive = false;           // the picture reopens itself (PreviewKeepAlive)
        bool loadOncePerShowing = false;  // later loads while shown keep what the controls show
        // Keys that change together; every key no group holds changes apart.
        std::vector<ImageGroup> groups = {};
    };

    int LoadSetup() override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;
    // A refused save reads the device again, also on a page that reads it once per showing.
    void ReadAgainAtNextLoad() override { loaded_ = false; }
    // Refused (a "Warning" box naming the list) while a list whose key the
    // last load did not read has neither a device value nor the user's
    // choice: nothing made up reaches the device.
    bool MakeSetupQuery(QString& query) override;

    const setup::LivePreview& Preview() const { return preview_; }
    // Null unless the page keeps its picture open itself.
    const PreviewKeepAlive* KeepAlive() const { return keepAlive_.get(); }

protected:
    COstrelImagePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner, Spec spec);

    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTimer(int id) override;

    // After the keys were shown: the page's rules and pop-up.
    virtual void ShowReply(const setup::SetupReply& /*reply*/) {}
    // Before the query is made (the pop-up); false refuses the save.
    virtual bool BeforeQuery() { return true; }
    // The value sent for key.
    virtual QString KeyValue(const ImageKey& key) const;
    // The name a refused save gives the list of key.
    virtual QString ListName(const ImageKey& key) const;

    QComboBox* Combo(int id) const { return Item<QComboBox>(id); }
    // The value of the list's selected entry (its item data); none without a selection.
    std::optional<int> SelectedValue(int id) const;
    // Selects the first entry carrying value, or none (keeping value for the save).
    void SelectValue(int id, int value);
    void SelectValue(int id, const QString& deviceValue);
    // Connects the picture again (the page is shown); false when no connect was taken.
    bool ConnectPreview() {
        preview_.Show(1);
        return preview_.LastConnectResult() == 1;
    }
    // The Ostrel window's PTZ pop-up (nothing in another window).
    void ShowPtzControl(int show, int actionCommand);
    void EnableAll(std::initializer_list<int> ids, bool on);

private:
    const setup::KeyedList* ListOf(int id) const;
    // How the page names key's setting to the user.
    QString ShownName(const ImageKey& key) const;
    void ApplyAnchors();

    Spec spec_;
    setup::LivePreview preview_;
    std::unique_ptr<PreviewKeepAlive> keepAlive_;
    bool loaded_ = false;  // a load succeeded since the page was last shown
    QSize initialSize_;
    std::vector<std::pair<int, QRect>> anchored_;  // the controls' places at the initial size
};

// The preview of every image page: "Ex2" on channel 1, stream 0.
setup::PreviewStyle ImagePreviewStyle(ImageGeneration generation, int menuSet = 0, int connectOption = 0);

// A static text as a label shows it: "&&" is "&", line ends are "\n".
QString LabelText(QString text);
// Template helpers: a label and its list, a label and its edit with a hint, a check box.
void AddListRow(std::vector<ui::ControlSpec>& c, const setup::KeyedList& list, int x, int y, int width = 90);
void AddEditRow(std::vector<ui::ControlSpec>& c, ui::ControlSpec edit, const QString& label,
                const QString& hint, int x, int y);
// The numbers first..last right-aligned in fieldWidth blanks, " [Default]" after marked.
QStringList DefaultMarkedNumbers(int first, int last, int marked, int fieldWidth = 0);

}  // namespace ostrel
