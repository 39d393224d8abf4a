/*
 * Shows a grid of recorded patterns under a live preview and lets the user record, rename and
 * delete them, each action going to the device at once. An event filter on the grid turns mouse
 * and focus events into calls on the page. Recording runs between two clicks on the same cell,
 * with the remote window visible in between as the sign that one is running. Titles are edited in
 * a single text box laid over the cell and sent on Enter. Renames and deletions are checked
 * against a fresh reading of the device, so a change by another client is noticed.
 */
#include "plugin/pages/setup_dome_pattern.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/cell_list.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace setup {

namespace {

using PatternPage = CSetupDomePattern;

const QString kPatternPath = QStringLiteral("/ptz/pattern.php");
// This text is also the state of the row: OnClickPatternList compares the cell with it to decide
// whether a click starts or ends a recording.
const QString kRecordSet = QStringLiteral("Set");
const QString kRecordDone = QStringLiteral("Done");
constexpr int kPatternFontPixels = 16;

struct PatternColumn {
    const char* header;
    int width;
};
// The record and delete headers come from the page's layout.
constexpr PatternColumn kPatternColumns[] = {{"      No.", 85}, {"Title", 115}, {nullptr, 85},
                                             {"Sec", 85},       {"%", 85},      {nullptr, 85}};

// Filled by position, so the order must follow the members of Layout. Neighbouring values of the
// same type can be swapped without a compile error.
constexpr PatternPage::Layout kPardeenPatternLayout = {PatternPage::kTemplateId,
                                                       PatternPage::kIdList,
                                                       PatternPage::kIdTitleBox,
                                                       PatternPage::kIdFocusPark,
                                                       2630,
                                                       "Preset",
                                                       "X",
                                                       "0.0",
                                                       true,
                                                       true,
                                                       ParkPlace::kRightOfTop};
constexpr PatternPage::Layout kOstrelPatternLayout = {PatternPage::kOstrelTemplateId,
                                                      PatternPage::kOstrelIdList,
                                                      PatternPage::kOstrelIdTitleBox,
                                                      PatternPage::kOstrelIdFocusPark,
                                                      2630,
                                                      "Pattern",
                                                      "Del",
                                                      "0.0",
                                                      false,
                                                      true,
                                                      ParkPlace::kRightOfTop};

// The title box of the shared page: 12 typed characters that cannot split the query.
ui::ControlSpec PatternTitleBox(int id) {
    ui::ControlSpec spec = FilterEditSpec(id);
    // The limit is set as the box is made, so the rest of the page can treat it as a plain
    // QLineEdit.
    spec.make = [](QWidget* parent) {
        auto* box = new CFilterEdit(parent);
        box->SetTypingLimit(PatternPage::kTitleLimit);
        return box;
    };
    return spec;
}

ui::DialogTemplate PatternTemplate(const PatternPage::Layout& layout, ui::ControlSpec titleBox) {
    using ui::Ctl;
    // The title box gets only a nominal place here; EditTitle moves it over the clicked cell
    // before showing it.
    return {layout.templateId,
            QString(),
            420,
            398,
            {
                {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 190}},
                {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 174}},
                {layout.frameId, Ctl::Group, QString(), {4, 196, 410, 198}},
                Placed(GridListSpec(layout.listId), {10, 206, 398, 182}),
                Placed(std::move(titleBox), {20, 240, 60, 12}),
                {layout.focusParkId, Ctl::Button, QString(), {404, 384, 6, 6}},
            }};
}

