#pragma once
// Replaces the user's copy of the model database (ModelList.xml) with a file
// the user picked or with the list on the maker's update server. Only a
// document whose root element is "VardexModel" is ever installed, and it is
// installed whole (a temporary file renamed into place) or not at all.

#include <cstdint>
#include <functional>
#include <string>

#include "app/devices/model_list_path.h"

namespace devices {

enum class ModelListUpdateResult {
    kNothing,              // no file named
    kComplete,             // installed
    kInvalidInstall,       // the folder of the installed list cannot be used
    kLoadUpdateFileFail,   // not readable, not XML, or (downloaded) not a model list
    kNotUpdateFile,        // a chosen file whose root element is not "VardexModel"
    kUpdateCompleteFail,   // a chosen file could not be installed
    kConnectServerFail,    // no answer, or an answer other than 200
    kModelListUpdateFail,  // a downloaded list could not be installed
};

// The language key of a result's message ("UpdateComplete" ...); empty for kNothing.
const char16_t* ModelListUpdateMessageKey(ModelListUpdateResult result);

struct UpdateServer {
    std::string host;
    uint16_t port = 443;
    bool https = true;
    uint32_t timeoutMs = 30000;
};

// "<config folder>/update.ini": server_host=, server_port=, server_https= (0 or 1).
std::string UpdateSettingsPath();
// The file's values over the defaults (HTTPS to the maker's update host).
UpdateServer LoadUpdateServer(const std::string& path = UpdateSettingsPath());

// True when text is an XML document whose root element is exactly "VardexModel".
// notXml (may be null) tells a text that does not parse from one with another root.
bool IsModelListDocument(const std::string& text, bool* notXml = nullptr);

// Progress of a download: position (10, 40, 80, 100) and the language key of its caption.
using UpdateProgress = std::function<void(int position, const char16_t* captionKey)>;

class ModelListUpdater {
public:
    // target: where the list is installed (its folder is made, mode 0700, when missing).
    explicit ModelListUpdater(std::string target = UserModelListPath()) : target_(std::move(target)) {}

    // path is trimmed of white space at both ends; empty gives kNothing.
    ModelListUpdateResult UpdateFromFile(const std::string& path);
    // GET "/liveupdate/ModelList/ModelList.xml" from the server. pauseMs: the wait after each
    // progress step, so the user can read it.
    ModelListUpdateResult UpdateFromServer(const UpdateServer& server, const UpdateProgress& progress = {},
                                           uint32_t pauseMs = 1000);

    const std::string& Target() const { return target_; }

private:
    bool TargetFolderUsable() const;
    bool Install(const std::string& content) const;

    std::string target_;
};

}  // namespace devices
