/*
 * Runs the wireless settings page, where the band decides the channel rows and the authentication
 * decides the encryption rows. LoadSetup and the pick handlers share the same fill methods, so
 * both routes leave the lists in the same state. FillEncryptions also sets encryptionValues_,
 * which turns encryption rows into stored values and tells KeyWanted whether a key applies. It
 * therefore has to run before an encryption row is selected and before EnableByWireless.
 * ApplyControls checks the key first and stages the values afterwards.
 */
#include "nvr/pages/basic_wireless.h"

#include <QComboBox>
#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/controls.h"

namespace nvr {

namespace {

constexpr int kWirelessAddressGroupString = 160;
constexpr int kWirelessSettingsGroupString = 428;
constexpr int kWirelessUseString = 427;
constexpr int kWirelessDhcpServerString = 435;
constexpr int kWirelessEmptyKeyString = 436;
constexpr int kWirelessKeyLengthString = 526;
constexpr int kWirelessMinKeyLength = 8;
constexpr int kWirelessMaxKeyLength = 63;

constexpr int kWirelessOpenAuth = 1;
// The band list offers one row, so a loaded "2" has no row to select, though WirelessBandOf still
// accepts it and picks the second channel table.
const std::vector<std::string> kWirelessBandValues = {"1"};
const std::vector<std::string> kWirelessAuthValues = {"1", "2", "3", "4"};
const std::vector<std::string> kWirelessBand1Channels = {"1", "2", "3", "4",  "5", "6",
                                                         "7", "8", "9", "10", "11"};
const std::vector<std::string> kWirelessBand2Channels = {"36", "40", "44", "48"};

// Gives a band that has a channel table: "2" stays 2, while "0" or "7" becomes 1.
int WirelessBandOf(const std::string& value) {
    const int band = IntOfValue(value);
    return band == 1 || band == 2 ? band : 1;
}

// Limits the number to the four known kinds: "3" stays 3, while "0" or "5" counts as open.
int WirelessAuthOf(const std::string& value) {
    const int auth = IntOfValue(value);
    return auth >= 1 && auth <= 4 ? auth : kWirelessOpenAuth;
}

// Leaves the list without a selection, so the caller has to choose a row afterwards.
void FillWirelessList(QComboBox* list, const std::vector<std::string>& rows) {
    list->clear();
    for (const std::string& row : rows)
        InsertComboStringA(row.c_str(), list, -1);
    // A QComboBox selects its first item by itself when filled from empty; without this reset a
    // value missing from the rows would look like row 0.
    ui::SetCurSel(list, -1);
}

}  // namespace

CBasicWireless::CBasicWireless() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(0);
}

bool CBasicWireless::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(13, 13, 301, 8), kWirelessUseString, kPageBackground);
    MakePageAddress(*this, kIpId, TemplateRect(142, 68, 100, 12));
    MakePageAddress(*this, kMaskId, TemplateRect(142, 84, 100, 12));
    MakePageEdit(*this, kSsidId, TemplateRect(144, 154, 101, 12), 0);
    MakePageList(*this, kBandId, TemplateRect(144, 170, 102, 150), {L"2.4GHz"});
    // The channel and encryption lists start empty, since their rows depend on the band and
    // authentication; a load or a pick fills them.
    MakePageList(*this, kChannelId, TemplateRect(144, 186, 102, 150), {});
    MakePageList(*this, kAuthId, TemplateRect(144, 202, 102, 150),
                 {L"OPEN", L"WPAPSK", L"WPA2PSK", L"WPAPSK / WPA2PSK"});
    MakePageList(*this, kEncryptionId, TemplateRect(144, 218, 102, 150), {});
    MakePageEdit(*this, kKeyId, TemplateRect(144, 234, 102, 12), 0, kEditPassword);
    MakePageCheck(*this, kDhcpServerId, TemplateRect(144, 251, 301, 8), kWirelessDhcpServerString);
    ShowListRow(*this, kBandId, 0);
    ShowListRow(*this, kAuthId, 0);
    // The handlers are bound after the starting rows are set, so setting those rows does not run
    // them.
    Bind(kEnableId, ui::kClicked, [this] { EnableByWireless(); });
    Bind(kBandId, ui::kSelChange, [this] { OnBandPicked(); });
    Bind(kAuthId, ui::kSelChange, [this] { OnAuthPicked(); });
    return false;
}

