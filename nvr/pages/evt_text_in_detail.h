#pragma once
// CEvtTextInDetail (template 1110): the text-in device of one input, chosen
// and set up: the device list ("RS-232", "USB-Serial<k>" with the adapter's
// name when it has one, "Lan<k>"), the serial line (baud rate, data bits,
// stop bits, parity) or the LAN port, the text protocol and its four
// markers. OK writes into the page's current values, only keys the page
// holds; nothing reaches the recorder before the page is saved. A list whose
// stored value names no row shows none and leaves that value as it is.

#include <string>

#include "platform/ui/dialog.h"

class QComboBox;
class QLineEdit;

namespace nvr {

class CMultiLang;
class CSubSetup;

inline constexpr int kTextInTypeCount = 3;
// "" (type 0), "RS-232", "USB-Serial", "Lan"; "" outside 0..3.
std::string TextInDeviceName(int type);
// The key "textin<input>_<suffix>".
std::string TextInKey(int input, const char* suffix);
// A field of an input's device record (not its device) as the device dialog shows it: caption and value.
std::wstring TextInFieldText(const CMultiLang& lang, const std::string& field, const std::string& value);

class CEvtTextInDetail : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1110;
    static constexpr int kDeviceId = 1101;
    static constexpr int kBaudId = 1102;
    static constexpr int kDataBitsId = 1103;
    static constexpr int kStopBitsId = 1104;
    static constexpr int kParityId = 1105;
    static constexpr int kProtocolId = 1106;
    static constexpr int kPortId = 1016;

    CEvtTextInDetail(CSubSetup& page, int input, int channels, const CMultiLang& lang, int logoId);

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void OnOK() override;

private:
    void MakeLists();
    void MakeEdits();
    void SelectDevice();
    bool IsLanSelected() const;
    // The switch rule: entering LAN fills the port, leaving it selects the
    // serial lists again from the stored values.
    void OnDeviceChanged();
    void SelectSerialLists();
    void ShowDeviceControls();
    std::string Value(const char* suffix) const;
    void Store(const char* suffix, const std::string& value);
    // A list's position + offset, when a row is selected.
    void StoreListPosition(QComboBox* list, const char* suffix, int offset);

    CSubSetup& page_;
    int input_;
    int channels_;
    const CMultiLang& lang_;
    int logoId_;
    bool lanShown_ = false;
    int deviceAtOpen_ = -1;  // the device row the stored values selected
    QComboBox* device_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* dataBits_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* protocol_ = nullptr;
    QLineEdit* port_ = nullptr;
};

}  // namespace nvr
