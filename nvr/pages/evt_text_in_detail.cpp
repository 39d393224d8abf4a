/*
 * Runs the dialog that picks one input's text-in device and its settings. Stored values are read
 * from the owning page through keys such as "textin3_port", shown in lists and edits when the
 * dialog opens, and written back to the page on OK, so Cancel leaves the page as it was. The row
 * chosen in the device list steers the rest: it tells serial from LAN, and with that which
 * controls are visible, which labels are painted and which group of values OK stores. Stored
 * numbers and list rows differ by an offset per field, which loading and storing must share.
 */
#include "nvr/pages/evt_text_in_detail.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include "nvr/controls/combo_box2.h"
#include "nvr/controls/edit2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/text.h"
#include "nvr/pages/evt_picker.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kDetailTitleString = 202;
constexpr std::array<int, 3> kDetailButtonImages = {1028, 1028, 1029};
constexpr int kDetailPortLimit = 5;
constexpr int kDetailFieldX = 220;
constexpr int kDetailFieldWidth = 180;
const char* const kDetailBaudRates[] = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// Serial labels 204..207 and text labels 211..215, rows from these tops.
constexpr int kSerialRowTops[] = {105, 132, 159, 186};
constexpr int kTextRowTops[] = {275, 302, 329, 356, 383};

// The row of a stored number once offset (value - offset), or -1 when the
// value is no plain number or names no row.
int RowOfStoredNumber(const std::string& value, int offset, int rows) {
    // The digit check comes first so that a sign, a blank or other text gives -1 instead of a
    // number read from part of it. With offset 7 and two rows, "08" gives row 1, while "9" gives 2
    // and so -1.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int row = IntOfValue(value) - offset;
    return row >= 0 && row < rows ? row : -1;
}

QComboBox* MakeDetailList(ui::Dialog& dialog, int id, int top, std::initializer_list<const char*> items) {
    std::vector<std::wstring> rows;
    for (const char* item : items)
        rows.push_back(ToWide(item));
    return MakePageList(dialog, id, QRect(kDetailFieldX, top, kDetailFieldWidth, 200), rows);
}

}  // namespace

std::string TextInDeviceName(int type) {
    static const char* const names[] = {"", "RS-232", "USB-Serial", "Lan"};
    // The bound is inclusive because kTextInTypeCount, 3, is also the last index of names; a new
    // type needs both extended.
    return type >= 0 && type <= kTextInTypeCount ? names[type] : "";
}

std::wstring TextInFieldText(const CMultiLang& lang, const std::string& field, const std::string& value) {
    // The caption and the list row the device dialog shows a stored value under.
    struct Listed {
        const char* field;
        int caption;
        int offset;  // the stored number of the list's first row
        std::vector<const char*> rows;
    };
    // Offsets and row order here must agree with MakeLists, SelectSerialLists and OnOK, or this
    // text would differ from what the dialog shows. Baud rate "3" has offset 1, so it is row 2,
    // "9600".
    static const std::vector<Listed> kFields = {
        {"port", 209, 0, {}},
        {"baudrate", 204, 1, {std::begin(kDetailBaudRates), std::end(kDetailBaudRates)}},
        {"databit", 205, 7, {"7", "8"}},
        {"stopbit", 206, 1, {"1", "2"}},
        {"parity", 207, 0, {"None", "Odd", "Even"}},
        {"protocol", 211, 1, {"Generic Text"}},
        {"start", 212, 0, {}},
        {"end", 213, 0, {}},
        {"delimiter", 214, 0, {}},
        {"ignore", 215, 0, {}},
    };
    for (const Listed& listed : kFields) {
        if (field != listed.field) continue;
        // A field without rows, such as the port or a marker, takes -1 and is shown as stored, as
        // is a number outside its list.
        const int row = listed.rows.empty()
                            ? -1
                            : RowOfStoredNumber(value, listed.offset, static_cast<int>(listed.rows.size()));
        return lang.GetString(listed.caption) + L" " + ToWide(row >= 0 ? listed.rows[row] : value);
    }
    // A field missing from the table still gets a text, made of its raw name and value.
    return ToWide(field + " " + value);
}

std::string TextInKey(int input, const char* suffix) {
    return "textin" + std::to_string(input) + "_" + suffix;
}

// The page and the language table are held by reference, so both must outlive the dialog.
CEvtTextInDetail::CEvtTextInDetail(CSubSetup& page, int input, int channels, const CMultiLang& lang,
                                   int logoId)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 0, 0, {}, 0}, &page),
      page_(page),
      input_(input),
      channels_(channels),
      lang_(lang),
      logoId_(logoId) {
    // The window has no system frame; OnInitDialog adds its own strip with the title instead.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(TemplateX(411), TemplateY(294));
}