// Tells the page what happens on its list: the focus coming, clicks (on
// release, row -1 below the rows) and the hand over the clickable columns.
class PatternListWatch : public QObject {
public:
    // Made a child of the list, so Qt deletes it together with the list and nobody has to keep a
    // pointer to it. Focus events arrive at the list itself but mouse events at its viewport,
    // hence the two filters.
    PatternListWatch(PatternPage& page, CGridList& list)
        : QObject(&list), page_(page), list_(list), viewport_(list.viewport()) {
        list.installEventFilter(this);
        viewport_->installEventFilter(this);
        // Without tracking Qt reports moves only while a button is down, and the hand would not
        // appear on plain hovering.
        viewport_->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &list_ && event->type() == QEvent::FocusIn) {
            page_.OnSetFocusPatternList();
        } else if (watched == viewport_ && event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Below the rows the column counts as -1, so the hand does not show over empty space
            // under a clickable header.
            const int column = list_.indexAt(at).isValid() ? list_.columnAt(at.x()) : -1;
            if (column == PatternPage::kColumnRecord || column == PatternPage::kColumnDelete)
                viewport_->setCursor(Qt::PointingHandCursor);
            else
                viewport_->unsetCursor();
        } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QPoint at = mouse->position().toPoint();
                const QModelIndex index = list_.indexAt(at);
                // A click below the rows is passed on as well, because it too can commit a title
                // box that is still open.
                page_.OnClickPatternList(index.isValid() ? index.row() : -1, list_.columnAt(at.x()));
            }
        }
        // Nothing is swallowed: the list goes on to handle each event in its usual way.
        return false;
    }

private:
    PatternPage& page_;
    CGridList& list_;
    // Kept, since the list's events still come while it is being destroyed,
    // when its own members can no longer be called.
    QWidget* viewport_;
};

// Pattern row's title as the device named it in reply, keyed as set_title sends it.
QString PatternTitleField(const SetupReply& reply, int row) {
    // Row 0 reads "pattern_1_title". A reply without the key gives an empty text, while a title
    // that is present but empty gives "title=", so the two stay apart.
    const QByteArray key = "pattern_" + QByteArray::number(row + 1) + "_title";
    return reply.Has(key.constData()) ? QStringLiteral("title=") + reply.Text(key.constData()) : QString();
}

// Pattern row's title and recording in reply, as the list shows them; none when it holds no recording.
std::optional<QString> PatternRowFields(const SetupReply& reply, int row) {
    const QByteArray key = "pattern_" + QByteArray::number(row + 1) + '_';
    const QString seconds = reply.Text((key + "sec").constData());
    // Text that is not a number also converts to 0, so "0", "0.0" and a missing value all count as
    // no recording, while "12.5" goes on to give the fields.
    if (seconds.toDouble() == 0) return std::nullopt;
    // Title, sec and percent must keep this order and form, because DeletePattern builds the same
    // text from the list's cells to compare with it.
    return QStringLiteral("title=") + reply.Text((key + "title").constData()) + QueryPair("sec", seconds) +
           QueryPair("percent", reply.Text((key + "percent").constData()));
}

}  // namespace

CSetupDomePattern::CSetupDomePattern(int pageId, CMainDialog* owner)
    : CSetupDomePattern(pageId, owner, OstrelWindow(owner) ? kOstrelPatternLayout : kPardeenPatternLayout,
                        PatternTitleBox(OstrelWindow(owner) ? kOstrelIdTitleBox : kIdTitleBox)) {}

// The title box comes in separately from the layout, so its id must be the layout's titleBoxId;
// TitleBox finds it by that id.
CSetupDomePattern::CSetupDomePattern(int pageId, CMainDialog* owner, const Layout& layout,
                                     ui::ControlSpec titleBox)
    : CSetupInterface(pageId, PatternTemplate(layout, std::move(titleBox)), owner),
      layout_(layout),
      preview_(*this, DomePreviewStyle(owner)) {}

CSetupDomePattern::~CSetupDomePattern() {
    CloseDomeRemote(remote_);
}

CGridList* CSetupDomePattern::List() const {
    return Item<CGridList>(layout_.listId);
}

QLineEdit* CSetupDomePattern::TitleBox() const {
    return Item<QLineEdit>(layout_.titleBoxId);
}

void CSetupDomePattern::ParkFocusHere() {
    ParkFocus(*this, layout_.focusParkId, layout_.park);
}

