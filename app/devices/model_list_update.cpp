/*
 * Replaces the user's model list from a chosen file or from a server, and picks the list to start
 * with. Both updates first check that the target folder can be used, then bring the whole text
 * into memory, pass it to CheckModelList and hand the same text to Install. Install writes a
 * temporary file and renames it over the target, so a failed update leaves the former list in
 * place. ChooseStartModelList applies the same check at startup and moves a refused user list
 * aside in favour of the shipped one.
 */
#include "app/devices/model_list_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include "app/paths/state_paths.h"
#include "common/http_request.h"
#include "common/xml.h"

namespace devices {

namespace {

// The most a download may bring, refused as it arrives; a list past kMaxModelListBytes but within
// this is read whole, so that the update can say it was too large.
constexpr size_t kMostDownloadBytes = 64u << 20;
constexpr char kDefaultUpdateHost[] = "liveupdate.vardex.example";
constexpr char kListPath[] = "/liveupdate/ModelList/ModelList.xml";

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// At most most bytes from the start of the file: enough to tell a file past its limit.
bool ReadFileStart(const std::string& path, size_t most, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The buffer is made as large as the limit and then cut to what was read. A file shorter than
    // the limit sets the stream's end and fail flags but not bad, so it still counts as a success.
    out.resize(most);
    in.read(out.data(), static_cast<std::streamsize>(most));
    if (in.bad()) return false;
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// "/a/b.xml" gives "/a", "/b.xml" gives "/", and "b.xml" gives ".", so the result can always be
// used as a folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void Wait(uint32_t ms) {
    if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

const char16_t* ModelListUpdateMessageKey(ModelListUpdateResult result) {
    switch (result) {
        case ModelListUpdateResult::kNothing:
            return u"";
        case ModelListUpdateResult::kComplete:
            return u"UpdateComplete";
        case ModelListUpdateResult::kInvalidInstall:
            return u"InvalidInstall";
        case ModelListUpdateResult::kLoadUpdateFileFail:
            return u"LoadUpdateFileFail";
        case ModelListUpdateResult::kNotUpdateFile:
            return u"NotUpdateFile";
        case ModelListUpdateResult::kUpdateCompleteFail:
            return u"UpdateCompleteFail";
        case ModelListUpdateResult::kConnectServerFail:
            return u"ConnectServerFail";
        case ModelListUpdateResult::kModelListUpdateFail:
            return u"ModelListUpdateFail";
        case ModelListUpdateResult::kModelListTooLarge:
            return u"ModelListTooLarge";
    }
    // Reached only for a value outside the enum, which is treated like kNothing.
    return u"";
}

std::string UpdateSettingsPath() {
    return corvexa::ConfigDir() + "/update.ini";
}

UpdateServer LoadUpdateServer(const std::string& path) {
    UpdateServer server;
    server.host = kDefaultUpdateHost;
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened skips the loop, which leaves the default server. When a key is
    // repeated, its last accepted value counts.
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key == "server_host" && !value.empty()) {
            server.host = value;
        } else if (key == "server_port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            // The whole value must be a number from 1 to 65535. "80x" stops at the x, "70000" is
            // out of range and an empty value reads as 0; each leaves the port as it was.
            if (end && *end == '\0' && port > 0 && port < 65536) server.port = static_cast<uint16_t>(port);
        } else if (key == "server_https") {
            // Anything but "0" turns HTTPS on, an empty value included.
            server.https = value != "0";
        }
    }
    return server;
}

ModelListCheck CheckModelList(const std::string& text) {
    // The size is tested first, so a text over the limit is never parsed.
    if (text.size() > kMaxModelListBytes) return ModelListCheck::kTooLarge;
    common::CXML xml;
    if (!xml.LoadBytes(text)) return ModelListCheck::kNotXml;
    // The root name is compared in full, with any namespace prefix. ModelListDB does not look at
    // the root's name, so this is where other XML documents are told apart.
    return std::strcmp(xml.GetRootElement().name(), "VardexModel") == 0 ? ModelListCheck::kTaken
                                                                        : ModelListCheck::kNotModelList;
}

StartModelList ChooseStartModelList() {
    StartModelList start;
    const std::string user = UserModelListPath(), shipped = corvexa::FindDataFile("ModelList.xml");
    struct stat info {};
    // Without a user copy there is nothing to refuse, so refusal and setAside keep their initial
    // values.
    if (stat(user.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        start.path = shipped;
        return start;
    }
    try {
        std::string content;
        // One byte past the limit is enough to judge the size: a file of 4194305 bytes or more
        // yields a text of 4194305, which CheckModelList finds too large. A file that cannot be
        // read counts as not XML.
        start.refusal = ReadFileStart(user, kMaxModelListBytes + 1, content) ? CheckModelList(content)
                                                                             : ModelListCheck::kNotXml;
    } catch (const std::bad_alloc&) {
        // Not the list's fault: it stays for a later start, this one goes on with the shipped list.
        start.path = shipped;
        return start;
    }
    if (start.refusal == ModelListCheck::kTaken) {
        start.path = user;
        return start;
    }
    const std::string aside = FolderOf(user) + "/" + kSetAsideModelListName;
    // Moved within its own folder, replacing a list set aside earlier. If the rename fails,
    // setAside names the original path, where the refused list still lies.
    start.setAside = std::rename(user.c_str(), aside.c_str()) == 0 ? aside : user;
    start.path = shipped;
    return start;
}

bool ModelListUpdater::TargetFolderUsable() const {
    const std::string folder = FolderOf(target_);
    struct stat info {};
    // Write access to the folder itself is needed, because Install creates its temporary file
    // there. Only when stat fails is the folder requested through EnsurePrivateDir.
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK) == 0;
    return corvexa::EnsurePrivateDir(folder);
}

bool ModelListUpdater::Install(const std::string& content) const {
    // A reader of the list sees the old one or the new one, never a part.
    std::string temp = target_ + ".XXXXXX";
    // The temporary file shares the target's folder because rename can replace a file in one step
    // only within one file system.
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file for its owner alone; this lets other users read the list.
    bool ok = fchmod(fd, 0644) == 0;
    size_t written = 0;
    while (ok && written < content.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count reached so
        // far.
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so that a crash does not leave the new name on
    // unwritten content.
    ok = ok && fsync(fd) == 0;
    // close stands first in the condition so that it runs even after an earlier failure; its own
    // error also stops the rename.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

ModelListUpdateResult ModelListUpdater::UpdateFromFile(const std::string& path) {
    const std::string chosen = Trim(path);
    if (chosen.empty()) return ModelListUpdateResult::kNothing;
    if (!TargetFolderUsable()) return ModelListUpdateResult::kInvalidInstall;
    // Checked and installed from the same bytes, so what was checked is what is installed.
    std::string content;
    // The extra byte lets CheckModelList see that a file is over the limit without reading the
    // rest of it.
    if (!ReadFileStart(chosen, kMaxModelListBytes + 1, content))
        return ModelListUpdateResult::kLoadUpdateFileFail;
    switch (CheckModelList(content)) {
        case ModelListCheck::kTaken:
            break;
        case ModelListCheck::kTooLarge:
            return ModelListUpdateResult::kModelListTooLarge;
        case ModelListCheck::kNotXml:
            return ModelListUpdateResult::kLoadUpdateFileFail;
        case ModelListCheck::kNotModelList:
            return ModelListUpdateResult::kNotUpdateFile;
    }
    return Install(content) ? ModelListUpdateResult::kComplete : ModelListUpdateResult::kUpdateCompleteFail;
}

ModelListUpdateResult ModelListUpdater::UpdateFromServer(const UpdateServer& server,
                                                         const UpdateProgress& progress, uint32_t pauseMs) {
    if (!TargetFolderUsable()) return ModelListUpdateResult::kInvalidInstall;
    // Reports the position and text key, then pauses for pauseMs; an empty progress callback skips
    // the report but not the pause.
    auto step = [&](int position, const char16_t* key) {
        if (progress) progress(position, key);
        Wait(pauseMs);
    };
    step(10, u"ConnectServer");
    common::CHTTPRequest request;
    // Checked as the list arrives, so a larger one is never held whole.
    request.SetBodyLimit(static_cast<uint32_t>(kMostDownloadBytes));
    int done = request.ExecuteRequest(kListPath, nullptr, server.host.c_str(), server.port, 0,
                                      common::CHTTPRequest::kGet, nullptr, nullptr, server.https ? 1 : 0,
                                      server.timeoutMs);
    request.Close();
    // An error page is an answer too, but not the list.
    if (done != 1 || request.StatusCode() != 200) return ModelListUpdateResult::kConnectServerFail;
    // Built from pointer and length, so a zero byte in the body does not cut the text short.
    const std::string body(request.Body().Text(), request.Body().Length());

    step(40, u"LoadUpdateFile");
    const ModelListCheck check = CheckModelList(body);
    if (check == ModelListCheck::kTooLarge) return ModelListUpdateResult::kModelListTooLarge;
    // XML of another kind and text that is not XML share one result here, while UpdateFromFile
    // reports them separately.
    if (check != ModelListCheck::kTaken) return ModelListUpdateResult::kLoadUpdateFileFail;

    step(80, u"ModelListUpdate");
    // On failure the last position reported stays at 80; 100 is sent only after the new list is in
    // place.
    if (!Install(body)) return ModelListUpdateResult::kModelListUpdateFail;

    step(100, u"UpdateComplete");
    return ModelListUpdateResult::kComplete;
}

}  // namespace devices
