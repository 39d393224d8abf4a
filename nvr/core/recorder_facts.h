#pragma once
// What the recorder's "/config.txt" tells the setup dialog: the maker's logo,
// the LAN port, alarm and channel counts and the options that show or hide
// pages. The defaults stand when the text cannot be read.

#include <string>

namespace nvr {

inline constexpr int kDefaultLogoId = 1004;
inline constexpr int kTarvoLogoId = 1113;
inline constexpr int kPelskarLogoId = 1115;
// No recorder has more channels; a larger total_ch is cut to it.
inline constexpr int kMostRecorderChannels = 32;

struct RecorderFacts {
    int logoBitmapId = kDefaultLogoId;
    int lanPortCount = 2;
    int alarmInCount = 2;
    int alarmOutCount = 2;
    int channelCount = 16;
    int wireless = 0;
    int archive = 1;      // cleared by NOARCHIVE
    int archivePage = 0;  // the Archive rows stay hidden while 0
    int unmountButton = 0;
};

// Reads "/config.txt": lines at runs of CR and LF, each key=value with keys
// in any case; a text of more than kMaxReplyPieces lines is no read (the
// defaults). customer "TARVO" or "PELSKAR" (any case) picks the logo;
// network_port, alarm_in, alarm_out and total_ch are counts (a port or alarm
// count of 0, missing or outside int is 2; a total_ch that is missing,
// negative or past long keeps the default, one above kMostRecorderChannels
// is cut to it); the
// options are words apart: "WIRELESS" in any case, "NOARCHIVE" and
// "UNMOUNTBUTTON" in exact case.
RecorderFacts ReadRecorderFacts(const std::string& configText);

}  // namespace nvr
