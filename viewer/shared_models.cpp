/*
 * Remembers one database per path through a weak pointer, so it lives only while a caller holds
 * it, and reads the file again once its stamp differs.
 */
#include "viewer/shared_models.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "common/text.h"

namespace viewer {

namespace {

struct FileStamp {
    long long size = -1;
    long long seconds = 0;
    long long nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec)};
}

struct SharedRead {
    FileStamp stamp;
    std::weak_ptr<const devices::ModelListDB> models;
};

}  // namespace

std::shared_ptr<const devices::ModelListDB> SharedModelList(const std::string& path) {
    static std::mutex guard;
    static std::map<std::string, SharedRead> reads;
    // Held through the load, so a second caller for the same path waits and shares the result.
    const std::lock_guard<std::mutex> lock(guard);
    // Taken before the load: a file replaced meanwhile leaves an old stamp here, and the next call
    // reads again.
    const FileStamp stamp = StampOf(path);
    SharedRead& read = reads[path];
    if (auto held = read.models.lock(); held && read.stamp == stamp) return held;
    auto models = std::make_shared<devices::ModelListDB>();
    models->SetPath(common::AnsiToWide(path));
    models->Load();
    read = {stamp, models};
    return models;
}

}  // namespace viewer
