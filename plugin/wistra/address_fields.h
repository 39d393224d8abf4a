#pragma once
// The encoders' address controls: shown from the device's dotted text by the
// standard dotted-quad conversion (a text that is no address shows the
// all-ones address, 255.255.255.255) and read back as their dotted text, or
// as the device's own text while the field still holds what it showed.

#include <QString>

#include <cstdint>

namespace ui {
class WndBase;
}

namespace wistra {

// The host-order address of text by inet_addr's rules; all ones when it is no address.
std::uint32_t DottedQuad(const QString& text);
// Sets the page's address control id from the device's text, and keeps that text.
void ShowDottedAddress(ui::WndBase& page, int id, const QString& text);
// What a save sends for the control id: the device's text while the field
// holds the address shown for it, else its dotted text.
QString DottedAddressValue(const ui::WndBase& page, int id);
// The address the page's control id holds, host order (blank fields count as 0).
std::uint32_t AddressOf(const ui::WndBase& page, int id);
// A subnet mask whose one bits form one run that reaches the top bit (0.0.0.0 included).
bool IsContiguousMask(std::uint32_t mask);

}  // namespace wistra
