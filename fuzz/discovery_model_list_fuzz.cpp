// ModelList.xml as the discovery library reads it: the bytes are a file that
// DiscoveryModelList::Load opens, so CXML::LoadFile's declared-encoding
// conversion runs before pugixml sees them.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/model_list.h"

namespace discovery_model_list_fuzz {

// One in-memory file per process, rewritten for each input.
int ModelFile() {
    static const int fd = memfd_create("ModelList.xml", MFD_CLOEXEC);
    return fd;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace discovery_model_list_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace discovery_model_list_fuzz;
    int fd = ModelFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    scoutline::DiscoveryModelList list;
    bool loaded = list.Load(std::wstring(path.begin(), path.end()));
    Check(loaded == list.Loaded());
    if (!loaded) {
        Check(list.GetModelTypeName(L"VX-100").empty());
        return 0;
    }
    for (const wchar_t* model : {L"VX-100", L"", L"VX-200"})
        list.GetModelTypeName(model);
    // Loading again is a no-op once loaded.
    Check(list.Load(L"/nonexistent/ModelList.xml"));
    list.Clear();
    Check(!list.Loaded() && list.GetModelTypeName(L"VX-100").empty());
    return 0;
}
