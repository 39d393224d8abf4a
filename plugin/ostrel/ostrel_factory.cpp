// The Ostrel page factory: which pages and tab groups each tree node shows.
// Rows whose classes the build does not have yet make nothing.

#include "plugin/framework/base_tab_dialog.h"
#include "plugin/ostrel/ostrel_main_dialog.h"
#include "plugin/ostrel/ostrel_pages.h"

#include <vector>

namespace ostrel {

namespace {

// When a tab is made: always, with an option word, or with a model type of prefix "M1".
struct TabCondition {
    enum Kind { kAlways, kOption, kModelType } kind = kAlways;
    const char* text = nullptr;
};
constexpr TabCondition IfOption(const char* word) {
    return {TabCondition::kOption, word};
}
constexpr TabCondition IfModelType(const char* suffix) {
    return {TabCondition::kModelType, suffix};
}

struct TabRow {
    const char* caption;
    int pageId;
    int templateId;
    int channel = 0;  // 0: the class has no channel and stream
    int stream = 0;
    TabCondition condition = {};
};

struct FactoryRow {
    int id;
    bool group;
    std::vector<TabRow> tabs;
};

const std::vector<FactoryRow>& FactoryTable() {
    static const std::vector<FactoryRow> table = {
        // CSetupVideo, CSetupVideoMJPEG, CSetupVideo, CSetupVideo
        {6,
         true,
         {{"Stream1", 6, 2004, 1, 1},
          {"Stream2", 7, 2036, 1, 2},
          {"Stream3", 6, 2004, 1, 3},
          {"Stream4", 6, 2004, 1, 4}}},
        // CSetupVideoAppearance, CSetupVideoAEAWB, CSetupVideoDayNight
        {8,
         true,
         {{"Basic", 3, 2026},
          {"AE && AWB", 4, 2035},
          {"Day && Night", 5, 2047, 0, 0, IfOption("DAY_NIGHT")}}},
        // CSetupVideoV2Appearance, CSetupVideoV2AEAWB, CSetupVideoV2DayNight, CSetupVideoV2WDR,
        // CSetupVideoV2PrivacyMask
        {10,
         true,
         {{"Basic", 11, 2049},
          {"AE && AWB", 12, 2050},
          {"Day && Night", 13, 2051},
          {"WDR && 3D-DNR", 14, 2052},
          {"Privacy Masking", 15, 2053}}},
        // CSetupVideo18xAppearance, CSetupVideo18xAutoExposure, CSetupVideo00xAutoFocus, CSetupVideo00xWhite
        {16,
         true,
         {{"Basic", 17, 3000},
          {"Auto Exposure", 18, 3001},
          {"Auto Focus", 19, 3002},
          {"White Balance", 20, 3003}}},
        // CSetupVideo18xAppearanceBox, CSetupVideo18xAEAWBBox
        {21, true, {{"Basic", 22, 2055}, {"AE && AWB", 23, 3019}}},
        // CSetupVideo20xAppearance, CSetupVideo20xAutoExposure, CSetupVideo00xAutoFocus, CSetupVideo00xWhite,
        // CSetupVideo20xPrivacyMask
        {24,
         true,
         {{"Basic", 25, 3028},
          {"Auto Exposure", 26, 3029},
          {"Auto Focus", 19, 3002},
          {"White Balance", 20, 3003},
          {"Privacy Mask", 27, 3030}}},
        // CSetupVideo20xAppearanceBox, CSetupVideo20xAEAWBBox
        {28, true, {{"Basic", 29, 3020}, {"AE && AWB", 30, 3021}}},
        // CSetupVideo3xAppearance, CSetupVideo3xAEAWB
        {31, true, {{"Basic", 32, 3032}, {"AE && AWB", 33, 3033}}},
        // CSetupAudio
        {34, false, {{"", 34, 2005}}},
        // CSetupEINAlarmIN, CSetupEINManualTrigger, CSetupEINMotion (three streams)
        {36,
         true,
         {{"Alarm In", 38, 2008},
          {"Manual Trigger", 40, 2010},
          {"Motion Stream1", 39, 2009, 1, 0},
          {"Motion Stream3", 39, 2009, 1, 2},
          {"Motion Stream4", 39, 2009, 1, 3}}},
        // CSetupEOutSMTP, CSetupEOutFTP, CSetupEOutHTTP, CSetupEOutAlarmOut, CSetupEOutAudioAlert,
        // CSetupEOutPTZ, CSetupEOutRecord
        {42,
         true,
         {{"SMTP", 43, 2012},
          {"FTP && JPEG", 44, 2013},
          {"HTTP Server", 45, 2014, 0, 0, IfOption("HTTP_NOTIFY")},
          {"Alarm Out", 46, 2015},
          {"Audio Alert", 47, 2016, 0, 0, IfOption("AUD_ALERT")},
          {"PTZ Preset", 48, 2017, 0, 0, IfOption("PTZ")},
          {"Record", 49, 3034, 0, 0, IfOption("RECORD")}}},
        // CSetupEventMap
        {50, false, {{"", 50, 2018}}},
        // CSetupDevicePTZ, CSetupDeviceRS485
        {51, true, {{"PTZ", 52, 2019}, {"RS485", 53, 2020}}},
        // CSetupSystemInfo
        {55, false, {{"", 55, 3031}}},
        // CSetupSystemSecUser, CSetupSystemSecHTTPS, CSetupSystemSecIPFilter
        {56, true, {{"Users", 57, 2021}, {"HTTPS", 58, 2022}, {"IP Filtering", 59, 2023}}},
        // CSetupSystemDateTime
        {60, false, {{"", 60, 2024}}},
        // CSetupSystemNetNetwork, CSetupSystemNetDDNS, CSetupSystemNetRTP, CSetupSystemNetUPNP,
        // CSetupSystemNetQOS
        {61,
         true,
         {{"Network", 62, 2027},
          {"DDNS", 63, 2025},
          {"RTP", 64, 2029},
          {"uPnP", 65, 2028},
          {"QoS", 66, 2030}}},
        // CSetupSystemMaintenance
        {69, false, {{"", 69, 2031}}},
        // CSetupLiveSource
        {70, false, {{"", 70, 2034}}},
        // CSetupDomeAutoScan; CSetupDomePreset or CSetupDomePreset20x; CSetupDomeTour; CSetupDomePattern or
        // CSetupDomePattern20x; CSetupDomeOSD; CSetupDomeHome; CSetupDomeMotor; CSetupDomeViewAngle;
        // CSetupDomeSysMenu; CSetupDomeRS485
        {74,
         true,
         {{"Auto Scan", 75, 3004},
          {"Preset", 76, 3005, 0, 0, IfModelType("C_D")},
          {"Preset", 76, 3024, 0, 0, IfModelType("D_D")},
          {"Tour", 77, 3008},
          {"Pattern", 78, 3009, 0, 0, IfModelType("C_D")},
          {"Pattern", 78, 3025, 0, 0, IfModelType("D_D")},
          {"OSD", 84, 3027, 0, 0, IfModelType("D_D")},
          {"Home", 79, 3010},
          {"Motor", 80, 3011},
          {"View Angle", 82, 3014},
          {"System Menu", 82, 3013},
          {"RS485", 81, 3026}}},
    };
    return table;
}

}  // namespace

namespace {

bool Holds(const COstrelMainDialog& dialog, const TabCondition& condition) {
    switch (condition.kind) {
        case TabCondition::kOption:
            return dialog.HasOption(QString::fromLatin1(condition.text));
        case TabCondition::kModelType:
            return dialog.CheckModelType(QStringLiteral("M1"), QString::fromLatin1(condition.text));
        case TabCondition::kAlways:
            break;
    }
    return true;
}

// The page of a row with its window, or null when the build has no such class.
setup::CSetupInterface* MakeTabPage(const TabRow& row, const PageClass* page, setup::CMainDialog* owner) {
    if (!page) return nullptr;
    setup::CSetupInterface* made = page->construct(row.pageId, owner);
    if (row.channel && page->setChannelStream) page->setChannelStream(made, row.channel, row.stream);
    made->Create();
    return made;
}

}  // namespace

const PageClass* COstrelMainDialog::FindClass(int templateId) const {
    for (const PageClass& page : pages_)
        if (page.templateId == templateId) return &page;
    return nullptr;
}

std::vector<int> COstrelMainDialog::FactoryTemplates() {
    std::vector<int> templates;
    for (const FactoryRow& row : FactoryTable())
        for (const TabRow& tab : row.tabs)
            templates.push_back(tab.templateId);
    return templates;
}

setup::CSetupInterface* COstrelMainDialog::CreatePageFor(int effectiveId) {
    for (const FactoryRow& row : FactoryTable()) {
        if (row.id != effectiveId) continue;
        if (!row.group) return MakeTabPage(row.tabs.front(), FindClass(row.tabs.front().templateId), this);
        if (effectiveId == pageid::kDome) MakeDomeTitleFont();
        std::vector<std::pair<QString, setup::CSetupInterface*>> tabs;
        for (const TabRow& tab : row.tabs) {
            if (!Holds(*this, tab.condition)) continue;
            if (setup::CSetupInterface* page = MakeTabPage(tab, FindClass(tab.templateId), this))
                tabs.emplace_back(QString::fromLatin1(tab.caption), page);
        }
        // A group of classes the build does not have yet is no page.
        if (tabs.empty()) return nullptr;
        auto* group = new setup::CBaseTabDialog(0, this);
        group->Create();
        for (const auto& [caption, page] : tabs)
            group->AddTabPage(caption, page);
        return group;
    }
    return nullptr;
}

}  // namespace ostrel
