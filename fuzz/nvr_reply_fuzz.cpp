// The recorder's "/setup.php" replies as the setup plug-in reads them: the
// token table, a camera search, storage entries and schedules read from it,
// the recorder's "/config.txt" facts, and the log with its header.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "nvr/cameras/camera_search.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/log_records.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/rec_schedule_page.h"
#include "nvr/pages/rec_storage_entry.h"

// Reads one input in two ways: split at "&" into a token table that feeds the camera, storage and
// schedule readers, then whole, whether or not a table came out, as recorder facts and as a log.
// Only the channel count is checked; the other results are dropped, and those calls fail the run
// just by crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nvr::CStrListA parts;
    parts.Split(text, "&");
    const std::unique_ptr<nvr::TokenTable> tokens = nvr::TokenTableFromList(parts);
    if (tokens) {
        // The count is the sender's own claim, so the table's size caps it: cam_count=2000000000
        // among 3 tokens gives 3 rounds, and zero or less gives none.
        const int found =
            std::min(nvr::IntOfValue(nvr::TokenTableGet(tokens.get(), std::string("cam_count"))),
                     static_cast<int>(tokens->size()));
        for (int n = 1; n <= found; ++n) {
            nvr::CDiscCamera camera;
            camera.Read(tokens.get(), n);
        }
        const auto valueOf = [&](const std::string& key) -> const std::string& {
            return nvr::TokenTableGet(tokens.get(), key);
        };
        for (int n = 1; n <= 8; ++n)
            nvr::ReadStorageEntry(n, valueOf);
        std::array<std::uint8_t, nvr::kScheduleCells> cells{};
        for (int n = 1; n <= nvr::kMostRecorderChannels; ++n)
            nvr::ReadScheduleValue(valueOf(nvr::ChannelKey(n, "schedule")), cells);
    }
    const nvr::RecorderFacts facts = nvr::ReadRecorderFacts(text);
    if (facts.channelCount < 0 || facts.channelCount > nvr::kMostRecorderChannels) __builtin_trap();
    nvr::FilterLogRecords(nvr::ParseLogRecords(text), "a");
    nvr::ParseLogHeaderText(text);
    return 0;
}
