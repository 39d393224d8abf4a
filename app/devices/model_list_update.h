#pragma once
// Replaces the user's copy of the model database (ModelList.xml) with a file
// the user picked or with the list on the maker's update server, and picks the
// list the program starts with. Only a list the program can take (CheckModelList)
// is ever installed, and it is installed whole (a temporary file renamed into
// place) or not at all.

#include <cstdint>
#include <functional>
#include <string>

#include "app/devices/model_list_db.h"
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
    kModelListTooLarge,    // larger than kMaxModelListBytes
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

enum class ModelListCheck {
    kTaken,
    kTooLarge,      // more than kMaxModelListBytes
    kNotXml,        // not one XML document, as the model database loads it
    kNotModelList,  // its root element is not exactly "VardexModel"
};
// Whether the program can take text as its model list. Reading a list costs in proportion to its size
// (the reader keeps each model type once), so within the size these three tell it all.
ModelListCheck CheckModelList(const std::string& text);

// The model list the program starts with.
struct StartModelList {
    std::string path;                                 // the list to read
    std::string setAside;                             // where a refused user's list went; empty when none
    ModelListCheck refusal = ModelListCheck::kTaken;  // why it was refused
};
// The name a refused user's list is renamed to, beside it.
inline constexpr char kSetAsideModelListName[] = "ModelList.set-aside.xml";
// The user's updated copy when the program can take it, else the list shipped beside the program. A
// user's copy it cannot take is renamed to kSetAsideModelListName (replacing an earlier one), so that
// no later start or Quick View window reads it again; setAside names where it went (its own path when
// the rename failed).
StartModelList ChooseStartModelList();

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
