#include "app/devices/model_list_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <thread>

#include "app/paths/state_paths.h"
#include "common/http_request.h"

namespace devices {

namespace {

// Larger than any model list; a bigger file or answer is not one.
constexpr size_t kMaxListBytes = 64u << 20;
constexpr char kDefaultUpdateHost[] = "liveupdate.vardex.example";
constexpr char kListPath[] = "/liveupdate/ModelList/ModelList.xml";

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<size_t>(size) > kMaxListBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), size);
    return static_cast<bool>(in) || in.gcount() == size;
}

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
    }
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
            if (end && *end == '\0' && port > 0 && port < 65536) server.port = static_cast<uint16_t>(port);
        } else if (key == "server_https") {
            server.https = value != "0";
        }
    }
    return server;
}

bool IsModelListDocument(const std::string& text, bool* notXml) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (notXml) *notXml = !parsed;
    if (!parsed) return false;
    pugi::xml_node root = doc.document_element();
    return root && std::strcmp(root.name(), "VardexModel") == 0;
}

bool ModelListUpdater::TargetFolderUsable() const {
    const std::string folder = FolderOf(target_);
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK) == 0;
    return corvexa::EnsurePrivateDir(folder);
}

bool ModelListUpdater::Install(const std::string& content) const {
    // A reader of the list sees the old one or the new one, never a part.
    std::string temp = target_ + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0644) == 0;
    size_t written = 0;
    while (ok && written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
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
    if (!ReadWholeFile(chosen, content)) return ModelListUpdateResult::kLoadUpdateFileFail;
    bool notXml = false;
    if (!IsModelListDocument(content, &notXml))
        return notXml ? ModelListUpdateResult::kLoadUpdateFileFail : ModelListUpdateResult::kNotUpdateFile;
    return Install(content) ? ModelListUpdateResult::kComplete : ModelListUpdateResult::kUpdateCompleteFail;
}

ModelListUpdateResult ModelListUpdater::UpdateFromServer(const UpdateServer& server,
                                                         const UpdateProgress& progress, uint32_t pauseMs) {
    if (!TargetFolderUsable()) return ModelListUpdateResult::kInvalidInstall;
    auto step = [&](int position, const char16_t* key) {
        if (progress) progress(position, key);
        Wait(pauseMs);
    };
    step(10, u"ConnectServer");
    common::CHTTPRequest request;
    // Checked as the list arrives, so a larger one is never held whole.
    request.SetBodyLimit(static_cast<uint32_t>(kMaxListBytes));
    int done = request.ExecuteRequest(kListPath, nullptr, server.host.c_str(), server.port, 0,
                                      common::CHTTPRequest::kGet, nullptr, nullptr, server.https ? 1 : 0,
                                      server.timeoutMs);
    request.Close();
    // An error page is an answer too, but not the list.
    if (done != 1 || request.StatusCode() != 200) return ModelListUpdateResult::kConnectServerFail;
    const std::string body(request.Body().Text(), request.Body().Length());

    step(40, u"LoadUpdateFile");
    if (!IsModelListDocument(body)) return ModelListUpdateResult::kLoadUpdateFileFail;

    step(80, u"ModelListUpdate");
    if (!Install(body)) return ModelListUpdateResult::kModelListUpdateFail;

    step(100, u"UpdateComplete");
    return ModelListUpdateResult::kComplete;
}

}  // namespace devices
