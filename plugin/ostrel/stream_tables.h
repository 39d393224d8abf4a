#pragma once
// The rows of the Ostrel stream pages' lists, and the list steps both pages share.

#include "plugin/framework/setup_interface.h"

#include <QString>

#include <functional>
#include <span>

class QComboBox;

namespace ui {
class WndBase;
}

namespace ostrel {

struct LabelledValue {
    const char* label;
    int value;
};
struct ProfileRow {
    const char* label;
    const char* value;
};
// A resolution and the suffix of the reply flag that offers it.
struct ResolutionRow {
    const char* text;
    const char* flag;
};

std::span<const ProfileRow> StreamProfiles();
std::span<const ResolutionRow> StreamResolutions();
std::span<const LabelledValue> H264Qualities();
std::span<const LabelledValue> MjpegQualities();
std::span<const int> MjpegFrameRates();
std::span<const LabelledValue> GopStructures();

// "ch%d_strm%d" followed by suffix.
QString StreamKey(int channel, int stream, const char* suffix);

// The overlay's location ("TOP", "BOTTOM") and display ("OFF", "ON") rows.
void FillOverlayLists(QComboBox* location, QComboBox* display);
// The overlay's content, location and display on or off.
void EnableOverlayControls(ui::WndBase& page, bool on);
// The numbers of rows that are at most highest, in table order.
void AppendNumbersUpTo(QComboBox* list, std::span<const int> rows, int highest);

// Rows of label and value (the value as the row's number).
void AppendLabelledValues(QComboBox* list, std::span<const LabelledValue> rows);
// Every resolution, in table order.
void AppendResolutions(QComboBox* list);
// The resolutions whose flag the reply sets, in table order.
void FillOfferedResolutions(QComboBox* list, const setup::SetupReply& reply, int channel, int stream);
// Shows the device's text value in a list of texts; an absent key is marked,
// so that a save with no row picked has nothing to send.
void ShowDeviceText(QComboBox* list, int row, const setup::SetupReply& reply, const QString& key);
// The row's value, or the device's. When the reply lacked the key and no row
// was picked: empty while the page holds what its load read (the save then
// leaves the key out), else false after a box naming caption.
bool DeviceTextValue(setup::CSetupInterface& page, QComboBox* list, const QString& caption,
                     const std::function<QString(int)>& valueOf, QString& value);
// Refills a number list. A device value (while loading, or one no row
// carried) is selected when the new rows offer it and kept otherwise, so a
// load never rewrites it; a row the user picked becomes preferred, else the
// first row.
void RefillNumbers(QComboBox* list, const std::function<void()>& fill, int preferred, bool loading);

}  // namespace ostrel
