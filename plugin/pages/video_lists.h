#pragma once
// The lists of the stream page: the initial rows by model family and type,
// and the rows made from the device's own list keys ('|'-separated texts).

#include "plugin/framework/option_tables.h"

#include <QStringList>

class QComboBox;

namespace setup {

struct DeviceConfig;

// Initial codec rows; family 0 has no stream-3 codec rows.
OptionTable InitialCodecs(int modelFamily);
OptionTable InitialStream3Codecs(int modelFamily);
// Initial resolution rows of streams 1 and 2. The input-resolution rows run
// from the device's own input resolution down; none when it is not listed.
OptionTable InitialResolutions(const DeviceConfig& config);
OptionTable RateControls();
// Stream 3 following stream 1 or 2.
OptionTable DependentResolutions();
// Capture modes by video standard (compared without case); none for others.
OptionTable CaptureModes(const QString& tvMode);

// The '|'-separated texts of a device list, empty ones left out.
QStringList ListTexts(const QString& text);
// Empties list and adds every codec row whose value occurs in text.
void FillCodecsFrom(QComboBox* list, const QString& text);
// Empties list and adds every resolution row whose value is one of the texts;
// an empty list text leaves the list alone.
void FillResolutionsFrom(QComboBox* list, const QString& text);
// Frame rates: maximum down to 1, or the texts of a device list (each row's
// number is its text's integer; an empty text leaves the list alone).
void FillFrameRatesDown(QComboBox* list, int maximum);
void FillFrameRatesFrom(QComboBox* list, const QString& text);
// Bit rates maximum, maximum - 100, ... while at least 100 (no rows below 100).
void FillBitrates(QComboBox* list, int maximum);

}  // namespace setup
