#pragma once
// Fixed (label, value) rows that fill the pages' drop-down lists: the label
// is shown, the value is the word the device reads and writes. Tables live as
// long as the plug-in; list items point at their rows.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <span>

class QComboBox;

namespace setup {

struct OptionRow {
    QStringView label;
    QStringView value;  // a number-valued row holds its number's decimal text
    int number = 0;     // number-valued rows only
};

using OptionTable = std::span<const OptionRow>;

// The tables of the Pardeen build.
OptionTable G726CodecOptions();
OptionTable G711CodecOptions();
OptionTable JpegQualityOptions();
OptionTable JpegSizeOptions();
OptionTable VideoStandardOptions();
// The DDNS providers of every device but the OEM customer's, and that customer's own.
OptionTable DdnsServerOptions();
OptionTable OemDdnsServerOptions();
OptionTable StreamProfileOptions();
OptionTable CifResolutionOptions();
OptionTable StreamProfileHighOptions();
OptionTable VgaResolutionOptions();
OptionTable FourCifResolutionOptions();
OptionTable MegapixelResolutionOptions();
OptionTable StreamDependencyOptions();
OptionTable Capped30ResolutionOptions();
OptionTable Capped25ResolutionOptions();
// Capture modes: empty labels, the device's list gives them.
OptionTable CaptureModeFpsOptions();
OptionTable CaptureMode1080Options();
OptionTable CaptureModeQxgaOptions();
OptionTable AllResolutionOptions();
OptionTable StreamCodecOptions();

// The Ostrel build's tables (the number-valued ones carry their numbers).
namespace ostrel {
OptionTable PtzProtocolOptions();
OptionTable JpegQualityOptions();
OptionTable JpegSizeOptions();
OptionTable DdnsServerOptions();
OptionTable H264ProfileOptions();
OptionTable ResolutionOptions();
// The frame-rate rows the video page fills: 30 of them, empty until then.
struct StreamWorkRow {
    QString text;
    int number = 0;
};
std::span<StreamWorkRow, 30> StreamWorkTable();
}  // namespace ostrel

// The Wistra build's tables.
namespace wistra {
OptionTable D1ResolutionOptions();
OptionTable Mpeg4ProfileOptions();
OptionTable RateControlOptions();
OptionTable DeblockingOptions();
OptionTable ContactTypeOptions();
OptionTable SmallResolutionOptions();
OptionTable WhiteBalanceOptions();
OptionTable WideModeOptions();
}  // namespace wistra

// Inserts every row's label at its index, the row attached to the item.
void FillOptionList(QComboBox* list, OptionTable table);
// Appends one row (of a table that lives as long as the plug-in).
void AddOptionRow(QComboBox* list, const OptionRow& row);
// Only the rows keep accepts, in table order, at positions 0, 1, ...
void FillOptionList(QComboBox* list, OptionTable table, const std::function<bool(const OptionRow&)>& keep);
// The rows whose value occurs inside the device's codec text.
void FillCodecOptions(QComboBox* list, OptionTable table, const QString& codecs);
// The rows whose value is one of the words of a "|"-separated list.
void FillListedOptions(QComboBox* list, OptionTable table, const QString& words);
// The rows from the one labelled label down to the last; none when no label matches.
void FillOptionsFrom(QComboBox* list, OptionTable table, const QString& label);
// Row i under the device's label i, for the tables whose labels are empty.
void FillOptionsLabelled(QComboBox* list, OptionTable table, const QStringList& labels);

// Selects the first item whose value equals value exactly; false (selection
// unchanged) when none does.
bool SelectOptionValue(QComboBox* list, const QString& value);
// The value of the selected item; empty when nothing is selected.
QString SelectedOptionValue(const QComboBox* list);
// A device value in an option list (device_choice.h): the first item whose
// value equals value is selected, or none, and the value is kept; the value to
// send is the selected item's, or the kept one while none is selected.
void ShowDeviceOption(QComboBox* list, const QString& value);
QString DeviceOptionValue(const QComboBox* list);

}  // namespace setup
