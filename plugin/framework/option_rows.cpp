// The rows of the option tables, as constant data.

#include "plugin/framework/option_tables.h"

#include <array>

namespace setup {

namespace {

// A row whose value is its label.
constexpr OptionRow Same(QStringView text) {
    // Both views point at the same literal, which outlives the table. Changing the label of such a
    // row therefore also changes the value that is compared with the device's word.
    return {text, text};
}

// A number-valued row: the number and its decimal text.
constexpr OptionRow Numbered(QStringView label, QStringView text, int number) {
    // The number is given twice, as text and as int, and nothing checks that the two agree; keep
    // them equal when adding a row.
    return {label, text, number};
}

constexpr OptionRow kG726Codec[] = {{u"G726", u"G726"}};
// The label is for the user only; a device that reports "G711U" is matched on the value, so labels
// can be reworded without touching the match.
constexpr OptionRow kG711Codec[] = {{u"G.711 u-law", u"G711U"}, {u"G.711 A-law", u"G711A"}};
// Made with Same, so these words are values as well as labels and must stay exactly as the device
// spells them.
constexpr OptionRow kJpegQuality[] = {Same(u"Very High"), Same(u"High"), Same(u"Middel"), Same(u"Low"),
                                      Same(u"Very Low")};
constexpr OptionRow kJpegSize[] = {Same(u"1600x1200"), Same(u"1280x1024"), Same(u"1152x865"),
                                   Same(u"1280x720"),  Same(u"720x576"),   Same(u"720x480"),
                                   Same(u"640x480"),   Same(u"320x240")};
// Values are compared with case, so the lower-case words matter: "ntsc" finds its row, "NTSC" does
// not.
constexpr OptionRow kVideoStandard[] = {{u"AUTO", u"auto"}, {u"NTSC", u"ntsc"}, {u"PAL", u"pal"}};
constexpr OptionRow kDdnsServers[] = {Same(u"ddns.zelvo.net"), Same(u"dyn.zelvo.com")};
constexpr OptionRow kOemDdnsServers[] = {Same(u"ddns.tolek.net")};
constexpr OptionRow kStreamProfile[] = {{u"H.264 Main Profile", u"H264MP"},
                                        {u"H.264 Baseline Profile", u"H264BP"},
                                        {u"MPEG4 Advanced Simple Profile", u"MPEG4ASP"},
                                        {u"MPEG4 Simple Profile", u"MPEG4SP"}};
// Some values lie inside others: CIF in 4CIF and QCIF, VGA in QVGA. A substring filter such as
// FillCodecOptions would keep CIF for a text that names only 4CIF, while the whole-word test of
// FillListedOptions keeps them apart.
constexpr OptionRow kCifResolution[] = {Same(u"4CIF"), Same(u"2CIF"), Same(u"CIF"),  Same(u"QCIF"),
                                        Same(u"VGA"),  Same(u"QVGA"), Same(u"QQVGA")};
// Differs from kStreamProfile by two rows: it adds H264HP and has no MPEG4ASP.
constexpr OptionRow kStreamProfileHigh[] = {{u"H.264 High Profile", u"H264HP"},
                                            {u"H.264 Main Profile", u"H264MP"},
                                            {u"H.264 Baseline Profile", u"H264BP"},
                                            {u"MPEG4 Simple Profile", u"MPEG4SP"}};
constexpr OptionRow kVgaResolution[] = {
    {u"640x480", u"VGA"}, {u"352x288", u"CIFP"}, {u"352x240", u"CIFN"}, {u"320x240", u"QVGA"}};
constexpr OptionRow kFourCifResolution[] = {Same(u"4CIF"), Same(u"CIF"), Same(u"VGA"), Same(u"QVGA")};
// Sorted from the largest picture down, which gives FillOptionsFrom a useful cut: started at
// "1280x720" it keeps that row and the seven smaller ones.
constexpr OptionRow kMegapixelResolution[] = {
    {u"2048x1536", u"1536P"}, {u"1920x1080", u"1080P"}, {u"1600x1200", u"UXGA"}, {u"1280x1024", u"SXGA"},
    {u"1280x720", u"720P"},   {u"800x600", u"SVGA"},    {u"704x576", u"576P"},   {u"704x480", u"480P"},
    {u"640x480", u"VGA"},     {u"352x288", u"CIFP"},    {u"352x240", u"CIFN"},   {u"320x240", u"QVGA"}};
constexpr OptionRow kStreamDependency[] = {{u"Depend on Stream 1", u"stream1"},
                                           {u"Depend on Stream 2", u"stream2"}};
// The frame-rate cap exists only in the label. The value is the bare size, so the device is never
// told the cap through this row.
constexpr OptionRow kCapped30Resolution[] = {
    {u"1600x1200 Max. 15fps", u"UXGA"}, {u"1280x720 Max. 30fps", u"720P"}, {u"800x600 Max. 30fps", u"SVGA"}};
// Carries the same values as kCapped30Resolution under other labels: UXGA reads 12 fps here and 15
// there. A value alone does not tell which of the two tables filled a list.
constexpr OptionRow kCapped25Resolution[] = {
    {u"1600x1200 Max. 12fps", u"UXGA"}, {u"1280x720 Max. 25fps", u"720P"}, {u"800x600 Max. 25fps", u"SVGA"}};
// FillOptionsLabelled pairs rows with the device's labels by position, so the order is part of the
// data: the first label goes with 1080P_5060FPS, the second with 1080P_2530FPS. Swapping the rows
// would send the wrong mode for a label.
constexpr OptionRow kCaptureModeFps[] = {{u"", u"1080P_5060FPS"}, {u"", u"1080P_2530FPS"}};
constexpr OptionRow kCaptureMode1080[] = {{u"", u"1080P_5060"}, {u"", u"1080P"}};
constexpr OptionRow kCaptureModeQxga[] = {{u"", u"QXGA"}, {u"", u"1080P"}};
// Two rows share the label 2048x1536, with the values QXGA and 1536P. Matching on the value keeps
// them distinct, but matching on the label, as FillOptionsFrom does, starts at the first of them.
constexpr OptionRow kAllResolution[] = {{u"2048x1536", u"QXGA"},
                                        {u"2048x1536", u"1536P"},
                                        {u"1920x1080", u"1080P"},
                                        {u"1600x1200", u"UXGA"},
                                        {u"1280x1024", u"SXGA"},
                                        {u"1280x720", u"720P"},
                                        {u"800x600", u"SVGA"},
                                        Same(u"4CIF"),
                                        {u"704x576", u"576P"},
                                        {u"704x480", u"480P"},
                                        Same(u"2CIF"),
                                        {u"640x480", u"VGA"},
                                        Same(u"CIF"),
                                        {u"352x288", u"CIFP"},
                                        {u"352x240", u"CIFN"},
                                        Same(u"QCIF"),
                                        {u"320x240", u"QVGA"},
                                        Same(u"QQVGA")};
// These values suit the substring test of FillCodecOptions, since none lies inside another: even
// MPEG4SP is not part of MPEG4ASP, because the A stands between the 4 and the S.
constexpr OptionRow kStreamCodec[] = {
    {u"H.264 High Profile", u"H264HP"},     {u"H.264 Main Profile", u"H264MP"},
    {u"H.264 Baseline Profile", u"H264BP"}, {u"MPEG4 Advanced Simple Profile", u"MPEG4ASP"},
    {u"MPEG4 Simple Profile", u"MPEG4SP"},  Same(u"MJPEG")};

// The rows are not in number order, so a row's position must not be taken for its number: the
// second row carries 12 and the third carries 1.
constexpr OptionRow kOstrelPtzProtocol[] = {Numbered(u"VENTORA-II", u"2", 2),
                                            Numbered(u"VENTORA-IIE", u"12", 12),
                                            Numbered(u"D-PROTOCOL (PELCO)", u"1", 1),
                                            Numbered(u"P-PROTOCOL (PELCO)", u"7", 7),
                                            Numbered(u"TARVO-RS485 (KELDRUN)", u"11", 11),
                                            Numbered(u"PHILIPS", u"13", 13),
                                            Numbered(u"SENSORMATIC", u"14", 14),
                                            Numbered(u"SAMSUNG DOME (SAMSUNG)", u"9", 9)};
// The number falls as the quality rises, from 49 for the lowest to 25 for the highest.
constexpr OptionRow kOstrelJpegQuality[] = {Numbered(u"Very High", u"25", 25), Numbered(u"High", u"30", 30),
                                            Numbered(u"Middel", u"35", 35), Numbered(u"Low", u"40", 40),
                                            Numbered(u"Very Low", u"49", 49)};
constexpr OptionRow kOstrelJpegSize[] = {Same(u"640x480"), Same(u"320x240")};
constexpr OptionRow kOstrelH264Profile[] = {
    {u"Baseline", u"H264BP"}, {u"Main", u"H264MP"}, {u"High", u"H264HP"}};
constexpr OptionRow kOstrelResolution[] = {Same(u"1920x1080"), Same(u"1600x1200"), Same(u"1280x1024"),
                                           Same(u"1280x960"),  Same(u"1152x864"),  Same(u"1280x720"),
                                           Same(u"720x576"),   Same(u"720x480"),   Same(u"640x480"),
                                           Same(u"352x288"),   Same(u"352x240"),   Same(u"320x240")};

// Only the first row has a label that differs from its value: D1 is shown, 720x480 is the value.
constexpr OptionRow kWistraD1Resolution[] = {
    {u"D1", u"720x480"}, Same(u"640x480"), Same(u"320x240"), Same(u"160x120")};
// The same profiles as in kStreamProfile but with other words, asp and sp instead of MPEG4ASP and
// MPEG4SP, so the two tables cannot stand in for each other.
constexpr OptionRow kWistraMpeg4Profile[] = {{u"Advanced Simple Profile", u"asp"},
                                             {u"Simple Profile", u"sp"}};
constexpr OptionRow kWistraRateControl[] = {{u"Variable bit rate", u"vbr"}, {u"Contant bit rate", u"cbr"}};
constexpr OptionRow kWistraDeblocking[] = {
    {u"Disable", u"disable"}, {u"Weak", u"weak"}, {u"Strong", u"strong"}};
constexpr OptionRow kWistraContactType[] = {Same(u"NC"), Same(u"NO")};
constexpr OptionRow kWistraSmallResolution[] = {Same(u"640x480"), Same(u"320x240"), Same(u"160x120")};
// The numbers run from 0 to 5 and then jump to 8 and 9, so the seventh row, at index 6, carries 8.
// Position and number agree only for the first six rows.
constexpr OptionRow kWistraWhiteBalance[] = {
    Numbered(u"Clear Sky", u"0", 0),   Numbered(u"Cloud", u"1", 1),    Numbered(u"Day Light", u"2", 2),
    Numbered(u"Fluorescent", u"3", 3), Numbered(u"Tungsten", u"4", 4), Numbered(u"Halogen", u"5", 5),
    Numbered(u"AUTO", u"8", 8),        Numbered(u"Manual", u"9", 9)};
constexpr OptionRow kWistraWideMode[] = {{u"Normal", u"normal"}, {u"Wide", u"wide"}};

}  // namespace

// Like the other table functions here, this returns a view of static rows. List items keep the
// address of their row, so a table must never be built in a temporary.
OptionTable G726CodecOptions() {
    return kG726Codec;
}
OptionTable G711CodecOptions() {
    return kG711Codec;
}
OptionTable JpegQualityOptions() {
    return kJpegQuality;
}
OptionTable JpegSizeOptions() {
    return kJpegSize;
}
OptionTable VideoStandardOptions() {
    return kVideoStandard;
}
OptionTable DdnsServerOptions() {
    return kDdnsServers;
}
OptionTable OemDdnsServerOptions() {
    return kOemDdnsServers;
}
OptionTable StreamProfileOptions() {
    return kStreamProfile;
}
OptionTable CifResolutionOptions() {
    return kCifResolution;
}
OptionTable StreamProfileHighOptions() {
    return kStreamProfileHigh;
}
OptionTable VgaResolutionOptions() {
    return kVgaResolution;
}
OptionTable FourCifResolutionOptions() {
    return kFourCifResolution;
}
OptionTable MegapixelResolutionOptions() {
    return kMegapixelResolution;
}
OptionTable StreamDependencyOptions() {
    return kStreamDependency;
}
OptionTable Capped30ResolutionOptions() {
    return kCapped30Resolution;
}
OptionTable Capped25ResolutionOptions() {
    return kCapped25Resolution;
}
OptionTable CaptureModeFpsOptions() {
    return kCaptureModeFps;
}
OptionTable CaptureMode1080Options() {
    return kCaptureMode1080;
}
OptionTable CaptureModeQxgaOptions() {
    return kCaptureModeQxga;
}
OptionTable AllResolutionOptions() {
    return kAllResolution;
}
OptionTable StreamCodecOptions() {
    return kStreamCodec;
}

namespace ostrel {
OptionTable PtzProtocolOptions() {
    return kOstrelPtzProtocol;
}
// Shares its name with the function in setup, so the namespace decides the table: this one has
// decimal texts such as "25" as values, the other one words.
OptionTable JpegQualityOptions() {
    return kOstrelJpegQuality;
}
OptionTable JpegSizeOptions() {
    return kOstrelJpegSize;
}
// Uses the same rows as the setup function of this name, so a provider added there appears here as
// well.
OptionTable DdnsServerOptions() {
    return kDdnsServers;
}
OptionTable H264ProfileOptions() {
    return kOstrelH264Profile;
}
OptionTable ResolutionOptions() {
    return kOstrelResolution;
}
// Unlike the option tables these rows can be written, and there is one array for the whole
// process. Whatever one caller fills in is seen by the next, and stays until it is overwritten.
// The fixed extent of 30 is part of the type, so filling fewer rows leaves the rest as they were.
std::span<StreamWorkRow, 30> StreamWorkTable() {
    static std::array<StreamWorkRow, 30> rows;
    return rows;
}
}  // namespace ostrel

namespace wistra {
OptionTable D1ResolutionOptions() {
    return kWistraD1Resolution;
}
OptionTable Mpeg4ProfileOptions() {
    return kWistraMpeg4Profile;
}
OptionTable RateControlOptions() {
    return kWistraRateControl;
}
OptionTable DeblockingOptions() {
    return kWistraDeblocking;
}
OptionTable ContactTypeOptions() {
    return kWistraContactType;
}
OptionTable SmallResolutionOptions() {
    return kWistraSmallResolution;
}
OptionTable WhiteBalanceOptions() {
    return kWistraWhiteBalance;
}
OptionTable WideModeOptions() {
    return kWistraWideMode;
}
}  // namespace wistra

}  // namespace setup