// Builds the grid with its columns and placeholder rows, which stand until a load brings the
// device's values.
bool CSetupDomePattern::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    CGridList* list = List();
    // Each recording, title and removal goes to the device at once: nothing waits for Save.
    list->setProperty(CMainDialog::kNotAnEdit, true);
    if (QWidget* box = GetDlgItem(kIdTitleBox)) box->setProperty(CMainDialog::kNotAnEdit, true);
    list->DeleteAllItems();
    list->SetGridLines(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column = 0; column < static_cast<int>(std::size(kPatternColumns)); ++column) {
        const char* header = kPatternColumns[column].header;
        if (column == kColumnRecord) header = layout_.recordHeader;
        if (column == kColumnDelete) header = layout_.deleteHeader;
        list->InsertColumn(column, QString::fromLatin1(header), kPatternColumns[column].width,
                           Qt::AlignHCenter);
    }
    for (int row = 0; row < kPatterns; ++row) {
        list->InsertItem(row, QStringLiteral("      %1").arg(row + 1));
        list->SetItemText(row, kColumnTitle, QString::asprintf("P%02d", row + 1));
        // LoadSetup leaves this column alone, so this is where it gets the "Set" that the first
        // click needs to start a recording.
        list->SetItemText(row, kColumnRecord, kRecordSet);
        list->SetItemText(row, kColumnSeconds, QString::fromLatin1(layout_.noSeconds));
        list->SetItemText(row, kColumnPercent, QStringLiteral("0.0"));
        list->SetItemText(row, kColumnDelete, QStringLiteral("X"));
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kPatternFontPixels);
    list->setFont(font);
    new PatternListWatch(*this, *list);
    QLineEdit* box = TitleBox();
    box->setAlignment(Qt::AlignHCenter);
    // Hidden until a title cell is clicked; TitleBoxShown takes this state as whether an edit is
    // open.
    box->hide();
    return true;
}

int CSetupDomePattern::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

// The remote goes with the page, so it cannot stay on screen once the list that ends its recording
// is gone.
int CSetupDomePattern::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    CloseDomeRemote(remote_);
    return result;
}

int CSetupDomePattern::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kPatternPath);
    SetupReply reply;
    // After a failed load the list and the title bases keep what they had; only the preview has
    // been reset by then.
    if (!LoadReply(reply)) return 0;
    CGridList* list = List();
    // The record column keeps what it shows: a recording may be running.
    for (int row = 0; row < kPatterns; ++row) {
        const QByteArray key = "pattern_" + QByteArray::number(row + 1) + '_';
        list->SetItemText(row, kColumnTitle, reply.Text((key + "title").constData()));
        list->SetItemText(row, kColumnSeconds, reply.Text((key + "sec").constData()));
        list->SetItemText(row, kColumnPercent, reply.Text((key + "percent").constData()));
        // The title goes in twice, as the device named it and in the form the edit box gives. They
        // differ only when the reply lacks the key: the first is then empty and the second
        // "title=". Each row has a write of its own, so rows are checked independently.
        const QString title = PatternTitleField(reply, row);
        titleWrites_[row].Open(title, QStringLiteral("title=") + reply.Text((key + "title").constData()),
                               TitleRead(row));
    }
    // The cells have just been replaced, so a box left open over one of them would cover the new
    // title with old text.
    ShowDlgItem(layout_.titleBoxId, false);
    return 1;
}

bool CSetupDomePattern::TitleBoxShown() const {
    // isHidden looks at the box's own flag. isVisible would also turn false whenever the page
    // itself is not on screen.
    return !TitleBox()->isHidden();
}

void CSetupDomePattern::OnClickPatternList(int row, int column) {
    // The Ostrel build's "C_D" page edits no titles.
    if (layout_.editsTitles) {
        if (row >= 0 && column == kColumnTitle) return EditTitle(row);
        // A box still open is settled before the click does anything else, so its title is sent
        // ahead of a recording or deletion.
        if (TitleBoxShown()) CommitTitleEdit();
    }
    // A click below the rows has done its work once the box is settled; the code after this needs
    // a real row.
    if (row < 0) return;
    if (column == kColumnRecord) {
        // "Set" starts a recording and any other text, which is "Done" while one runs, ends it.
        if (List()->GetItemText(row, column) == kRecordSet)
            StartRecording(row);
        else
            EndRecording(row);
    } else if (column == kColumnDelete) {
        DeletePattern(row);
    }
}