bool CEvtTextInDetail::OnInitDialog() {
    MakePopupStrip(*this, logoId_, lang_.GetString(kDetailTitleString));
    MakeLists();
    MakeEdits();
    MakeTextButton(this, ui::kIdOk, QPoint(400, 440), kDetailButtonImages, lang_.GetString(55));
    MakeTextButton(this, ui::kIdCancel, QPoint(500, 440), kDetailButtonImages, lang_.GetString(32));
    // The lists must exist and be filled before this, since the stored device is found by
    // comparing row texts. The two lines after it depend on the row it selects.
    SelectDevice();
    deviceAtOpen_ = device_->currentIndex();
    lanShown_ = IsLanSelected();
    if (lanShown_) port_->setText(QString::fromStdWString(ToWide(Value("port"))));
    SelectSerialLists();
    protocol_->setCurrentIndex(RowOfStoredNumber(Value("protocol"), 1, protocol_->count()));
    ShowDeviceControls();
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so the selections made
    // above do not run the handler.
    connect(device_, &QComboBox::activated, this, [this] { OnDeviceChanged(); });
    return true;
}

// The device rows have a fixed layout that IsLanSelected and OnOK compute with: row 0 is RS-232,
// rows 1 to N are USB-Serial, rows N + 1 to 2N are Lan. With 16 channels, Lan1 is row 17.
void CEvtTextInDetail::MakeLists() {
    std::vector<std::wstring> devices = {L"RS-232"};
    for (int k = 1; k <= channels_; ++k) {
        const std::string name = page_.GetValue(TextInKey(k, "name"));
        devices.push_back(ToWide("USB-Serial" + std::to_string(k) + (name.empty() ? "" : " (" + name + ")")));
    }
    for (int k = 1; k <= channels_; ++k)
        devices.push_back(ToWide("Lan" + std::to_string(k)));
    device_ = MakePageList(*this, kDeviceId, QRect(kDetailFieldX, 35, kDetailFieldWidth, 200), devices);
    baud_ = MakeDetailList(*this, kBaudId, kSerialRowTops[0], {});
    for (const char* rate : kDetailBaudRates)
        baud_->addItem(QString::fromLatin1(rate));
    dataBits_ = MakeDetailList(*this, kDataBitsId, kSerialRowTops[1], {"7", "8"});
    stopBits_ = MakeDetailList(*this, kStopBitsId, kSerialRowTops[2], {"1", "2"});
    parity_ = MakeDetailList(*this, kParityId, kSerialRowTops[3], {"None", "Odd", "Even"});
    protocol_ = MakeDetailList(*this, kProtocolId, kTextRowTops[0], {"Generic Text"});
    // Row 0 is the starting point, and for the device list also the fallback when SelectDevice
    // finds no match.
    for (QComboBox* list : {device_, baud_, dataBits_, stopBits_, parity_, protocol_})
        list->setCurrentIndex(0);
}

void CEvtTextInDetail::MakeEdits() {
    port_ = MakePageEdit(*this, kPortId, QRect(kDetailFieldX, 120, kDetailFieldWidth, 20), kDetailPortLimit,
                         kEditNumber);
    // The order of these names ties each marker to its control id, 1012 to 1015, and to its label
    // row. OnOK repeats the same order and must change with it.
    const char* const markers[] = {"start", "end", "delimiter", "ignore"};
    for (int i = 0; i < 4; ++i) {
        CEdit2* edit = MakePageEdit(*this, 1012 + i,
                                    QRect(kDetailFieldX, kTextRowTops[i + 1], kDetailFieldWidth, 20), 0);
        edit->setText(QString::fromStdWString(ToWide(Value(markers[i]))));
    }
}

// Selects the first row that begins with the stored device name and index. A prefix is enough
// because an adapter's name may follow the number, and "USB-Serial1" finds row 1 before it could
// meet "USB-Serial10". RS-232 stored with index "0" gives "RS-2320", which matches nothing and
// leaves row 0, the RS-232 row.
void CEvtTextInDetail::SelectDevice() {
    const std::string prefix = TextInDeviceName(IntOfValue(Value("type"))) + Value("index");
    for (int row = 0; row < device_->count(); ++row) {
        std::string item;
        GetComboTextA(device_, row, item);
        if (!prefix.empty() && item.compare(0, prefix.size(), prefix) == 0) {
            device_->setCurrentIndex(row);
            return;
        }
    }
}

bool CEvtTextInDetail::IsLanSelected() const {
    return device_->currentIndex() > channels_;
}

// Compares the new kind with lanShown_, the kind shown before. Going from USB-Serial1 to
// USB-Serial2 therefore keeps serial choices not yet stored, while a change to LAN and back
// replaces them with the stored values.
void CEvtTextInDetail::OnDeviceChanged() {
    const bool lan = IsLanSelected();
    if (lan && !lanShown_) port_->setText(QString::fromStdWString(ToWide(Value("port"))));
    if (!lan && lanShown_) SelectSerialLists();
    lanShown_ = lan;
    ShowDeviceControls();
    // The panel caption and labels are painted, not controls, so they change only with a repaint.
    update();
}

