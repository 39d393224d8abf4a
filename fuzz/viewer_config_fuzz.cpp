// A device's "/config.txt" as the quick viewer lists its streams from it (no
// model database: the numbered list), and every value as a stream address
// split and aimed at the device.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/devices/model_list_db.h"
#include "viewer/config_text.h"
#include "viewer/stream_lists.h"
#include "viewer/url_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const viewer::ConfigText config(text);
    static const devices::ModelListDB models;
    const viewer::ConfigListing listing = viewer::ListConfigStreams(config, models, "192.0.2.1", 80);
    if (listing.streams.size() > 32u * 8u) __builtin_trap();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        viewer::UrlParts parts;
        viewer::SplitUrl(line, parts);
        viewer::AimAtHost(line, "192.0.2.1");
    }
    return 0;
}