void CBasicWireless::FillChannels(int band) {
    FillWirelessList(Item<QComboBox>(kChannelId),
                     band == 2 ? kWirelessBand2Channels : kWirelessBand1Channels);
}

// Keeps encryptionValues_ and the visible rows parallel: without open authentication, row 0 is
// "AES" with value "3" and row 1 is "TKIP/AES" with value "4". A new row needs an entry in both.
void CBasicWireless::FillEncryptions(int auth) {
    const bool open = auth == kWirelessOpenAuth;
    encryptionValues_ = open ? std::vector<std::string>{"1"} : std::vector<std::string>{"3", "4"};
    FillWirelessList(Item<QComboBox>(kEncryptionId),
                     open ? std::vector<std::string>{"None"} : std::vector<std::string>{"AES", "TKIP/AES"});
}

int CBasicWireless::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    const std::string& band = GetValue(std::string("wireless_band"));
    const std::string& auth = GetValue(std::string("wireless_auth_type"));
    LoadCheck(*this, kEnableId, "wireless_enable");
    CheckDlgButton(kDhcpServerId, GetValue(std::string("wireless_dhcp_server")) == "1" ? 1 : 0);
    LoadAddress(*this, kIpId, "wireless_ip");
    LoadAddress(*this, kMaskId, "wireless_mask");
    LoadText(*this, kSsidId, "wireless_ssid");
    LoadText(*this, kKeyId, "wireless_key");
    // The band row is looked up from the raw value, the channel rows from the corrected band. With
    // band "2" and channel "40" the band shows no selection, while the channel list holds 36 to 48
    // with row 1 selected.
    ShowListRow(*this, kBandId, RowOfValue(band, kWirelessBandValues));
    FillChannels(WirelessBandOf(band));
    ShowListRow(*this, kChannelId,
                RowOfValue(GetValue(std::string("wireless_channel")),
                           WirelessBandOf(band) == 2 ? kWirelessBand2Channels : kWirelessBand1Channels));
    ShowListRow(*this, kAuthId, RowOfValue(auth, kWirelessAuthValues));
    // Has to come before the encryption row is looked up, because it replaces encryptionValues_.
    FillEncryptions(WirelessAuthOf(auth));
    ShowListRow(*this, kEncryptionId,
                RowOfValue(GetValue(std::string("wireless_enc_type")), encryptionValues_));
    EnableByWireless();
    return 1;
}

// One encryption value means open authentication. Asking the encryption list rather than the
// authentication list also covers a loaded authentication outside 1..4: it has no row of its own
// but was filled as open, so the key stays disabled.
bool CBasicWireless::KeyWanted() const {
    return encryptionValues_.size() != 1;
}

void CBasicWireless::EnableByWireless() {
    const bool on = IsDlgButtonChecked(kEnableId) != 0;
    EnableItems(*this, {kIpId, kMaskId, kSsidId, kBandId, kChannelId, kAuthId, kEncryptionId, kDhcpServerId},
                on);
    EnableDlgItem(kKeyId, on && KeyWanted());
}

// Row 0 is band 1, hence the + 1. The old channel may not exist in the new rows, so the first one
// is chosen.
void CBasicWireless::OnBandPicked() {
    FillChannels(SelectedRow(*this, kBandId) + 1);
    ShowListRow(*this, kChannelId, 0);
}