void CEvtTextInDetail::SelectSerialLists() {
    // A result of -1 clears the selection in a Qt combo box, and StoreListPosition later skips
    // such a list.
    baud_->setCurrentIndex(RowOfStoredNumber(Value("baudrate"), 1, baud_->count()));
    dataBits_->setCurrentIndex(RowOfStoredNumber(Value("databit"), 7, dataBits_->count()));
    stopBits_->setCurrentIndex(RowOfStoredNumber(Value("stopbit"), 1, stopBits_->count()));
    parity_->setCurrentIndex(RowOfStoredNumber(Value("parity"), 0, parity_->count()));
}

void CEvtTextInDetail::ShowDeviceControls() {
    const bool lan = IsLanSelected();
    port_->setVisible(lan);
    for (QComboBox* list : {baud_, dataBits_, stopBits_, parity_})
        list->setVisible(!lan);
}

std::string CEvtTextInDetail::Value(const char* suffix) const {
    return page_.GetValue(TextInKey(input_, suffix));
}

void CEvtTextInDetail::Store(const char* suffix, const std::string& value) {
    page_.SetValue(TextInKey(input_, suffix), value);
}

void CEvtTextInDetail::StoreListPosition(QComboBox* list, const char* suffix, int offset) {
    // A list still on the row the stored value names keeps the recorder's text ("08", not "8").
    const int row = list->currentIndex();
    // With "08" stored for the data bits, row 1 is left alone, and choosing row 0 stores "7".
    if (row >= 0 && row != RowOfStoredNumber(Value(suffix), offset, list->count()))
        Store(suffix, std::to_string(row + offset));
}

void CEvtTextInDetail::OnOK() {
    const int position = device_->currentIndex();
    // The device row left as it opened keeps the stored type and index (RS-232's "1", "05").
    const bool picked = position != deviceAtOpen_;
    // A position of -1 would pass both branches and store no device.
    if (picked && position == 0) {
        Store("type", "1");
        Store("index", "0");
    } else if (picked && position > 0) {
        // With 16 channels, row 5 stores type "2" and index "5", and row 20 stores type "3" and
        // index "4".
        Store("type", position <= channels_ ? "2" : "3");
        Store("index", std::to_string(position <= channels_ ? position : position - channels_));
    }
    // The hidden group is not written, so a switch to LAN keeps the stored serial settings and a
    // switch to serial keeps the port.
    if (IsLanSelected()) {
        Store("port", ToNarrow(port_->text().toStdWString()));
    } else {
        StoreListPosition(baud_, "baudrate", 1);
        StoreListPosition(dataBits_, "databit", 7);
        StoreListPosition(stopBits_, "stopbit", 1);
        StoreListPosition(parity_, "parity", 0);
    }
    StoreListPosition(protocol_, "protocol", 1);
    const char* const markers[] = {"start", "end", "delimiter", "ignore"};
    // The markers are written without a comparison, so an emptied edit stores an empty text.
    for (int i = 0; i < 4; ++i)
        Store(markers[i], GetCtrlTextA(*this, 1012 + i));
    EndDialog(ui::kIdOk);
}

std::intptr_t CEvtTextInDetail::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The close button of the title strip acts as Cancel, and nothing is stored.
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CEvtTextInDetail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kPageBackground);
    DrawBorder(painter);
    const auto label = [&painter](const std::wstring& text, int left, int top, int right, int bottom) {
        DrawLabel(text, painter, Rect{left, top, right, bottom}, nullptr, Qt::AlignLeft);
    };
    label(lang_.GetString(143), 100, 35, 210, 55);
    // A panel's labels stand inside it, as far in as its caption.
    constexpr int kLabelInset = 10;
    Rect device{10, 70, width() - 10, 220};
    // Uses the same test as ShowDeviceControls, which keeps the labels in step with the visible
    // fields.
    if (IsLanSelected()) {
        DrawGroupCaption(painter, kGroupPanelColor, lang_.GetString(208), device);
        label(lang_.GetString(209) + L" 10000~19999", device.left + kLabelInset, 120, 210, 140);
    } else {
        DrawGroupCaption(painter, kGroupPanelColor, lang_.GetString(203), device);
        // Strings 204 to 207 run in the order of kSerialRowTops, the tops the four lists were
        // placed at.
        for (int i = 0; i < 4; ++i)
            label(lang_.GetString(204 + i), device.left + kLabelInset, kSerialRowTops[i], 210,
                  kSerialRowTops[i] + 20);
    }
    Rect text{10, 240, width() - 10, 420};
    DrawGroupCaption(painter, kGroupPanelColor, lang_.GetString(210), text);
    // Label 211 belongs to the protocol list, and 212 to 215 to the four marker edits below it.
    for (int i = 0; i < 5; ++i)
        label(lang_.GetString(211 + i), text.left + kLabelInset, kTextRowTops[i], 210, kTextRowTops[i] + 20);
}

}  // namespace nvr
