/*
 * Shows an encoder's dotted address text in an address control and decides what a save sends back.
 * The text and the resulting address are kept as properties on the field, so an unedited field
 * returns the original text.
 */
#include "plugin/wistra/address_fields.h"

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <QVariant>

#include <arpa/inet.h>

namespace wistra {

std::uint32_t DottedQuad(const QString& text) {
    // INADDR_NONE for anything that is no address: all ones in either byte order.
    return ntohl(inet_addr(text.toLatin1().constData()));
}

namespace {
constexpr const char* kDeviceText = "wistraDeviceText";
constexpr const char* kShownAddress = "wistraShownAddress";
}  // namespace

void ShowDottedAddress(ui::WndBase& page, int id, const QString& text) {
    auto* field = page.Item<ui::IpAddressCtrl>(id);
    if (!field) return;
    field->SetAddress(DottedQuad(text));
    field->setProperty(kDeviceText, text);
    // Read back after SetAddress, so the later comparison uses what the control really holds.
    field->setProperty(kShownAddress, static_cast<qulonglong>(AddressOf(page, id)));
}

QString DottedAddressValue(const ui::WndBase& page, int id) {
    const auto* field = page.Item<ui::IpAddressCtrl>(id);
    if (!field) return {};
    const QVariant shown = field->property(kShownAddress);
    // A blank field reads as 0 and would otherwise match a shown 0.0.0.0.
    if (shown.isValid() && !field->IsBlank() && shown.toULongLong() == AddressOf(page, id))
        return field->property(kDeviceText).toString();
    return page.GetDlgItemText(id);
}

std::uint32_t AddressOf(const ui::WndBase& page, int id) {
    std::uint32_t address = 0;
    if (const auto* field = page.Item<ui::IpAddressCtrl>(id)) field->GetAddress(&address);
    return address;
}

bool IsContiguousMask(std::uint32_t mask) {
    bool seenOne = false;
    for (int bit = 0; bit < 32; ++bit) {
        const bool one = (mask >> bit) & 1u;
        if (seenOne && !one) return false;
        seenOne = seenOne || one;
    }
    return true;
}

}  // namespace wistra