// Lays the shared title box over the row's title cell and remembers row and column for
// CommitTitleEdit.
void CSetupDomePattern::EditTitle(int row) {
    editedRow_ = row;
    editedColumn_ = kColumnTitle;
    CGridList* list = List();
    // The rectangle spans the row, so it is used for top and height only; the left edge and the
    // width come from the title column.
    const QRect cell = list->visualItemRect(list->topLevelItem(row));
    const QPoint left(list->columnViewportPosition(kColumnTitle), cell.top());
    // The cell is in viewport coordinates but the box is a child of the page, so the corner has to
    // be mapped before it can be used.
    const QPoint onPage = list->viewport()->mapTo(this, left) + QPoint(1, 1);
    QLineEdit* box = TitleBox();
    box->setGeometry(QRect(onPage, QSize(list->columnWidth(kColumnTitle), cell.height())));
    box->setText(list->GetItemText(row, kColumnTitle));
    box->show();
    // The box and the list overlap on the page, and without this the list could cover it.
    box->raise();
    box->selectAll();
    // PreTranslateKey takes Enter as a commit only while the focus is in this box.
    box->setFocus();
}

DialogReadAgain CSetupDomePattern::TitleRead(int row) {
    // The row is captured by value because the reading runs later, after this call has returned. A
    // title missing from the reply comes back as empty text in a filled optional, unlike
    // PatternRowFields, which answers with none.
    return OwnerRowRead(*Owner(), kPatternPath, QStringLiteral("app=get"), [row](const QString& reply) {
        return std::optional<QString>(PatternTitleField(SetupReply(reply.toStdWString().c_str()), row));
    });
}

void CSetupDomePattern::CommitTitleEdit() {
    // Both are -1 while no title is being edited, and after a successful commit.
    if (editedRow_ < 0 || editedColumn_ < 0) return;
    const int row = editedRow_;
    QLineEdit* box = TitleBox();
    const QString rendered = QStringLiteral("title=") + box->text();
    // A title another client changed too, or a failed read, leaves the box open with the user's text.
    const DialogWrite::Result result = titleWrites_[row].Edit(rendered);
    // Any outcome but Write is told to the user and ends here, with nothing sent.
    if (result.outcome != DialogWrite::Outcome::Write) {
        const std::vector<DialogField> fields = {
            {QStringLiteral("title"), QStringLiteral("Title"), {box}, {}}};
        TellDialogOutcome(this, *Owner(), QStringLiteral("pattern %1").arg(row + 1), QStringLiteral("Enter"),
                          fields, result);
        // After a conflict the row's base moves on to what the device now holds, so a second Enter
        // is judged against that and not against the old title.
        if (result.outcome == DialogWrite::Outcome::Conflict) titleWrites_[row].Rebase(result, rendered);
        return;
    }
    const QueryPairs written = SplitQuery(result.query);
    // The title is taken from the query that will be sent, so the cell shows exactly what the
    // device is asked to store. The box's text is used only if the query has no title.
    const QString* title = DialogValue(written, QStringLiteral("title"));
    List()->SetItemText(row, editedColumn_, title ? *title : box->text());
    // A refused title leaves the box open with its text, for Enter to send again.
    if (!ConfirmedReply(
            *Owner(), kPatternPath,
            QStringLiteral("app=set&method=set_title&pattern_number=%1&").arg(row + 1) + result.query))
        return;
    // What was written is the base of the next title.
    titleWrites_[row].Open(result.query, QStringLiteral("title=") + List()->GetItemText(row, kColumnTitle),
                           TitleRead(row));
    box->clear();
    box->hide();
    // Marks the edit as over, so another commit returns at its first check.
    editedRow_ = editedColumn_ = -1;
}

// Focus coming back to the list closes the edit without sending it; only a commit writes a title.
void CSetupDomePattern::OnSetFocusPatternList() {
    if (!TitleBoxShown()) return;
    TitleBox()->hide();
    ParkFocusHere();
}