void CBasicWireless::OnAuthPicked() {
    FillEncryptions(SelectedRow(*this, kAuthId) + 1);
    ShowListRow(*this, kEncryptionId, 0);
    // The key's state depends on the encryption rows just filled, so it is refreshed last.
    EnableByWireless();
}

// Both limits are inclusive: 8 and 63 characters pass, 7 and 64 do not. The length test and the
// message go to CheckShownText, whose answer decides; a refusal moves the focus to the key.
bool CBasicWireless::KeyAccepted() {
    const std::wstring key = GetCtrlTextW(*this, kKeyId);
    const size_t length = key.size();
    const bool valid = length >= kWirelessMinKeyLength && length <= kWirelessMaxKeyLength;
    const std::wstring why = LangString(length == 0 ? kWirelessEmptyKeyString : kWirelessKeyLengthString);
    if (CheckShownText("wireless_key", ToNarrow(key), valid, why)) return true;
    if (QWidget* edit = GetDlgItem(kKeyId)) edit->setFocus();
    return false;
}

int CBasicWireless::ApplyControls() {
    const int auth = SelectedRow(*this, kAuthId) + 1;
    // Runs before anything is staged, so a refusal leaves the page's values as they were. A row of
    // -1 would make auth 0, and then the key is neither checked nor emptied.
    if (auth > kWirelessOpenAuth && !KeyAccepted()) return 0;
    // Clears the control itself, so that the ApplyText for the key further down picks up the empty
    // text.
    if (auth == kWirelessOpenAuth) SetCtrlTextA(std::string(), *this, kKeyId);
    ApplyCheck(*this, kEnableId, "wireless_enable");
    ApplyAddress(*this, kIpId, "wireless_ip");
    ApplyAddress(*this, kMaskId, "wireless_mask");
    ApplyText(*this, kSsidId, "wireless_ssid");
    ApplyListRow(*this, kBandId, "wireless_band", [](int row) { return std::to_string(row + 1); });
    // The channel rows are the stored values themselves, so the row's text is used; row + 1 would
    // be wrong for 36 to 48.
    ApplyListRow(*this, kChannelId, "wireless_channel", [this](int row) {
        std::string text;
        GetComboTextA(Item<QComboBox>(kChannelId), row, text);
        return text;
    });
    ApplyListRow(*this, kAuthId, "wireless_auth_type", [](int row) { return std::to_string(row + 1); });
    ApplyListRow(*this, kEncryptionId, "wireless_enc_type",
                 [this](int row) { return encryptionValues_[row]; });
    ApplyText(*this, kKeyId, "wireless_key");
    ApplyCheck(*this, kDhcpServerId, "wireless_dhcp_server");
    return 1;
}

void CBasicWireless::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kWirelessAddressGroupString), 70, 170);
    const std::wstring addressLabels[] = {LangString(161), LangString(162)};
    DrawTextRows(nullptr, 0, painter, addressLabels, 2, 110, 140, 27, kLabelColor, Qt::AlignRight);
    PaintPageGroup(painter, rect(), LangString(kWirelessSettingsGroupString), 210, 440);
    std::wstring labels[6];
    // Six consecutive strings, 429 to 434, stand beside the six rows from the network name down to
    // the key. The DHCP server box below carries its own caption.
    for (int i = 0; i < 6; ++i)
        labels[i] = LangString(429 + i);
    DrawTextRows(nullptr, 0, painter, labels, 6, 250, 140, 27, kLabelColor, Qt::AlignRight);
}

// Settings that depend on each other share a unit: an encryption value fits only certain
// authentications, and a channel belongs to a band.
std::vector<UnitDecl> CBasicWireless::Units() const {
    return {{"wireless_address", {"wireless_ip", "wireless_mask", "wireless_dhcp_server"}},
            {"wireless_security", {"wireless_auth_type", "wireless_enc_type", "wireless_key"}},
            {"wireless_radio", {"wireless_band", "wireless_channel"}},
            EachKey({"wireless_enable", "wireless_ssid"})};
}

}  // namespace nvr
