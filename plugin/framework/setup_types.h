#pragma once
// What the setup window and its pages share: the connection block, the device
// identity read from "/config.txt", the host callback record and tree items.

#include <QString>

#include <set>

// Handed to the host after a page was saved (code 0) or for a page's
// apply-to-all (code 1). Built on the stack: valid only during the call.
struct HostCallbackRecord {
    int code;
    const wchar_t* path;   // the page's CGI path, as the page holds it
    const wchar_t* query;  // the "app=set" query sent (code 0) or built (code 1)
    int userWord;          // as given to the open call
    int* result;           // points to 0; never read back
};

extern "C" {
typedef int (*DeviceSetupCallback)(HostCallbackRecord* record);
}

namespace setup {

class CSetupInterface;

// The capability words of "options", compared exactly.
using DeviceOptionSet = std::set<QString>;

struct DeviceConnection {
    int deviceKind = 0;
    QString host;  // moved by a save of the network page
    int activePort = 0;
    int secondPort = 0;
    QString user;
    QString password;
    int https = 0;
    int httpPort = 0;
    int httpsPort = 0;
    int rtspPort = 0;
    int nat = 0;        // 1: the device is reached at another address than its own
    QString proxyHost;  // empty: no proxy
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

struct DeviceConfig {
    int modelId = 0;      // from the model table; 0 when the model is not in it
    int modelFamily = 0;  // 0, 1 or 2
    QString name, model, mac, ipv4, ipv6, firmware, customer, modelCustomer;
    QString options;  // carriage returns removed
    DeviceOptionSet optionSet;
    QString tvMode, input;
    int httpsMode = 0;
    int totalStreams = 0;
    QString snd1Codec;
    QString modelType;         // first two characters of "model_type"
    QString modelTypeSuffix;   // its last character (Ostrel: the last three of a longer value)
    int secondGeneration = 0;  // Ostrel: 1 for the second-generation image pages
};

// Which plug-in a window belongs to: shared pages pick their build's tables by it.
enum class PluginBuild { Pardeen, Ostrel, Wistra, Dravent };

// The data of one tree item; the item owns its page.
struct PageItem {
    int pageId = 0;
    CSetupInterface* page = nullptr;
};

// The pages whose accepted save needs more than the host callback, by page id (-1: none).
struct SaveFollowUpIds {
    int reload[2];   // read again
    int network;     // host and ports move to what was sent
    int https;       // TLS by what was sent; the host learns the ports
    int liveSource;  // a reply with "reboot=1" closes the window
};

// Ids the framework itself acts on.
namespace pageid {
constexpr int kVideoImage = 2;
constexpr int kStream = 8;
constexpr int kEvent = 19;
constexpr int kEventIn = 20;
constexpr int kEventMap = 43;
constexpr int kSystem = 47;
constexpr int kInformation = 48;
constexpr int kSecurity = 49;
constexpr int kHttps = 51;
constexpr int kDateTime = 53;
constexpr int kNetworkGroup = 54;
constexpr int kNetwork = 55;
constexpr int kDdns = 56;
constexpr int kZeroConf = 62;
constexpr int kMaintenance = 67;
constexpr int kLiveSource = 68;
}  // namespace pageid

}  // namespace setup