void CSetupDomePattern::StartRecording(int row) {
    // Made at the first recording and then shown and hidden, until the page closes it on hiding or
    // destruction.
    if (!remote_) remote_ = OpenDomeRemote(nullptr, *this, 1);
    // One recording at a time.
    if (remote_->isVisible()) return;
    // Shown before the request goes out, which is why the refused branch below has to hide it
    // again.
    ShowRemoteBeside(*remote_, *this);
    if (!ConfirmedReply(*Owner(), kPatternPath,
                        QStringLiteral("app=set&method=start_pattern&pattern_number=%1").arg(row + 1))) {
        if (layout_.tellsRefusedStart)
            MessageBox(
                QStringLiteral("Message"),
                QStringLiteral("Failed to set pattern. Please check that the device run pattern recording."),
                QString(), ui::kMbOk);
        // No recording runs: a remote left up would refuse every later "Set".
        remote_->hide();
        return;
    }
    // Changed only after the device has confirmed, since this text makes the next click on the row
    // end the recording.
    List()->SetItemText(row, kColumnRecord, kRecordDone);
    ParkFocusHere();
}

void CSetupDomePattern::EndRecording(int row) {
    // Without a visible remote there is no recording for this page to end, and nothing is sent.
    if (!remote_ || !remote_->isVisible()) return;
    // The reply is kept because it carries the length and percentage of the new recording, which
    // saves loading the whole list again.
    const std::optional<SetupReply> reply = ConfirmedReply(
        *Owner(), kPatternPath, QStringLiteral("app=set&method=end_pattern&pattern_number=%1").arg(row + 1));
    // A refused end keeps the remote up, so the user can end the recording again.
    if (!reply) return;
    remote_->hide();
    CGridList* list = List();
    list->SetItemText(row, kColumnSeconds, reply->Text("sec"));
    list->SetItemText(row, kColumnPercent, reply->Text("percent"));
    // With the cell back at "Set" and the remote hidden, this row and the others can record again.
    list->SetItemText(row, kColumnRecord, kRecordSet);
    ParkFocusHere();
}

void CSetupDomePattern::DeletePattern(int row) {
    // The pattern goes only as the list showed it; one no longer recorded needs nothing sent.
    const CGridList* list = List();
    DialogWrite write;
    // The cells are put into the same form that PatternRowFields gives the device's reading. A row
    // showing title P01 and 12 seconds is deleted only while the device still reports those
    // values; otherwise it is a conflict.
    write.Open(QStringLiteral("title=") + list->GetItemText(row, kColumnTitle) +
                   QueryPair("sec", list->GetItemText(row, kColumnSeconds)) +
                   QueryPair("percent", list->GetItemText(row, kColumnPercent)),
               QString(),
               OwnerRowRead(*Owner(), kPatternPath, QStringLiteral("app=get"), [row](const QString& reply) {
                   return PatternRowFields(SetupReply(reply.toStdWString().c_str()), row);
               }));
    const DialogWrite::Result result = write.Delete();
    if (result.outcome == DialogWrite::Outcome::Conflict ||
        result.outcome == DialogWrite::Outcome::ReadFailed) {
        const std::vector<DialogField> fields = {
            {QStringLiteral("title"), QStringLiteral("Title"), {}, {}},
            {QStringLiteral("sec"), QStringLiteral("Sec"), {}, {}},
            {QStringLiteral("percent"), QStringLiteral("%"), {}, {}},
        };
        TellDialogOutcome(this, *Owner(), QStringLiteral("pattern %1").arg(row + 1), QString(), fields,
                          result, true);
        // The deletion is dropped and the list reloaded, so the user sees what the pattern has
        // become before trying again.
        if (result.outcome == DialogWrite::Outcome::Conflict) Load();
        return;
    }
    // Only a Write outcome sends the command. When the device no longer holds the recording, the
    // request is skipped and the cells below are cleared all the same.
    if (result.outcome == DialogWrite::Outcome::Write &&
        !ConfirmedReply(*Owner(), kPatternPath,
                        QStringLiteral("app=set&method=delete&pattern_number=%1").arg(row + 1)))
        return;
    // The title stays as it is; only the two cells that describe the recording are reset.
    List()->SetItemText(row, kColumnPercent, QStringLiteral("0.0"));
    List()->SetItemText(row, kColumnSeconds, QStringLiteral("0"));
}

bool CSetupDomePattern::PreTranslateKey(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The focus test keeps Enter elsewhere on the page from committing. The key is passed on to
    // the base afterwards in either case.
    if (enter && layout_.editsTitles && focusWidget() == TitleBox()) CommitTitleEdit();
    return CSetupInterface::PreTranslateKey(event);
}

}  // namespace setup
